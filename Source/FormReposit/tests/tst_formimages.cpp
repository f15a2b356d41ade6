#include "support/formfixture.h"
#include "support/navigatorlook.h"
#include "support/programfolder.h"

#include "dbnavigator.h"
#include "uDlgBaseForm.h"
#include "uKivDataModule.h"
#include "uSelectBaseFrm.h"
#include "uFormImages.h"
#include "uZavResLib.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

// The resource module is loaded once per process: this program runs with one in its
// program folder from the start (the other form tests run without).
class tst_FormImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_folder.reset(); }
    void images_data();
    void images();
    void formCommandsShowModuleBitmap();
    void dialogButtonsShowModuleGlyphs_data();
    void dialogButtonsShowModuleGlyphs();
    void navigatorShowsModuleGlyphs();
    void closeButtonShowsModuleGlyph();

private:
    std::unique_ptr<TemporaryProgramFolder> m_folder;
};

namespace {

enum class Source { None, Module, Designed };

QImage imageOf(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The module's bitmap: red and green on top, the transparent magenta bottom left.
void verifyModuleGlyph(const QImage &image)
{
    QCOMPARE(image.size(), QSize(2, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
    QCOMPARE(qAlpha(image.pixel(0, 1)), 0);
    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 255));
}

// The four pixels of a 2 x 2 glyph, its transparent corner as 0.
QList<QRgb> pixelsOf(const QIcon &icon)
{
    const QImage image = imageOf(icon, 2);
    QList<QRgb> pixels;
    for (const QPoint &p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        pixels << (qAlpha(image.pixel(p)) == 0 ? 0 : image.pixel(p) | 0xFF000000);
    return pixels;
}

} // namespace

void tst_FormImages::initTestCase()
{
    m_folder = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(QFile::copy(QStringLiteral(ZAVRES_DIR "/ZavRes.so"), m_folder->filePath(QStringLiteral("ZavRes.so"))));
    QVERIFY(HZavResInst() != 0);
}

void tst_FormImages::images_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Source>("source");
    QTest::addColumn<int>("designed");
    QTest::newRow("previous record from the module") << 4 << Source::Module << 0;
    QTest::newRow("next record without a module bitmap") << 5 << Source::Designed
                                                        << int(QStyle::SP_MediaSeekForward);
    QTest::newRow("place without a picture of its own") << 9 << Source::None << 0;
    QTest::newRow("past the list") << 12 << Source::None << 0;
    QTest::newRow("negative") << -1 << Source::None << 0;
}

void tst_FormImages::images()
{
    QFETCH(int, index);
    QFETCH(Source, source);
    QFETCH(int, designed);
    const QIcon icon = FormBaseImage(index);
    switch (source) {
    case Source::None:
        QVERIFY(icon.isNull());
        break;
    case Source::Module:
        verifyModuleGlyph(imageOf(icon, 2));
        break;
    case Source::Designed: {
        const QIcon expected = QApplication::style()->standardIcon(QStyle::StandardPixmap(designed));
        QCOMPARE(imageOf(icon, 16), imageOf(expected, 16));
        break;
    }
    }
}

void tst_FormImages::formCommandsShowModuleBitmap()
{
    FormFixture fixture;
    std::unique_ptr<TDlgBaseForm> form(
        CreateForm<TDlgBaseForm>(nullptr, quint8(0), false, fixture.schema(), &fixture.session()));
    verifyModuleGlyph(imageOf(form->pPrev->icon(), 2));
    QVERIFY(!form->pNext->icon().isNull());
}

void tst_FormImages::dialogButtonsShowModuleGlyphs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QRgb>>("ok");     // the first image of the glyph
    QTest::addColumn<QList<QRgb>>("cancel"); // empty: the button is hidden
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QTest::newRow("OK and Cancel") << 0 << QList<QRgb>{red, green, 0, blue} << QList<QRgb>{blue, red, 0, green};
    QTest::newRow("view only: close") << 1 << QList<QRgb>{green, blue, 0, red} << QList<QRgb>{};
}

// The dialog's buttons take their glyphs from the resource module.
void tst_FormImages::dialogButtonsShowModuleGlyphs()
{
    QFETCH(int, mode);
    QFETCH(QList<QRgb>, ok);
    QFETCH(QList<QRgb>, cancel);
    FormFixture fixture;
    std::unique_ptr<TDlgBaseForm> dialog(
        CreateForm<TDlgBaseForm>(nullptr, quint8(mode), false, fixture.schema(), &fixture.session()));
    QCOMPARE(pixelsOf(dialog->OkBtn->icon()), ok);
    if (!cancel.isEmpty())
        QCOMPARE(pixelsOf(dialog->CancelBtn->icon()), cancel);
    else
        QVERIFY(dialog->CancelBtn->isHidden());
}

// A form's navigator shows the module's glyph, its transparent colour see-through, where
// the module has one (first record) and its own pictures elsewhere, none the style's.
void tst_FormImages::navigatorShowsModuleGlyphs()
{
    FormFixture fixture;
    std::unique_ptr<TSelectBaseFrm> picker(
        CreateForm<TSelectBaseFrm>(nullptr, false, fixture.schema(), &fixture.session()));
    const TDBNavigator *navigator = picker->DBNavigator3;
    verifyModuleGlyph(imageOf(navigator->button(TDBNavigator::nbFirst)->icon(), 2));
    for (const QAbstractButton *button : navigator->findChildren<QAbstractButton *>()) {
        const QString fault = kivtest::navigatorButtonFault(button);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

// A view-only dialog's close button: the module's single glyph whole, its transparent
// colour see-through.
void tst_FormImages::closeButtonShowsModuleGlyph()
{
    QPushButton button;
    SetCloseButton(&button);
    QCOMPARE(pixelsOf(button.icon()), (QList<QRgb>{qRgb(0, 255, 0), qRgb(0, 0, 255), 0, qRgb(255, 0, 0)}));
}

QTEST_MAIN(tst_FormImages)
#include "tst_formimages.moc"
