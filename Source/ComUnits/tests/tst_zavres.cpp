#include "systemfolders.h"
#include "uComFunctions.h"
#include "uZavResLib.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

// The resource module is loaded once per process, so each case runs in a program of
// its own: the test starts itself again with the case to run.
class tst_ZavRes : public QObject
{
    Q_OBJECT

private slots:
    void missingModule();
    void bitmapFromModule();
};

static int runChild(const QString &mode, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    if (!child.waitForFinished(60000))
        return -1;
    return child.exitCode();
}

void tst_ZavRes::missingModule()
{
    QTemporaryDir empty;
    QCOMPARE(runChild(QStringLiteral("missing"), empty.path()), 0);
}

void tst_ZavRes::bitmapFromModule()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(ZAVRES_DIR "/ZavRes.so"), folder.filePath(QStringLiteral("ZavRes.so"))));
    QCOMPARE(runChild(QStringLiteral("present"), folder.path()), 0);
}

// The child: 0 when the module behaves as expected, a small number naming the failure.
static int child(const QString &mode, const QString &folder)
{
    win::setProgramFolder(folder);
    const quintptr handle = HZavResInst();
    if (mode == QLatin1StringView("missing"))
        return handle == 0 && ZavResBitmap(101).isNull() ? 0 : 1;
    if (handle == 0)
        return 2;
    const QImage image = ZavResBitmap(101).toImage();
    if (image.size() != QSize(2, 2))
        return 3;
    if (image.pixelColor(0, 0) != QColor(Qt::red) || image.pixelColor(1, 1) != QColor(Qt::white))
        return 4;
    if (!ZavResBitmap(102).isNull())
        return 5;
    // The navigator takes the glyphs the module holds and keeps its own for the rest.
    QPushButton first, prior;
    ReplaceNavigatorImages({&first, &prior});
    return !first.icon().isNull() && prior.icon().isNull() ? 0 : 6;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1StringView("--child"))
        return child(args.at(2), args.at(3));
    tst_ZavRes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zavres.moc"
