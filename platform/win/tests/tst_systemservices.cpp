#include "keystate.h"
#include "shell.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class tst_SystemServices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programFolder();
    void tempFolder();
    void userName();
    void keyState_data();
    void keyState();
    void shiftSide_data();
    void shiftSide();
    void shellOpenUsesTheOpener();
    void shellOpenRefusesWhatCannotBeOpened_data();
    void shellOpenRefusesWhatCannotBeOpened();
};

void tst_SystemServices::cleanup()
{
    win::setProgramFolder(QString());
    win::setKeyboardStateSource({});
    win::setShellOpener({});
}

void tst_SystemServices::programFolder()
{
    QCOMPARE(win::programFolder(), QCoreApplication::applicationDirPath());
    QTemporaryDir dir;
    win::setProgramFolder(dir.path());
    QCOMPARE(win::programFolder(), QDir(dir.path()).absolutePath());
    win::setProgramFolder(QString());
    QCOMPARE(win::programFolder(), QCoreApplication::applicationDirPath());
}

void tst_SystemServices::tempFolder()
{
    const QString folder = win::tempFolder();
    QVERIFY(folder.endsWith(u'/'));
    QVERIFY(QDir(folder).exists());
}

void tst_SystemServices::userName()
{
    QProcess id;
    id.start(u"id"_s, {u"-un"_s});
    QVERIFY(id.waitForFinished());
    QCOMPARE(win::userName(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
}

void tst_SystemServices::keyState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("alt");

    QTest::newRow("none") << Qt::KeyboardModifiers() << false << false << false;
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false << false;
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true << false;
    QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << false << false << true;
    QTest::newRow("ctrl+shift+keypad")
        << (Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier) << true << true << false;
}

void tst_SystemServices::keyState()
{
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(bool, control);
    QFETCH(bool, shift);
    QFETCH(bool, alt);

    win::setKeyboardStateSource([held] { return held; });
    QCOMPARE(win::isKeyDown(win::ModifierKey::Control), control);
    QCOMPARE(win::isKeyDown(win::ModifierKey::Shift), shift);
    QCOMPARE(win::isKeyDown(win::ModifierKey::Alt), alt);
}

void tst_SystemServices::shellOpenUsesTheOpener()
{
    QStringList opened;
    win::setShellOpener([&](const QString &target) {
        opened.append(target);
        return target.startsWith(u"http"_s);
    });
    QVERIFY(win::shellOpen(u"http://example.invalid/help"_s));
    QVERIFY(!win::shellOpen(u"Report.txt"_s));
    QVERIFY(!win::shellOpen(u"  "_s));  // nothing to open: the opener is not asked
    QCOMPARE(opened, (QStringList{u"http://example.invalid/help"_s, u"Report.txt"_s}));
}

void tst_SystemServices::shellOpenRefusesWhatCannotBeOpened_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("empty") << QString();
    QTest::newRow("missing file") << u"/nonexistent/folder/Report.txt"_s;
    QTest::newRow("missing relative file") << u"no such report 1234.txt"_s;
}

void tst_SystemServices::shellOpenRefusesWhatCannotBeOpened()
{
    QFETCH(QString, target);
    QVERIFY(!win::shellOpen(target));
}

void tst_SystemServices::shiftSide_data()
{
    QTest::addColumn<quint32>("symbol"); // the window system's key symbol of the Shift pressed
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("side");
    QTest::newRow("left") << quint32(0xffe1) << true << int(win::ShiftSide::Left);
    QTest::newRow("right") << quint32(0xffe2) << true << int(win::ShiftSide::Right);
    QTest::newRow("released") << quint32(0xffe2) << false << int(win::ShiftSide::None);
}

// The side of the Shift key comes from the key events the application received.
void tst_SystemServices::shiftSide()
{
    QFETCH(quint32, symbol);
    QFETCH(bool, held);
    QFETCH(int, side);
    QWidget target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0, symbol, 0);
    QCoreApplication::sendEvent(&target, &press);
    win::setKeyboardStateSource([held] { return held ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier; });
    QCOMPARE(int(win::heldShift()), side);
}

QTEST_MAIN(tst_SystemServices)
#include "tst_systemservices.moc"
