// The terminals module as its callers see it: loaded by file name, its four service
// exports looked up by name and called with identifiers as the host passes them, and
// its terminal picker export called on a demo database of both engines.

#include "operatorserver.h"
#include "servicemodule.h"

#include "scripteddialogs.h"
#include "testserver.h"

#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <map>

namespace {

using GetTerminalFn = bool (*)(db::Session *, const QString &, QString &, int &, int &, int &);

// The identifier exactly as the module's table writes it, in braces and upper case. The data rows
// of the identifier tests derive their variants from it: lower case must still be found, while a
// missing brace or an added blank must not.
const QString s_guid = QStringLiteral("{05F96BDA-4B18-4769-8EBD-7CD0CECBCC7E}");

// Turns the module's UTF-16 pointers into QString so that QCOMPARE compares the characters and not
// the addresses, and prints readable text when it fails. A null pointer gives a null QString.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// One demo server per engine for the whole run: the module keeps the first session it
// was given for its translations, as it keeps the host's.
using PickerServer = OperatorServer;

// What the picker lists, read from its grid's first column (the terminal number).
QList<int> listedIds(QDialog *picker)
{
    QList<int> ids;
    auto *grid = picker->findChild<QAbstractItemView *>(QStringLiteral("grdTerminals"));
    // Without the grid the result is {-1}, which equals none of the expected lists, so the test
    // fails at its comparison instead of dereferencing null inside the dialog.
    if (!grid)
        return {-1};
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        ids << grid->model()->index(row, 0).data().toInt();
    // The expected lists are written in ascending order, so the order in which the picker shows
    // its rows does not matter to the comparison.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class tst_KivTerminal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceList();
    void knownIdentifiers_data();
    void knownIdentifiers();
    void unknownIdentifier_data();
    void unknownIdentifier();
    void accessList();
    void excludedIdsRefused_data();
    void excludedIdsRefused();
    void pickerSelects_data();
    void pickerSelects();
    void pickerCancelled_data() { kivtest::addEngineRows(); }
    void pickerCancelled();
    void pickerCreationFailureReachesCaller_data() { kivtest::addEngineRows(); }
    void pickerCreationFailureReachesCaller();
    void cleanupTestCase();

private:
    PickerServer &pickerServer(const QString &engine);

    template<typename Fn> Fn resolve(const char *name) { return m_module.resolve<Fn>(name); }
    ServiceModule m_module;
    // One server for each engine name, filled on demand by pickerServer and emptied by
    // cleanupTestCase. Changes that one test commits are therefore still there for the next test
    // on the same engine.
    std::map<QString, std::unique_ptr<PickerServer>> m_servers;
    // The picker keeps the operator's layout beside the program: here, a folder of the run.
    QTemporaryDir m_programDir;
};

PickerServer &tst_KivTerminal::pickerServer(const QString &engine)
{
    // The reference is to the map's own slot: operator[] adds an empty pointer at the first
    // request for an engine, and the assignment below fills it in place. Later requests find the
    // pointer set and skip both the installation and the data changes.
    std::unique_ptr<PickerServer> &server = m_servers[engine];
    if (!server) {
        server = std::make_unique<PickerServer>(engine);
        // In this server's own schema, the demo version 111 runs on models 2 and 3 and
        // its build 170 on model 3 alone, so that the build narrows the version's list.
        if (server->session) {
            const auto run = [&](const char *sql) {
                db::Query query(server->session.get());
                query.setSql(QString::fromLatin1(sql));
                query.setMacro(QStringLiteral("schema"), server->server.schema());
                query.execSql();
            };
            // Rows of version 111 are removed first, so the inserts below alone decide its models.
            // With build 0 the picker then lists terminals 1, 2, 3, 10001 and 10002; with build
            // 170, which has model 3 only, it lists 3 and 10002.
            run("DELETE FROM &schema.APPBUILD_TT WHERE APPLICATIONVERSIONID = 111");
            run("DELETE FROM &schema.VERSION_TERMINALTYPE WHERE APPLICATIONVERSIONID = 111");
            run("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (111, 2)");
            run("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (111, 3)");
            run("INSERT INTO &schema.APPBUILD_TT (APPBUILDID, APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (170, 111, 3)");
            // Committed here so that the prepared models do not depend on a later picker closing,
            // and a rollback on this session cannot take them away.
            server->session->commit();
        }
    }
    return *server;
}

void tst_KivTerminal::cleanupTestCase()
{
    // The servers and their sessions go first, and the program folder is changed while the
    // temporary directory still exists: m_programDir removes it only in its destructor, after this
    // method.
    m_servers.clear();
    win::setProgramFolder(QString());
}

void tst_KivTerminal::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // The folder is set before the module is loaded, so nothing the module does from its loading
    // onwards looks beside the real executable. A failure in this method makes Qt Test skip the
    // test functions, which could not resolve their exports anyway.
    win::setProgramFolder(m_programDir.path());
    const QString failure = m_module.load(QStringLiteral("KivTerminal"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_KivTerminal::serviceList()
{
    // The list has no length of its own; a null pointer ends it. The module offers one service, so
    // the end is expected at index 1.
    const char16_t *const *list = resolve<GetServiceListFn>("GetServiceList")();
    QVERIFY(list);
    QCOMPARE(text(list[0]), s_guid);
    QCOMPARE(list[1], nullptr);
}

void tst_KivTerminal::knownIdentifiers_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("as listed") << s_guid;
    QTest::newRow("lower case") << s_guid.toLower();
}

void tst_KivTerminal::knownIdentifiers()
{
    QFETCH(QString, guid);
    win::ScriptedDialogs dialogs; // any message box fails the test
    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, reinterpret_cast<const char16_t *>(guid.utf16()));
    QCOMPARE(text(attr.Name), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.Hint), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICON1"));
    QVERIFY(attr.Icon);
    QVERIFY2(!attr.Icon->isNull(), "the icon group ICON1 is read from the module file");
    QVERIFY(resolve<GetAccessListFn>("GetAccessList")(reinterpret_cast<const char16_t *>(guid.utf16())));
    QCOMPARE(dialogs.log(), QStringList());
}

void tst_KivTerminal::unknownIdentifier_data()
{
    QTest::addColumn<QString>("guid");
    // The text is 38 characters long with its braces; starting at index 1 and taking size - 2
    // leaves the 36 characters between them.
    QTest::newRow("without braces") << s_guid.mid(1, s_guid.size() - 2);
    QTest::newRow("blank added") << s_guid + QLatin1Char(' ');
    QTest::newRow("other service") << QStringLiteral("{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}");
}

void tst_KivTerminal::unknownIdentifier()
{
    QFETCH(QString, guid);
    // The pointer refers to the buffer of guid, so guid must stay alive and unchanged until the
    // last call that uses id.
    const auto *id = reinterpret_cast<const char16_t *>(guid.utf16());
    const QString expected = QStringLiteral("сервис \"%1\" не найден").arg(guid);
    win::ScriptedDialogs dialogs;
    // One answer is queued for each of the three exports called below, since each reports the
    // unknown identifier in a message box of its own. The check that none remain at the end proves
    // that every export did report it.
    dialogs.answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected);

    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, id);
    // GetServiceAttribute fills the attributes even after reporting the identifier: the caller
    // gets those of the terminals service. The other two exports return null instead, so their
    // callers must check the pointer.
    QCOMPARE(text(attr.Name), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICON1"));
    QVERIFY(attr.Icon);
    QCOMPARE(resolve<GetAccessListFn>("GetAccessList")(id), nullptr);
    QCOMPARE(resolve<InitServiceFormFn>("InitServiceForm")(id, QStringLiteral("11111"), nullptr), nullptr);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().first().caption, QString());
}

void tst_KivTerminal::accessList()
{
    const TServiceAccess *rows = resolve<GetAccessListFn>("GetAccessList")(reinterpret_cast<const char16_t *>(s_guid.utf16()));
    const QStringList captions{QStringLiteral("Редактирование параметров терминалов"),
                               QStringLiteral("Добавление терминалов"), QStringLiteral("Удаление терминалов"),
                               QStringLiteral("Работа с неактивными терминалами")};
    int n = 0;
    // The table ends with a row whose ID is -1, so the loop stops at the first ID that is not
    // positive. The size check comes before captions.at(n): a surplus row fails the test there
    // rather than reading past the captions. With rights 1 to 4 the loop leaves n at 4.
    for (; rows[n].ID > 0; ++n) {
        QVERIFY(n < captions.size());
        QCOMPARE(rows[n].ID, n + 1);
        QCOMPARE(text(rows[n].GUID), s_guid);
        QCOMPARE(text(rows[n].Caption), captions.at(n));
    }
    QCOMPARE(n, captions.size());
    QCOMPARE(rows[n].ID, -1);
    QCOMPARE(rows[n].GUID, nullptr);
}

// Only whole numbers separated by commas reach the query; anything else is refused
// before a form exists.
void tst_KivTerminal::excludedIdsRefused_data()
{
    QTest::addColumn<QString>("excluded");
    QTest::newRow("letters") << QStringLiteral("1,a");
    QTest::newRow("fraction") << QStringLiteral("1.5");
    QTest::newRow("semicolon") << QStringLiteral("1;2");
    QTest::newRow("empty item") << QStringLiteral("1,,2");
    // Digits only, but above 2147483647, the largest 32-bit signed number: the refusal must look
    // at the value and not only at the characters.
    QTest::newRow("too large") << QStringLiteral("99999999999");
    QTest::newRow("sql") << QStringLiteral("1) OR (1=1");
}

void tst_KivTerminal::excludedIdsRefused()
{
    QFETCH(QString, excluded);
    win::ScriptedDialogs dialogs; // a form shown would fail the test
    int appVer = 111;
    int build = 0;
    int terminal = 77;
    QString message;
    try {
        // The session is null on purpose: the text has to be refused before the database is
        // needed. The value 77 in terminal is a marker that shows the output parameter was left
        // alone.
        resolve<GetTerminalFn>("GetTerminal")(nullptr, QStringLiteral("ANY"), excluded, appVer, build, terminal);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    // The message must quote the refused text. This also covers a call that did not throw: message
    // is then empty and contains none of the texts in the data rows.
    QVERIFY2(message.contains(excluded), qPrintable(message));
    QCOMPARE(dialogs.log(), QStringList());
    QCOMPARE(terminal, 77);
}

void tst_KivTerminal::pickerSelects_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<int>("build");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<bool>("doubleClick");
    for (const QString &engine : kivtest::engines()) {
        // Terminal 5 is inactive: the picker has no rights and never lists it.
        QTest::newRow(qPrintable(engine + QStringLiteral(":version, build 0"))) << engine << QString() << 0
                                                                                << QList<int>{1, 2, 3, 10001, 10002} << false;
        // Blanks around the numbers are accepted. Taking 1 and 10001 from the five terminals of
        // the version leaves 2, 3 and 10002. This row also selects by double click, where the
        // others use the Select button.
        QTest::newRow(qPrintable(engine + QStringLiteral(":excluded"))) << engine << QStringLiteral(" 1 , 10001") << 0
                                                                        << QList<int>{2, 3, 10002} << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":build"))) << engine << QString() << 170 << QList<int>{3, 10002}
                                                                     << false;
    }
}

// The operator selects the last listed terminal with Select or a double click; the
// export returns it, and closing the picker commits the caller's session.
void tst_KivTerminal::pickerSelects()
{
    QFETCH(QString, engine);
    QFETCH(QString, excluded);
    QFETCH(int, build);
    QFETCH(QList<int>, listed);
    QFETCH(bool, doubleClick);
    PickerServer &env = pickerServer(engine);
    KIV_REQUIRE_SERVER(env.server);
    db::Query pending(env.session.get());
    pending.setSql(QStringLiteral("UPDATE &schema.LS_TERMINAL SET TERMINALDESC = 'picked' WHERE TERMINALID = 2"));
    pending.setMacro(QStringLiteral("schema"), env.server.schema());
    // The change is left uncommitted on the caller's session. The second connection at the end of
    // the test can see 'picked' only if closing the picker committed that session.
    pending.execSql();

    win::ScriptedDialogs dialogs;
    QList<int> shown;
    QStringList enabledEditing;
    // The step is queued before the export is called and runs inside it, when the picker would
    // wait for the operator. It only collects what it sees in shown and enabledEditing; the
    // comparisons follow after the export has returned.
    dialogs.runDialog([&](QDialog *picker) {
        shown = listedIds(picker);
        // A missing action is recorded just like an enabled one, so an empty enabledEditing means
        // that all three editing actions exist and are disabled.
        for (const char *name : {"actTerminalIns", "actTerminalUpd", "actTerminalDel"})
            if (auto *action = picker->findChild<QAction *>(QString::fromLatin1(name)); !action || action->isEnabled())
                enabledEditing << QString::fromLatin1(name);
        auto *grid = picker->findChild<QAbstractItemView *>(QStringLiteral("grdTerminals"));
        auto *select = picker->findChild<QPushButton *>(QStringLiteral("btnSelect"));
        if (!grid || !select || grid->model()->rowCount() == 0)
            return int(QDialog::Rejected);
        // This is the last row as displayed, which need not hold the highest number. For that
        // reason the result is only required to be one of the listed terminals.
        const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
        grid->setCurrentIndex(last);
        picker->show();
        // The grid reports the double click; what the picker does with it is under test.
        if (doubleClick)
            QMetaObject::invokeMethod(grid, "doubleClicked", Q_ARG(QModelIndex, last));
        else
            select->click();
        return picker->result();
    });
    int appVer = 111;
    int terminal = 0;
    const bool chosen = resolve<GetTerminalFn>("GetTerminal")(env.session.get(), env.server.schema(), excluded, appVer,
                                                            build, terminal);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(shown, listed);
    QCOMPARE(enabledEditing, QStringList());
    QVERIFY(chosen);
    QVERIFY2(listed.contains(terminal), qPrintable(QString::number(terminal)));

    // A connection of its own is needed: the caller's session would see its own change whether or
    // not it was committed.
    const auto other = env.server.connectAdmin();
    db::Query seen(other.get());
    seen.setSql(QStringLiteral("SELECT TERMINALDESC FROM &schema.LS_TERMINAL WHERE TERMINALID = 2"));
    seen.setMacro(QStringLiteral("schema"), env.server.schema());
    seen.open();
    QCOMPARE(seen.field(0)->value().toString(), QStringLiteral("picked"));
}

void tst_KivTerminal::pickerCancelled()
{
    QFETCH(QString, engine);
    PickerServer &env = pickerServer(engine);
    KIV_REQUIRE_SERVER(env.server);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *picker) {
        auto *cancel = picker->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        // A missing button answers Accepted, so that it cannot pass for a cancelled picker.
        if (!cancel)
            return int(QDialog::Accepted);
        picker->show();
        cancel->click();
        return picker->result();
    });
    QString excluded;
    int appVer = 111;
    int build = 0;
    // The marker must survive the call: a cancelled picker returns false and leaves TerminalId as
    // the caller set it.
    int terminal = 77;
    QVERIFY(!resolve<GetTerminalFn>("GetTerminal")(env.session.get(), env.server.schema(), excluded, appVer, build,
                                                   terminal));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(terminal, 77);
}

// A list that cannot be opened (here: on a session that is no longer connected) fails
// the creation of the picker; the caller gets the error and no form was shown.
void tst_KivTerminal::pickerCreationFailureReachesCaller()
{
    QFETCH(QString, engine);
    PickerServer &env = pickerServer(engine);
    KIV_REQUIRE_SERVER(env.server);
    // A separate connection is opened and dropped, because the session in env is shared with the
    // other tests on this engine and has to stay connected.
    const auto gone = env.server.connectAdmin();
    gone->disconnect();
    win::ScriptedDialogs dialogs;
    QString excluded;
    int appVer = 111;
    int build = 0;
    int terminal = 77;
    QString message;
    try {
        resolve<GetTerminalFn>("GetTerminal")(gone.get(), env.server.schema(), excluded, appVer, build, terminal);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(!message.isEmpty(), "the failure reaches the caller");
    // The log is searched for form entries instead of being compared with an empty list, so only a
    // form that was shown fails this check. The whole log is printed if it does.
    QVERIFY2(!dialogs.log().join(QLatin1Char('\n')).contains(QLatin1String("form:")), qPrintable(dialogs.log().join(QLatin1Char('\n'))));
    QCOMPARE(terminal, 77);
}

QTEST_MAIN(tst_KivTerminal)
#include "tst_kivterminal.moc"
