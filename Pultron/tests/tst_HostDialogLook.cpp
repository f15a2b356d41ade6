// How the host's dialogs sit on the screen and answer the operator without a database:
// maximized below the main window, button glyphs of the resource module, the help file
// behind F1, and the version list moved by its title.

#include "DLLLoaderIMPL.h"
#include "shell.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uHostGlyphs.h"
#include "uHostPlacement.h"
#include "uPultronCfg.h"
#include "uShemaForm.h"
#include "uShowVer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// The dialogs under test, each made without a database.
std::unique_ptr<QDialog> makeWindow(const QString &kind)
{
    static const TBaseServiceList noServices;
    if (kind == QLatin1String("ShowVer"))
        return std::make_unique<TShowVer>(QStringLiteral("Caption"), QStringLiteral("Title"), QStringList(), false);
    if (kind == QLatin1String("SrvList"))
        return std::make_unique<TSrvList>(&noServices);
    if (kind == QLatin1String("Loader"))
        return std::make_unique<TLoader>(TIsRegistered());
    return std::make_unique<TShemaForm>();
}

QList<QPushButton *> glyphButtons(QDialog *window)
{
    if (auto *list = qobject_cast<TShowVer *>(window))
        return {list->btClose};
    if (auto *list = qobject_cast<TSrvList *>(window))
        return {list->btClose};
    if (auto *loader = qobject_cast<TLoader *>(window))
        return {loader->btnOk, loader->btnCancel};
    return {qobject_cast<TShemaForm *>(window)->btnExit};
}

} // namespace

class tst_HostDialogLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { ResetPultronCfg(); }
    void maximizedFrame_data();
    void maximizedFrame();
    void maximizedBelowMainWindow_data();
    void maximizedBelowMainWindow();
    void versionListWithoutMainWindow();
    void glyphs_data();
    void glyphs();
    void navigatorImages_data();
    void navigatorImages();
    void help_data();
    void help();
    void versionListMovesByTitle();

private:
    QTemporaryDir m_folder;
};

void tst_HostDialogLook::initTestCase()
{
    QVERIFY(QFile::copy(QStringLiteral(ZAVRES_DIR "/ZavRes.so"), m_folder.filePath(QStringLiteral("ZavRes.so"))));
    win::setProgramFolder(m_folder.path());
}

void tst_HostDialogLook::cleanupTestCase()
{
    ResetPultronCfg();
    win::setProgramFolder(QString());
}

void tst_HostDialogLook::maximizedFrame_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QRect>("frame");
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("main bar at the top") << screen << QRect(0, 0, 800, 60) << 0 << QRect(0, 60, 800, 540);
    QTest::newRow("five pixels more") << screen << QRect(0, 0, 800, 60) << 5 << QRect(0, 60, 800, 535);
    QTest::newRow("main window lower down") << screen << QRect(100, 200, 300, 50) << 0 << QRect(0, 250, 800, 350);
    QTest::newRow("main window above the area") << QRect(0, 100, 800, 500) << QRect(0, 0, 800, 60) << 0
                                               << QRect(0, 100, 800, 500);
}

void tst_HostDialogLook::maximizedFrame()
{
    QFETCH(QRect, area);
    QFETCH(QRect, main);
    QFETCH(int, gap);
    QFETCH(QRect, frame);
    QCOMPARE(MaximizedBelow(area, main, gap), frame);
}

void tst_HostDialogLook::maximizedBelowMainWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("gap");
    QTest::newRow("version list") << QStringLiteral("ShowVer") << 5;
    QTest::newRow("registration") << QStringLiteral("Loader") << 0;
}

// A maximized dialog leaves the main window's bar in sight, also after it is resized
// while maximized; the version list ends five pixels above the screen's bottom.
void tst_HostDialogLook::maximizedBelowMainWindow()
{
    QFETCH(QString, kind);
    QFETCH(int, gap);
    QWidget main;
    main.setGeometry(0, 0, 400, 60);
    main.show();
    SetHostMainForm(&main);
    const std::unique_ptr<QDialog> window = makeWindow(kind);
    window->showMaximized();
    const QRect area = window->screen()->availableGeometry();
    const int mainBottom = main.frameGeometry().top() + main.frameGeometry().height();
    QTRY_COMPARE(window->frameGeometry().top(), mainBottom);
    QCOMPARE(window->frameGeometry().bottom(), area.bottom() - gap);
    window->resize(window->width(), area.height());
    QTRY_COMPARE(window->frameGeometry().top(), mainBottom);
    SetHostMainForm(nullptr);
}

// Without a main window the version list is left where the system puts it, and the
// log says why.
void tst_HostDialogLook::versionListWithoutMainWindow()
{
    SetHostMainForm(nullptr);
    TShowVer window(QStringLiteral("Caption"), QStringLiteral("Title"), QStringList(), false);
    window.setGeometry(10, 20, 300, 200);
    const QRect placed = window.geometry();
    QTest::ignoreMessage(QtWarningMsg, "TShowVer.OnWM_GETMINMAXINFO: Application.MainForm = null");
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QCOMPARE(window.geometry(), placed);
}

void tst_HostDialogLook::glyphs_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"ShowVer", "SrvList", "Loader", "ShemaForm"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// OK, Cancel and Close show the resource module's bitmaps 51, 52 and 53 (the fixture's
// bitmap has a blue top-right pixel).
void tst_HostDialogLook::glyphs()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QDialog> window = makeWindow(kind);
    for (QPushButton *button : glyphButtons(window.get())) {
        QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
        QCOMPARE(button->icon().pixmap(4).toImage().pixelColor(3, 0), QColor(Qt::blue));
    }
}

void tst_HostDialogLook::navigatorImages_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("fromModule");
    QTest::newRow("insert: the module's bitmap 106") << int(TNavigatorImage::Insert) << true;
    QTest::newRow("edit: the module lacks 107") << int(TNavigatorImage::Edit) << false;
}

// A record command takes the navigator's bitmap from the resource module; one the
// module lacks still gets a picture of its own.
void tst_HostDialogLook::navigatorImages()
{
    QFETCH(int, image);
    QFETCH(bool, fromModule);
    QAction action;
    SetNavigatorImage(&action, TNavigatorImage(image));
    QVERIFY(!action.icon().isNull());
    QCOMPARE(action.icon().pixmap(4).toImage().pixelColor(3, 0) == QColor(Qt::blue), fromModule);
}

void tst_HostDialogLook::help_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("present");
    for (const char *kind : {"ShowVer", "SrvList"}) {
        QTest::addRow("%s, file present", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, file missing", kind) << QString::fromLatin1(kind) << false;
    }
}

// F1 opens "help/<window>.html" beside the program through the desktop; a missing file
// is reported with its name and nothing is opened.
void tst_HostDialogLook::help()
{
    QFETCH(QString, kind);
    QFETCH(bool, present);
    const std::unique_ptr<QDialog> window = makeWindow(kind);
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("help/") + window->objectName() + QStringLiteral(".html"));
    QFile::remove(file);
    if (present) {
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("help")));
        QFile help(file);
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    QStringList opened;
    win::setShellOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    win::ScriptedDialogs dialogs;
    if (!present)
        dialogs.answerMessage(win::DialogAnswer::Ok, file);
    auto *command = window->findChild<QAction *>(QStringLiteral("acHelp"));
    QVERIFY(command);
    QCOMPARE(command->shortcut(), QKeySequence(Qt::Key_F1));
    command->trigger();
    win::setShellOpener({});
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(opened, present ? QStringList{file} : QStringList());
}

// The version list has no caption bar: dragging its title moves it, "X" closes it.
void tst_HostDialogLook::versionListMovesByTitle()
{
    TShowVer window(QStringLiteral("Caption"), QStringLiteral("Title"), QStringList(), false);
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    QTest::mousePress(window.stxtTitle, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(window.stxtTitle, QPoint(45, 25));
    QTest::mouseRelease(window.stxtTitle, Qt::LeftButton, {}, QPoint(45, 25));
    QTRY_COMPARE(window.pos(), start + QPoint(40, 20));
    window.Button1->click();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_HostDialogLook)
#include "tst_HostDialogLook.moc"
