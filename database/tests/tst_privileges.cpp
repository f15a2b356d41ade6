// Rights the database keeps: with the server's own client an operator's login does no
// more than its rights in the program allow, the load server's login only its own work,
// and a forced password change ends only with a new password.

#include "accounts.h"
#include "error.h"
#include "schemainstaller.h"
#include "serveradmin.h"
#include "session.h"
#include "storedproc.h"
#include "tableprivileges.h"
#include "testserver.h"

#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace db;

namespace {

// A connection of the server's own client library, outside the program's data layer,
// as psql would open it.
class RawSession
{
public:
    RawSession(const kivtest::TestServer &server, const QString &user, const QString &password)
        : m_name(QStringLiteral("raw_%1").arg(++s_count))
    {
        const QUrl url(server.server());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(user.toLower());
        db.setPassword(password);
        m_open = db.open();
        if (m_open)
            QSqlQuery(db).exec(QStringLiteral("SET search_path TO %1").arg(server.schema().toLower()));
        else
            m_error = db.lastError().text();
    }
    ~RawSession()
    {
        { QSqlDatabase::database(m_name, false).close(); }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    // Runs one statement in a transaction of its own; the rows it changed, or -1 when the
    // server refused it (the reason in error()).
    int run(const QString &sql)
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            m_error = q.lastError().nativeErrorCode() + u' ' + q.lastError().databaseText();
            return -1;
        }
        return q.numRowsAffected();
    }
    // The first value of the statement's first row.
    QString value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }

private:
    static inline int s_count = 0;
    QString m_name;
    bool m_open = false;
    QString m_error;
};

QString roleOf(const kivtest::TestServer &server, const char *kind)
{
    return QUrl(server.server()).path().mid(1).toLower() + u'_' + server.schema().toLower() + QLatin1String(kind);
}

// The demo's access groups: "Администраторы" has every service, "Операторы" the
// terminals and the points of sale.
constexpr int kAllServices = 1;
constexpr int kTerminalsAndPos = 2;

// An operator (no administrator) of an access group of the demo, made as the access
// service makes logins: the account, the report role, the record of a member of staff.
QString makeOperator(const kivtest::TestServer &server, const QString &password, int group = kTerminalsAndPos,
                     int staffId = 9001)
{
    const QString login = (QStringLiteral("O%1_").arg(staffId % 10) + server.adminUser()).left(30);
    auto admin = server.connectAdmin();
    Accounts accounts(*admin);
    accounts.createUser(login, password, server.schema());
    accounts.grantRole(login, QStringLiteral("DORVALEX_REPORT"));
    StoredProc::call(*admin, server.schema() + QStringLiteral(".EMPLOYE_PACK.INS_SYSUSER"), QVariantList{staffId, login, group, 0});
    admin->commit();
    return login;
}

// Runs a routine of the schema's menu package on the administrator's session.
void callMenuPack(Session &admin, const kivtest::TestServer &server, const char *routine, const QVariantList &arguments)
{
    StoredProc::call(admin, server.schema() + QStringLiteral(".MENUPACK.") + QLatin1String(routine), arguments);
}

} // namespace

class tst_Privileges : public QObject
{
    Q_OBJECT

    // One demo server and operator for the statements that must fail, which change nothing.
    std::unique_ptr<kivtest::TestServer> m_demo;
    QString m_operator;
    // One demo server with an operator of each demo group, for statements that change no row.
    std::unique_ptr<kivtest::TestServer> m_groups;
    QHash<int, QString> m_groupOperators;

private slots:
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void cleanupTestCase()
    {
        m_demo.reset();
        m_groups.reset();
    }
    void everyTableHasWriters_data() { kivtest::addEngineRows(); }
    void everyTableHasWriters();
    void operatorRefused_data();
    void operatorRefused();
    void operatorsOwnWork();
    void groupWrites_data();
    void groupWrites();
    void rightsFollowTheAdministrator();
    void configurationTakesItsTasks_data() { kivtest::addEngineRows(); }
    void configurationTakesItsTasks();
    void loadServerLogin();
    void administratorByRecord();
    void forcedChangeNotSkipped_data() { kivtest::addEngineRows(); }
    void forcedChangeNotSkipped();
    void roleNamesAsLongAsTheEngineKeeps_data() { kivtest::addEngineRows(); }
    void roleNamesAsLongAsTheEngineKeeps();
    void schemaRolesKeepWholeNames();
};

// A table missing from the list would be written by administrators only: every table of
// the schema says who writes it.
void tst_Privileges::everyTableHasWriters()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto owner = server.connectOwner();
    const QString sql = engine == QLatin1String("postgres")
        ? QStringLiteral("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = '%1'"
                         " AND table_type = 'BASE TABLE'").arg(server.schema().toLower())
        : QStringLiteral("SELECT UPPER(name) FROM %1.sqlite_master WHERE type = 'table'").arg(server.schema());
    QStringList listed;
    for (const TablePrivilege &t : kivdb::tablePrivileges())
        listed << t.table;
    QStringList missing;
    owner->forEachRow(sql, {}, [&](const QVariantList &row) {
        if (!listed.contains(row.at(0).toString()))
            missing << row.at(0).toString();
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

void tst_Privileges::operatorRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("own administrator flag") << "UPDATE t_sysusers SET is_admin = 1, accessid = 1 WHERE login = upper(current_user)";
    QTest::newRow("own forced change mark") << "UPDATE t_sysusers SET force_pass_change = 0 WHERE login = upper(current_user)";
    QTest::newRow("another login's record") << "UPDATE t_sysusers SET accessid = 2 WHERE is_admin = 1";
    QTest::newRow("a new login record") << "INSERT INTO t_sysusers (id, login, accessid, is_admin) VALUES (9999, 'X', 1, 1)";
    QTest::newRow("menu rights") << "UPDATE t_menucfg SET itemmode = '11111111'";
    QTest::newRow("menu rows") << "DELETE FROM t_menucfg";
    QTest::newRow("access groups") << "INSERT INTO t_access (accessid, name) VALUES (99, 'x')";
    QTest::newRow("services") << "UPDATE t_srvitems SET dllname = 'x.dll'";
    QTest::newRow("rights of services") << "DELETE FROM t_srvitems_mode";
    QTest::newRow("a download task") << "INSERT INTO kivtask (taskid, tasktype, terminalconfigid, terminalid, datecreate)"
                                        " SELECT 99999, 1, terminalconfigid, terminalid, current_timestamp FROM terminalgroup";
    QTest::newRow("task states") << "UPDATE kivtask SET taskstate = 0";
    QTest::newRow("an agent's credential") << "INSERT INTO agentcredential (credentialid, terminalid, secrethash, dateissued)"
                                              " VALUES ('forged', 1, 'x', current_timestamp)";
    QTest::newRow("translations") << "UPDATE lang_translation SET text = 'x'";
    QTest::newRow("schema version") << "UPDATE kiv_schema_info SET value = '0'";
    QTest::newRow("accounts") << "UPDATE kiv_accounts.users SET must_change = false";
    QTest::newRow("account rows") << "DELETE FROM kiv_accounts.users";
    QTest::newRow("old flag routine") << "SELECT kiv_accounts.password_changed()";
    QTest::newRow("another login's password") << "ALTER ROLE %admin PASSWORD 'taken'";
    QTest::newRow("own login's powers") << "ALTER ROLE current_user CREATEROLE";
    QTest::newRow("a new login") << "CREATE ROLE sneaky LOGIN PASSWORD 'x'";
    QTest::newRow("administrators' role") << "GRANT %adminrole TO current_user";
    QTest::newRow("load server's role") << "GRANT %loaderrole TO current_user";
    QTest::newRow("a new table") << "CREATE TABLE kiv_new (a integer)";
    QTest::newRow("a service's table") << "DROP TABLE pos";
    QTest::newRow("a sequence moved") << "SELECT setval('s_sysusers', 1)";
}

void tst_Privileges::operatorRefused()
{
    QFETCH(QString, sql);
    const QString password = QStringLiteral("operator's own");
    if (!m_demo) {
        m_demo = std::make_unique<kivtest::TestServer>(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
        KIV_REQUIRE_SERVER(*m_demo);
        m_operator = makeOperator(*m_demo, password);
    }
    const kivtest::TestServer &server = *m_demo;
    KIV_REQUIRE_SERVER(server);
    const QString login = m_operator;
    sql.replace(QLatin1String("%adminrole"), roleOf(server, "_admin"))
        .replace(QLatin1String("%loaderrole"), roleOf(server, "_loader"))
        .replace(QLatin1String("%admin"), server.adminUser().toLower());
    RawSession raw(server, login, password);
    QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
    QCOMPARE(raw.run(sql), -1);
    QVERIFY2(raw.error().startsWith(QLatin1String("42")), qPrintable(raw.error()));
    // Nothing changed: the operator is still an operator of its group.
    auto admin = server.connectAdmin();
    QCOMPARE(admin->singleValue("SELECT IS_ADMIN FROM &schema.T_SYSUSERS WHERE LOGIN = :L", {{"L", login}}).toInt(), 0);
    QVERIFY(admin->singleValue("SELECT COUNT(*) FROM &schema.T_MENUCFG").toInt() > 0);
    QVERIFY(!Accounts(*admin).hasRole(login, roleOf(server, "_admin")));
}

// What the operator's services change, the same login changes with the server's client:
// the rights are the program's, not narrower.
void tst_Privileges::operatorsOwnWork()
{
    kivtest::TestServer server(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    const QString password = QStringLiteral("operator's own");
    const QString login = makeOperator(server, password);
    RawSession raw(server, login, password);
    QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
    QVERIFY2(raw.run("UPDATE pos SET posdesc = 'seen' WHERE posid = 1") == 1, qPrintable(raw.error()));
    QVERIFY2(raw.run("UPDATE ls_terminal SET tpident = tpident") > 0, qPrintable(raw.error()));
    QVERIFY2(raw.run("SELECT nextval('s_pos')") >= 0, qPrintable(raw.error()));
    QVERIFY2(raw.run(QStringLiteral("INSERT INTO lang_user (user_name, apl_lang_id) VALUES ('%1', 9)").arg(login)) == 1,
             qPrintable(raw.error()));
    // Another login's languages are read, not changed.
    QCOMPARE(raw.run(QStringLiteral("UPDATE lang_user SET apl_lang_id = 9 WHERE user_name <> '%1'").arg(login)), 0);
    QCOMPARE(raw.run(QStringLiteral("INSERT INTO lang_user (user_name, apl_lang_id) VALUES ('%1', 9)").arg(server.adminUser())), -1);
    QVERIFY2(raw.run("SELECT COUNT(*) FROM t_sysusers") >= 0, qPrintable(raw.error()));

    // And through the program, as the host logs an operator in: its languages, and the
    // forced change of its password, which it ends with a new one.
    {
        auto admin = server.connectAdmin();
        admin->execute("UPDATE &schema.T_SYSUSERS SET FORCE_PASS_CHANGE = 1 WHERE LOGIN = :L", {{"L", login}});
        admin->commit();
    }
    QCOMPARE(raw.run("UPDATE t_sysusers SET force_pass_change = 0 WHERE login = upper(current_user)"), -1);
    Session s;
    s.connect(server.server(), login, password);
    StoredProc::call(s, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"), QVariantList{25, 0});
    s.commit();
    QCOMPARE(s.singleValue("SELECT APL_LANG_ID FROM &schema.LANG_USER WHERE USER_NAME = :U", {{"U", login}}).toInt(), 25);
    QCOMPARE(kivtest::errorCodeOf([&] {
                 s.execute("UPDATE &schema.T_SYSUSERS SET FORCE_PASS_CHANGE = 1 WHERE LOGIN = :L", {{"L", login}});
             }),
             ErrorCode::InsufficientPrivileges);
    Accounts(s).setPassword(login, "a new one");
    QCOMPARE(s.execute("UPDATE &schema.T_SYSUSERS SET FORCE_PASS_CHANGE = 0 WHERE LOGIN = :L", {{"L", login}}), 1);
    s.commit();
    QCOMPARE(s.singleValue("SELECT FORCE_PASS_CHANGE FROM &schema.T_SYSUSERS WHERE LOGIN = :L", {{"L", login}}).toInt(), 0);
}

// An operator writes what the services of its access group write, and nothing of the
// other services, whatever client it uses; no operator writes the download tasks.
void tst_Privileges::groupWrites_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    const struct
    {
        const char *service;
        const char *sql;
        bool allowedInTerminalsAndPos;
    } cases[] = {
        {"terminals", "UPDATE ls_terminal SET tpident = tpident", true},
        {"points of sale", "UPDATE pos SET posdesc = posdesc", true},
        {"points of sale", "DELETE FROM legalentity WHERE 1 = 0", true},
        {"points of sale", "DELETE FROM t_jobtitle WHERE 1 = 0", true},
        {"staff", "DELETE FROM t_employe WHERE 1 = 0", false},
        {"templates", "DELETE FROM templateconfig WHERE 1 = 0", false},
        {"templates", "DELETE FROM templateparam WHERE 1 = 0", false},
        {"configurations", "DELETE FROM terminalconfig WHERE 1 = 0", false},
        {"configurations", "DELETE FROM configparam WHERE 1 = 0", false},
        {"configurations", "UPDATE terminalgroup SET cachestate = cachestate", false},
        {"import", "DELETE FROM param WHERE 1 = 0", false},
        {"import", "DELETE FROM applicationversion WHERE 1 = 0", false},
        {"import", "DELETE FROM appbuild WHERE 1 = 0", false},
        {"import", "DELETE FROM filebody WHERE 1 = 0", false},
    };
    for (const auto &c : cases) {
        QTest::addRow("terminals and points of sale: %s: %s", c.service, c.sql) << kTerminalsAndPos << QString::fromLatin1(c.sql)
                                                                                 << c.allowedInTerminalsAndPos;
        QTest::addRow("every service: %s: %s", c.service, c.sql) << kAllServices << QString::fromLatin1(c.sql) << true;
    }
    for (int group : {kTerminalsAndPos, kAllServices}) {
        for (const char *tasks : {"DELETE FROM kivtask WHERE 1 = 0", "UPDATE kivtask SET taskstate = taskstate",
                                  "INSERT INTO kivtask (taskid, tasktype, terminalconfigid, terminalid, datecreate)"
                                  " SELECT 99999, 1, terminalconfigid, terminalid, current_timestamp FROM terminalgroup"})
            QTest::addRow("group %d: download tasks: %s", group, tasks) << group << QString::fromLatin1(tasks) << false;
    }
}

void tst_Privileges::groupWrites()
{
    QFETCH(int, group);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    const QString password = QStringLiteral("operator's own");
    if (!m_groups) {
        m_groups = std::make_unique<kivtest::TestServer>(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
        KIV_REQUIRE_SERVER(*m_groups);
        m_groupOperators.insert(kTerminalsAndPos, makeOperator(*m_groups, password, kTerminalsAndPos, 9001));
        m_groupOperators.insert(kAllServices, makeOperator(*m_groups, password, kAllServices, 9002));
    }
    KIV_REQUIRE_SERVER(*m_groups);
    RawSession raw(*m_groups, m_groupOperators.value(group), password);
    QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
    raw.run(QStringLiteral("BEGIN"));
    const int rows = raw.run(sql);
    raw.run(QStringLiteral("ROLLBACK"));
    if (allowed) {
        QVERIFY2(rows >= 0, qPrintable(raw.error()));
    } else {
        QCOMPARE(rows, -1);
        QVERIFY2(raw.error().startsWith(QLatin1String("42501")), qPrintable(raw.error()));
    }
}

// The administrator's changes in the access service and the menu settings are the
// database's rights at once: an open session of the login follows them at its next
// statement, and a change undone leaves the rights as they were.
void tst_Privileges::rightsFollowTheAdministrator()
{
    kivtest::TestServer server(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    const QString password = QStringLiteral("operator's own");
    const QString login = makeOperator(server, password, kTerminalsAndPos, 9001);
    const QString other = makeOperator(server, password, kTerminalsAndPos, 9002);
    RawSession raw(server, login, password);
    RawSession otherRaw(server, other, password);
    QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
    const QString configs = QStringLiteral("DELETE FROM terminalconfig WHERE 1 = 0");
    const QString terminals = QStringLiteral("UPDATE ls_terminal SET tpident = tpident");
    QCOMPARE(raw.run(configs), -1);
    QVERIFY2(raw.run(terminals) > 0, qPrintable(raw.error()));

    auto admin = server.connectAdmin();
    const QString updSysUser = server.schema() + QStringLiteral(".EMPLOYE_PACK.UPD_SYSUSER");
    // Moved to the group with every service: configurations too.
    StoredProc::call(*admin, updSysUser, QVariantList{9001, kAllServices, 0});
    admin->rollback();
    QCOMPARE(raw.run(configs), -1);
    StoredProc::call(*admin, updSysUser, QVariantList{9001, kAllServices, 0});
    admin->commit();
    QVERIFY2(raw.run(configs) >= 0, qPrintable(raw.error()));
    QCOMPARE(otherRaw.run(configs), -1);

    // The terminals taken from the group of the other login: it keeps the points of sale.
    const int terminalsEntry = admin->singleValue("SELECT ID_CFG FROM &schema.T_MENUCFG WHERE ACCESSID = :A AND ITEMID = 60",
                                                  {{"A", kTerminalsAndPos}}).toInt();
    callMenuPack(*admin, server, "DEL_MENUITEM", {terminalsEntry});
    admin->commit();
    QCOMPARE(otherRaw.run(terminals), -1);
    QVERIFY2(otherRaw.run("UPDATE pos SET posdesc = posdesc") > 0, qPrintable(otherRaw.error()));
    QVERIFY2(raw.run(terminals) > 0, qPrintable(raw.error()));

    // Given back, and the service deleted from every menu: gone from every group.
    callMenuPack(*admin, server, "INS_MENUITEM", {QVariant(), 0, kTerminalsAndPos, 60, QStringLiteral("11100")});
    admin->commit();
    QVERIFY2(otherRaw.run(terminals) > 0, qPrintable(otherRaw.error()));
    callMenuPack(*admin, server, "DEL_SRV_FROM_ALL_MNU", {60});
    admin->commit();
    QCOMPARE(otherRaw.run(terminals), -1);
    QCOMPARE(raw.run(terminals), -1);

    // A group deleted takes its role with it; a new group's login gets the new one.
    StoredProc::call(*admin, updSysUser, QVariantList{9002, kAllServices, 0});
    callMenuPack(*admin, server, "DEL_ACCESS_RECURCIVE", {kTerminalsAndPos});
    admin->commit();
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(roleOf(server, "_group2"))),
             QStringLiteral("0"));
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(roleOf(server, "_group1"))),
             QStringLiteral("1"));
    QVERIFY2(otherRaw.run(configs) >= 0, qPrintable(otherRaw.error()));

    // Rights lost outside the program come back with the next upgrade.
    {
        auto owner = server.connectOwner();
        owner->execute(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2")
                           .arg(server.schema().toLower(), roleOf(server, "_group1")));
        owner->commit();
        QCOMPARE(otherRaw.run(configs), -1);
        kivdb::SchemaInstaller::upgrade(*owner, server.schema());
    }
    QVERIFY2(otherRaw.run(configs) >= 0, qPrintable(otherRaw.error()));
}

// Deleting a configuration takes its download tasks, though no operator may write them.
void tst_Privileges::configurationTakesItsTasks()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    Session loader;
    loader.connect(server.server(), server.loadServerUser(), server.loadServerPassword());
    const QString insTask = server.schema() + QStringLiteral(".PCK_EXPORTXML.f_InsTask");
    for (const QVariantList &task : {QVariantList{1, 100, 10001, "Demo", QVariant()}, QVariantList{1, 100, 10002, "Demo", QVariant()},
                                     QVariantList{1, 500, 10001, "Demo", QVariant()}})
        StoredProc::call(loader, insTask, task);
    loader.commit();
    const auto tasksOf = [&](int config) {
        return loader.singleValue("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TERMINALCONFIGID = :C", {{"C", config}}).toInt();
    };
    QCOMPARE(tasksOf(100), 2);

    auto op = server.connectOperator();
    StoredProc::call(*op, server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.P_DELCONFIG"), QVariantMap{{"ACONFIG", 100}});
    op->commit();
    QCOMPARE(tasksOf(100), 0);
    QCOMPARE(tasksOf(500), 1);
    QCOMPARE(op->singleValue("SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 100").toInt(), 0);
}

// The load server's login writes its tasks and the cached documents, nothing of the
// services or of the rights.
void tst_Privileges::loadServerLogin()
{
    kivtest::TestServer server(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    RawSession raw(server, server.loadServerUser(), server.loadServerPassword());
    QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
    QVERIFY2(raw.run("UPDATE kivtask SET taskstate = taskstate") >= 0, qPrintable(raw.error()));
    QVERIFY2(raw.run("UPDATE terminalgroup SET cachestate = cachestate") >= 0, qPrintable(raw.error()));
    QVERIFY2(raw.run("SELECT nextval('sq_kivtask')") >= 0, qPrintable(raw.error()));
    for (const char *refused : {"UPDATE pos SET posdesc = posdesc", "UPDATE t_sysusers SET is_admin = 1",
                                "DELETE FROM terminalconfig", "UPDATE t_menucfg SET itemmode = itemmode"}) {
        QVERIFY2(raw.run(QLatin1String(refused)) == -1, refused);
        QVERIFY2(raw.error().startsWith(QLatin1String("42501")), qPrintable(raw.error()));
    }
    // Its commits are on disk before they are answered, though the tests' own cluster, as a
    // server tuned for speed, does not wait for the disk by default (scripts/pg-test-server.sh).
    QCOMPARE(raw.value(QStringLiteral("SHOW synchronous_commit")), QStringLiteral("on"));
}

// A login's rights follow its record: made an administrator, it may change menus; made
// an operator again, it may not, nor make logins.
void tst_Privileges::administratorByRecord()
{
    kivtest::TestServer server(QStringLiteral("postgres"), kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    const QString password = QStringLiteral("operator's own");
    const QString login = makeOperator(server, password);
    const QString routine = server.schema() + QStringLiteral(".EMPLOYE_PACK.UPD_SYSUSER");
    auto admin = server.connectAdmin();
    StoredProc::call(*admin, routine, QVariantList{9001, 1, 1});
    admin->commit();
    {
        RawSession raw(server, login, password);
        QVERIFY2(raw.run("UPDATE t_menucfg SET sort_order = sort_order") > 0, qPrintable(raw.error()));
        QVERIFY2(raw.run(QStringLiteral("CREATE ROLE %1_made NOLOGIN").arg(login.toLower())) >= 0, qPrintable(raw.error()));
        raw.run(QStringLiteral("DROP ROLE %1_made").arg(login.toLower()));
    }
    StoredProc::call(*admin, routine, QVariantList{9001, 2, 0});
    admin->commit();
    RawSession raw(server, login, password);
    QCOMPARE(raw.run("UPDATE t_menucfg SET sort_order = sort_order"), -1);
    QCOMPARE(raw.run(QStringLiteral("CREATE ROLE %1_made NOLOGIN").arg(login.toLower())), -1);
}

// Only a new password ends a forced change: the flag cannot be cleared by hand, the old
// password is not taken as a new one, and a real change lets the login in.
void tst_Privileges::forcedChangeNotSkipped()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    const QString login = (QStringLiteral("FC_") + server.adminUser()).left(30);
    {
        auto admin = server.connectAdmin();
        Accounts accounts(*admin);
        accounts.createUser(login, "old one", server.schema());
        accounts.expirePassword(login);
        admin->commit();
    }
    if (engine == QLatin1String("postgres")) {
        RawSession raw(server, login, QStringLiteral("old one"));
        QVERIFY2(raw.isOpen(), qPrintable(raw.error()));
        QCOMPARE(raw.run("SELECT kiv_accounts.password_changed()"), -1);
        QCOMPARE(raw.run("UPDATE kiv_accounts.users SET must_change = false WHERE name = upper(current_user)"), -1);
        QCOMPARE(raw.run("SELECT kiv_accounts.change_password('old one')"), -1);
    }
    Session s;
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), login, "old one"); }), ErrorCode::PasswordExpired);
    QVERIFY(kivtest::errorCodeOf([&] { Accounts::changeExpiredPassword(server.server(), login, "old one", "old one"); })
            != ErrorCode::None);
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), login, "old one"); }), ErrorCode::PasswordExpired);
    Accounts::changeExpiredPassword(server.server(), login, "old one", "new one");
    s.connect(server.server(), login, "new one");
    QVERIFY(s.isConnected());
    QVERIFY(!Accounts(s).isPasswordExpired(login));
}

// The groups' roles name the database and the schema, so they run longer than logins:
// the accounts find and make roles whose names the engine keeps whole, and refuse longer
// ones, which the server would cut to the name of another role.
void tst_Privileges::roleNamesAsLongAsTheEngineKeeps()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto owner = server.connectOwner();
    Accounts accounts(*owner);
    const int longest = engine == QLatin1String("postgres") ? 63 : 30;
    if (engine == QLatin1String("postgres")) {
        owner->setSchema(server.schema());
        const QString group = roleOf(server, "_group") + owner->singleValue("SELECT MIN(ACCESSID) FROM &schema.T_ACCESS").toString();
        QVERIFY2(group.size() > 30 && group.size() <= longest, qPrintable(group));
        QVERIFY(accounts.roleExists(group));
        QVERIFY(!accounts.roleExists(group + u'9'));
    }
    const QString whole = (QStringLiteral("R") + server.adminUser()).leftJustified(longest, u'X', true);
    QVERIFY(!accounts.roleExists(whole));
    accounts.createRole(whole);
    QVERIFY(accounts.roleExists(whole));
    accounts.grantRole(server.adminUser(), whole);
    QVERIFY(accounts.hasRole(server.adminUser(), whole));
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { accounts.roleExists(whole + u'X'); }, [&] { accounts.createRole(whole + u'X'); },
             [&] { accounts.grantRole(server.adminUser(), whole + u'X'); }})
        QCOMPARE(kivtest::errorCodeOf(call), ErrorCode::InvalidIdentifier);
    accounts.revokeRole(server.adminUser(), whole);
    QVERIFY(!accounts.hasRole(server.adminUser(), whole));
    // Roles belong to the whole cluster, which outlives the test's database.
    if (engine == QLatin1String("postgres"))
        owner->execute(QStringLiteral("DROP ROLE %1").arg(whole));
}

// The login kinds' and access groups' roles of a schema are named after the database and
// the schema. A schema whose roles the server would cut short, so that the kinds' roles
// became one with the rights of all of them, is refused before anything of it is made.
void tst_Privileges::schemaRolesKeepWholeNames()
{
    kivtest::TestServer server(QStringLiteral("postgres"), kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    auto owner = server.connectOwner();
    const QString database = QUrl(server.server()).path().mid(1).toLower();
    // "<database>_<schema>_group" and ten digits within the server's 63 characters.
    const int room = 63 - int(database.size()) - 1 - 16;
    QVERIFY2(room > 0 && room < 30, qPrintable(database));
    const auto rolesOf = [&](const QString &schema) {
        return owner->singleValue(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE starts_with(rolname, :P)"),
                                  {{QStringLiteral("P"), database + u'_' + schema.toLower()}})
            .toInt();
    };
    const QString fits = QStringLiteral("S").repeated(room);
    const QString tooLong = QStringLiteral("T").repeated(room + 1);
    QCOMPARE(kivtest::errorCodeOf([&] { ServerAdmin::createSchema(*owner, tooLong); }), ErrorCode::InvalidIdentifier);
    owner->rollback();
    QCOMPARE(rolesOf(tooLong), 0);
    QVERIFY(!ServerAdmin::schemas(*owner).contains(tooLong));
    ServerAdmin::createSchema(*owner, fits);
    owner->commit();
    // The reader's, the operator's, the administrator's and the load server's.
    QCOMPARE(rolesOf(fits), 4);
}

QTEST_GUILESS_MAIN(tst_Privileges)
#include "tst_privileges.moc"
