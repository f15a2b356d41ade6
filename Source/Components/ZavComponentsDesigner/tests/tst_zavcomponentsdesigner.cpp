#include "palettetest.h"

#include "palettepicture.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

// The pictures drawn for the widget box and for component sites.
class tst_PalettePicture : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void picture();
};

void tst_PalettePicture::initials_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words") << "TTrayIcon" << "TI";
    QTest::newRow("three words") << "TZavSourcesReference" << "ZSR";
    QTest::newRow("at most three") << "TPlusDBGridEditor" << "PDB";
    QTest::newRow("leading T only dropped once") << "TTable" << "T";
    QTest::newRow("no T prefix") << "QWidget" << "QW";
    QTest::newRow("no capitals") << "Tpanel" << "P";
    QTest::newRow("just T") << "T" << "T";
}

void tst_PalettePicture::initials()
{
    QFETCH(QString, className);
    QTEST(paletteInitials(className), "initials");
}

void tst_PalettePicture::picture()
{
    const QPixmap picture = palettePicture(QStringLiteral("TTrayIcon"), 16);
    QCOMPARE(picture.size(), QSize(16, 16));
    // The tile has a frame that differs from its face.
    const QImage image = picture.toImage();
    QVERIFY(image.pixel(0, 0) != image.pixel(1, 1));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Palette order of the package; the components that are not controls come as their sites.
    PaletteTest palette(QStringLiteral("ZavComponentsDesigner.so"), QStringLiteral("ZavComponents"),
                        {
                            {"TNumberEdit", "uNumberEdit.h", true},
                            {"TEditPanel", "EditPanel.h", true},
                            {"TEditFolder", "EditPanel.h", true},
                            {"TEditPanelEx", "EditPanelEx.h", true},
                            {"TEnvOptions", "uEnvOptions.h", true},
                            {"TReportSettings", "ReportSettings.h", true},
                            {"TTrayIconSite", "trayiconsite.h", true, false, "TTrayIcon"},
                            {"TDateTimeSelector", "uDateTimeSelector.h", false},
                            {"TZavEdit", "REdit.h", true},
                            {"TQSearchSite", "qsearchsite.h", true, false, "TQSearch"},
                            {"TFrmQSearchSite", "frmqsearchsite.h", true, false, "TFrmQSearch"},
                            {"TScrollDateTime", "uScrollDateTime.h", true},
                            {"TZavSourcesReferenceSite", "zavsourcesreferencesite.h", false, false,
                             "TZavSourcesReference"},
                        });
    tst_PalettePicture pictures;
    const int failed = QTest::qExec(&palette, argc, argv);
    return failed + QTest::qExec(&pictures, argc, argv);
}

#include "tst_zavcomponentsdesigner.moc"
