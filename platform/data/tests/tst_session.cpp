// Sessions on both engines: logging in, the transaction rules, error codes, accounts,
// per-session tables, scripts and the SQL monitor.

#include "accounts.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "script.h"
#include "serveradmin.h"
#include "session.h"
#include "sqlmonitor.h"
#include "testserver.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

#include <cstdio>
#include <stdexcept>

using namespace db;

namespace {

// Tables are the owner's, as the installer makes them; logins only use them.
void createTables(const kivtest::TestServer &server, const QStringList &extra = {})
{
    // The owner connection lives only inside this function. The schema is set first because the
    // statements name their tables through the &schema macro.
    auto owner = server.connectOwner();
    owner->setSchema(server.schema());
    // The error tests lean on these constraints: the primary key gives the duplicate error, NOT
    // NULL on NAME the missing-value error, and the reference from T_CHILD the parent and child
    // errors. Loosening one of them changes the codes that errorCodes() sees.
    owner->execute("CREATE TABLE &schema.T_PARENT (ID INTEGER PRIMARY KEY, NAME VARCHAR(20) NOT NULL)");
    owner->execute("CREATE TABLE &schema.T_CHILD (ID INTEGER PRIMARY KEY, PARENT_ID INTEGER NOT NULL REFERENCES T_PARENT (ID))");
    // Extra statements run after both base tables exist, so a view or another table among them may
    // refer to T_PARENT or T_CHILD.
    for (const QString &sql : extra)
        owner->execute(sql);
    // The tests look at these tables from other connections, which would not see them without this
    // commit.
    owner->commit();
}

// Another program on the same database: this test run again as "--other-program", with
// the login in its environment and the statements as arguments. It commits them after
// holding them open for the given milliseconds, and prints "open" once they are.
std::unique_ptr<QProcess> startOtherProgram(const kivtest::TestServer &server, int holdMs, const QStringList &statements)
{
    // The caller owns the process. Destroying a QProcess that is still running kills it, so the
    // pointer has to be kept until finishOtherProgram() has returned.
    auto process = std::make_unique<QProcess>();
    // An environment set on a QProcess replaces the inherited one, so it starts from the system's
    // own. The child then still finds its libraries and whatever else it needs from there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIV_OTHER_SERVER"), server.server());
    env.insert(QStringLiteral("KIV_OTHER_USER"), server.adminUser());
    env.insert(QStringLiteral("KIV_OTHER_PASSWORD"), server.adminPassword());
    env.insert(QStringLiteral("KIV_OTHER_SCHEMA"), server.schema());
    process->setProcessEnvironment(env);
    // The argument order is a contract with main() and otherProgram(): the flag, the hold time in
    // milliseconds, then one argument per statement. A statement with spaces stays whole because
    // the list is passed without a shell.
    process->start(QCoreApplication::applicationFilePath(),
                   QStringList{QStringLiteral("--other-program"), QString::number(holdMs)} + statements);
    return process;
}

// A failing QVERIFY returns from this helper alone: the test is marked as failed, but the calling
// test function runs on to its next line. The child's error text becomes the failure message, as
// otherProgram() writes it to stderr.
void finishOtherProgram(QProcess &process)
{
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// Runs in the child process and returns its exit code. args.at(0) is the hold time and the rest
// are statements; with "1500" and one INSERT, the insert is run, "open" is printed, 1500 ms pass
// and then the commit follows. An exception from any step becomes exit code 1.
int otherProgram(const QStringList &args)
{
    try {
        // Declared inside the try block so that a failure to connect is also caught and reported
        // through stderr.
        Session session;
        session.connect(qEnvironmentVariable("KIV_OTHER_SERVER"), qEnvironmentVariable("KIV_OTHER_USER"),
                        qEnvironmentVariable("KIV_OTHER_PASSWORD"));
        session.setSchema(qEnvironmentVariable("KIV_OTHER_SCHEMA"));
        for (const QString &sql : args.mid(1))
            session.execute(sql);
        // Printed after the statements and before the wait, so a parent that reads "open" knows
        // that the changes are made but not yet committed.
        std::printf("open\n");
        // Output to a pipe is held in a buffer, and without the flush the parent would see "open"
        // only when the process ends, after the commit.
        std::fflush(stdout);
        QThread::msleep(args.at(0).toULong());
        session.commit();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls name_data() before name() to
// get its rows. Test functions share no state through members: those that need a server build
// their own TestServer and their own tables, so they can be run singly. A new test needs its slot
// declared here, with a _data slot if it is to run for several engines.
class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void login_data();
    void login();
    void unreachableServer_data();
    void unreachableServer();
    // Supplies the "engine" column that the test function fetches by that name. The one-line _data
    // slots below do the same for their tests.
    void userAndSchema_data() { kivtest::addEngineRows(); }
    void userAndSchema();
    void commitAndRollback_data() { kivtest::addEngineRows(); }
    void commitAndRollback();
    void failingStatementKeepsEarlierWork_data() { kivtest::addEngineRows(); }
    void failingStatementKeepsEarlierWork();
    void savepoints_data() { kivtest::addEngineRows(); }
    void savepoints();
    void autoCommit_data() { kivtest::addEngineRows(); }
    void autoCommit();
    void errorCodes_data();
    void errorCodes();
    void singleValueAndDictionary_data() { kivtest::addEngineRows(); }
    void singleValueAndDictionary();
    void sessionTables_data() { kivtest::addEngineRows(); }
    void sessionTables();
    void accounts_data() { kivtest::addEngineRows(); }
    void accounts();
    void badNames_data() { kivtest::addEngineRows(); }
    void badNames();
    void scriptCountsFailures_data() { kivtest::addEngineRows(); }
    void scriptCountsFailures();
    void monitor_data() { kivtest::addEngineRows(); }
    void monitor();
    void reconnect_data() { kivtest::addEngineRows(); }
    void reconnect();
    void connectionLost_data();
    void connectionLost();
    void othersCommitsSeen_data() { kivtest::addEngineRows(); }
    void othersCommitsSeen();
    void writeWaitsForOtherWriter_data() { kivtest::addEngineRows(); }
    void writeWaitsForOtherWriter();
    void dataSetOutlivesSession_data() { kivtest::addEngineRows(); }
    void dataSetOutlivesSession();
    void largeObjects_data() { kivtest::addEngineRows(); }
    void largeObjects();
    void readBody_data();
    void readBody();
    void largeValuesWithoutCustomPlans_data();
    void largeValuesWithoutCustomPlans();
    // Has no _data slot, so it runs once and names its engine itself, as serverFilesOwnerOnly()
    // does.
    void byteColumnsKeptAsTheyCome();
    void failingReadUndoesOnlyItself_data();
    void failingReadUndoesOnlyItself();
    void valuesAsTheDriverReadsThem_data();
    void valuesAsTheDriverReadsThem();
    void rowsHandedOneByOne_data() { kivtest::addEngineRows(); }
    void rowsHandedOneByOne();
    void serverFilesOwnerOnly();
};

// The "setup" column names what login() does to the account before the attempt, and "code" is the
// error that must come back. The engine is part of each row name, so the same case on two engines
// stays apart in the results.
void tst_Session::login_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<int>("code");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":good")) << e << "" << false << ErrorCode::None;
        QTest::newRow(qPrintable(e + ":wrong password")) << e << "" << true << ErrorCode::InvalidLogin;
        QTest::newRow(qPrintable(e + ":unknown user")) << e << "unknown" << false << ErrorCode::InvalidLogin;
        QTest::newRow(qPrintable(e + ":locked")) << e << "lock" << false << ErrorCode::AccountLocked;
        QTest::newRow(qPrintable(e + ":expired")) << e << "expire" << false << ErrorCode::PasswordExpired;
    }
}

void tst_Session::login()
{
    QFETCH(QString, engine);
    QFETCH(QString, setup);
    QFETCH(bool, wrongPassword);
    QFETCH(int, code);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    QString user = server.adminUser();
    // The prefix has 7 characters and at most 20 are taken from the end of the real name, so the
    // made-up name never exceeds 27 characters.
    if (setup == "unknown")
        user = "NOBODY_" + user.right(20);
    // The account is changed through the owner's connection, because the login under test must not
    // have a session yet. The change has to be committed before the block ends, or the new
    // connection would still find the account as it was.
    if (setup == "lock" || setup == "expire") {
        auto owner = server.connectOwner();
        Accounts accounts(*owner);
        setup == "lock" ? accounts.lock(user) : accounts.expirePassword(user);
        owner->commit();
    }
    Session s;
    // For a good login nothing is thrown and the code is ErrorCode::None, so one comparison serves
    // the good and the failing rows alike.
    const int got = kivtest::errorCodeOf([&] { s.connect(server.server(), user, wrongPassword ? "not it" : server.adminPassword()); });
    QCOMPARE(got, code);
    QCOMPARE(s.isConnected(), code == ErrorCode::None);
    if (code != ErrorCode::None) {
        QCOMPARE(s.lastErrorCode(), code);
        // The unknown, locked and expired rows send the real password, so this is where a message
        // that repeats its input would show.
        QVERIFY(!s.lastError().message().contains(server.adminPassword()));
    }
}

// These rows have no engine column, as the form of the server string is what is being tested: a
// folder path, a PostgreSQL URL or a scheme that is not supported.
void tst_Session::unreachableServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("code");
    // The folder is never created. A path that does not exist has to be reported as an unknown
    // server.
    QTest::newRow("missing folder") << QDir::temp().filePath("kiv_no_such_server_folder") << ErrorCode::UnknownServer;
    // Port 1 on the local machine normally has nobody listening, so the connection is refused at
    // once and no network is needed.
    QTest::newRow("no listener") << "postgresql://u:p@127.0.0.1:1/db" << ErrorCode::NoListener;
    // The .invalid top-level domain is reserved and never resolves, which makes the failed name
    // lookup repeatable.
    QTest::newRow("unknown host") << "postgresql://u:p@no-such-host.invalid:5432/db" << ErrorCode::HostUnknown;
    QTest::newRow("unknown scheme") << "oracle://host/db" << ErrorCode::UnknownServer;
}

void tst_Session::unreachableServer()
{
    QFETCH(QString, server);
    QFETCH(int, code);
    Session s;
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server, "USER1", "pw"); }), code);
    QVERIFY(!s.isConnected());
}

void tst_Session::userAndSchema()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    Session s;
    // Logs in with the name in lower case. The session must still give the name back in the form
    // that adminUser() has, not as it was typed.
    s.connect(server.server(), server.adminUser().toLower(), server.adminPassword());
    QCOMPARE(s.userName(), server.adminUser());
    QCOMPARE(s.schema(), server.schema());
    // Right after login, an engine with concurrent writers has to report a transaction as open. An
    // engine without that capability passes whatever hasPendingChanges() says.
    QVERIFY(s.hasPendingChanges() || !s.hasCapability(Session::Capability::ConcurrentWriters));
}

void tst_Session::commitAndRollback()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    // A second session, since a session sees its own uncommitted rows and so cannot tell by itself
    // whether a commit happened.
    auto other = server.connectAdmin();

    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'one')");
    s->rollback();
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 0);

    // After a rollback a transaction is open again: this insert is not visible until commit.
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (2, 'two')");
    // The count is 1 and not 2: row 1 went with the rollback, and row 2 is visible to its own
    // session before the commit.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 1);
    s->commit();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 1);

    // And after a commit as well.
    s->execute("UPDATE &schema.T_PARENT SET NAME = 'changed'");
    // Had the commit above left the session without a transaction, the UPDATE would have taken
    // effect at once and this rollback could not bring "two" back.
    s->rollback();
    QCOMPARE(other->singleValue("SELECT NAME FROM &schema.T_PARENT").toString(), QStringLiteral("two"));
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_PARENT").toString(), QStringLiteral("two"));
}

void tst_Session::failingStatementKeepsEarlierWork()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'kept')");
    // PostgreSQL by itself refuses all further statements in a transaction after an error, until
    // it is rolled back. The session therefore has to undo the failed statement alone, and two
    // failures in a row check that it can do so repeatedly.
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'duplicate')"); }), ErrorCode::UniqueViolated);
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute("SELECT * FROM &schema.NO_SUCH_TABLE"); }), ErrorCode::ObjectNotFound);
    // The session stays usable and the uncommitted insert before the errors survives.
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (2, 'after')");
    // Commits rows 1 and 2. A count of 2 from another session shows that neither failure had
    // silently rolled back the row named "kept".
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 2);
}

void tst_Session::savepoints()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'before')");
    s->savepoint("SP_ARRAY_7");
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (2, 'inside')");
    // Takes back row 2 but leaves row 1, which was inserted before the savepoint, and leaves the
    // transaction open.
    s->rollbackToSavepoint("SP_ARRAY_7");
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 1);
    s->savepoint("SP_ARRAY_8");
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (3, 'released')");
    // Releasing drops the savepoint and keeps the work done since it, so row 3 goes into the
    // commit with row 1. The other session then counts 2 rows.
    s->releaseSavepoint("SP_ARRAY_8");
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 2);
    // A savepoint name becomes part of the SQL text and cannot be bound as a value, so a name that
    // is not a plain identifier must be refused.
    QCOMPARE(kivtest::errorCodeOf([&] { s->savepoint("bad name; x"); }), ErrorCode::InvalidIdentifier);
}

void tst_Session::autoCommit()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'pending')");
    // Switching auto commit on also has to commit what is pending. Otherwise the other session
    // would count 1 or 0 rows below instead of 2.
    s->setAutoCommit(true);
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (2, 'at once')");
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 2);
    // From here on changes wait for a commit again, so row 3 stays unseen and the other session's
    // count remains 2.
    s->setAutoCommit(false);
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (3, 'waits')");
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 2);
}

void tst_Session::errorCodes_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    // The cases assume the rows that errorCodes() inserts: parent 1 and child 1, which refers to
    // it. Each statement breaks one rule only; child 9 has a free ID, for instance, so its missing
    // parent 99 is the sole reason to fail. Changing those rows can change which error comes
    // first.
    const QList<std::pair<const char *, std::pair<QString, int>>> cases = {
        {"unique", {"INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'again')", ErrorCode::UniqueViolated}},
        {"child records", {"DELETE FROM &schema.T_PARENT WHERE ID = 1", ErrorCode::ChildRecordFound}},
        {"parent missing", {"INSERT INTO &schema.T_CHILD (ID, PARENT_ID) VALUES (9, 99)", ErrorCode::ParentKeyNotFound}},
        {"missing value", {"INSERT INTO &schema.T_PARENT (ID) VALUES (5)", ErrorCode::CannotInsertNull}},
        {"no table", {"SELECT * FROM &schema.T_NOTHING", ErrorCode::ObjectNotFound}},
        {"no column", {"SELECT NO_COLUMN FROM &schema.T_PARENT", ErrorCode::InvalidIdentifier}},
        {"broken sql", {"SELEC * FROM &schema.T_PARENT", ErrorCode::InvalidSql}},
        {"unknown macro", {"SELECT * FROM &other.T_PARENT", ErrorCode::InvalidIdentifier}},
        {"unbound value", {"SELECT * FROM &schema.T_PARENT WHERE ID = :ID", ErrorCode::NotAllBound}},
    };
    // Crosses the engines with the cases: with two engines, nine cases give 18 rows. Both engines
    // must therefore report the same code for the same mistake.
    for (const QString &e : kivtest::engines())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(e + ':' + c.first)) << e << c.second.first << c.second.second;
}

void tst_Session::errorCodes()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(int, code);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'one')");
    s->execute("INSERT INTO &schema.T_CHILD (ID, PARENT_ID) VALUES (1, 1)");
    // Kept outside the try block so that the error can be compared after it. A QCOMPARE inside the
    // handler would not run at all when nothing is thrown.
    Error caught;
    try {
        s->execute(sql);
    } catch (const Error &e) {
        caught = e;
    }
    QCOMPARE(caught.code(), code);
    // The session must remember the same code that it threw, also for an unknown macro or an
    // unbound value, which are mistakes in the use of the session and not in the data.
    QCOMPARE(s->lastErrorCode(), code);
    // Someone who has only the message text can still find the code in it, and where() must tell
    // which place the error came from.
    QVERIFY(caught.message().contains(caught.oracleCode()));
    QVERIFY(!caught.where().isEmpty());
    // The session goes on, with its uncommitted rows.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_CHILD").toInt(), 1);
}

void tst_Session::singleValueAndDictionary()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE VIEW &schema.V_PARENT AS SELECT ID, NAME FROM T_PARENT",
                          "CREATE SEQUENCE &schema.S_PARENT START WITH 10"});
    auto s = server.connectAdmin();
    QVERIFY(s->objectExists("T_PARENT"));
    // Both the object name and the schema name are given in lower case here, so the lookup must
    // not depend on case.
    QVERIFY(s->objectExists("v_parent", server.schema().toLower()));
    QVERIFY(s->objectExists("S_PARENT"));
    QVERIFY(!s->objectExists("T_NOTHING"));
    QVERIFY(!s->objectExists("T_PARENT", "NO_SUCH_SCHEMA"));
    // A malformed name gives a plain false. An exception here would end the test, unlike
    // savepoint() and setSchema(), which are expected to throw for bad names.
    QVERIFY(!s->objectExists("T_PARENT; DROP"));
    QVERIFY(s->schemaExists(server.schema()));
    // The first call gives the start value itself, 10, and not the one after it; the second call
    // then gives 11.
    QCOMPARE(s->nextSequenceValue("S_PARENT"), qint64(10));
    QCOMPARE(s->nextSequenceValue("S_PARENT"), qint64(11));
    // The second key is "name" while the statement says :NAME, so parameter names are matched
    // without regard to case.
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (:ID, :NAME)", {{"ID", 7}, {"name", "seven"}});
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_PARENT WHERE ID = :ID", {{"ID", 7}}).toString(), QStringLiteral("seven"));
    // A query without a row raises NoDataFound. That keeps it apart from a row whose value is
    // NULL, for which readBody() expects a null QVariant.
    QCOMPARE(kivtest::errorCodeOf([&] { s->singleValue("SELECT NAME FROM &schema.T_PARENT WHERE ID = 8"); }), ErrorCode::NoDataFound);
}

void tst_Session::sessionTables()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    {
        // A per-session table is described by a row with its name and column list. The row is
        // committed and the owner's connection closed before a and b log in, so both find the
        // description.
        auto owner = server.connectOwner();
        owner->setSchema(server.schema());
        owner->execute("INSERT INTO &schema.KIV_SESSION_TABLES (NAME, COLUMNS) VALUES ('X$SELECTED', 'ID INTEGER NOT NULL')");
        owner->commit();
    }
    auto a = server.connectAdmin();
    auto b = server.connectAdmin();
    a->execute("INSERT INTO &schema.X$SELECTED (ID) VALUES (1)");
    // The commit matters twice: a must still have its row afterwards, and b must not see it
    // although it is committed. The separation is by session and not by transaction.
    a->commit();
    // Each session has its own rows.
    QCOMPARE(a->singleValue("SELECT COUNT(*) FROM &schema.X$SELECTED").toInt(), 1);
    // Leaves out the schema prefix, so the table must also be found by its bare name.
    QCOMPARE(b->singleValue("SELECT COUNT(*) FROM X$SELECTED").toInt(), 0);
}

void tst_Session::accounts()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    auto admin = server.connectAdmin();
    Accounts accounts(*admin);
    // The leading letter makes the name differ from the admin's, and the cut keeps it to 30
    // characters.
    const QString user = ("U" + server.adminUser()).left(30);
    QVERIFY(!accounts.userExists(user));
    accounts.createUser(user, "first pw", server.schema());
    accounts.createRole("DORVALEX_REPORT");
    accounts.grantRole(user, "DORVALEX_REPORT", true);
    // Account changes belong to the admin's transaction. The new user logs in over another
    // connection, so each change in this test is committed before the login that depends on it.
    admin->commit();
    QVERIFY(accounts.userExists(user));
    QVERIFY(accounts.hasRole(user, "DORVALEX_REPORT"));
    QCOMPARE(kivtest::errorCodeOf([&] { accounts.createUser(user, "again"); }), ErrorCode::UserExists);

    Session s;
    s.connect(server.server(), user, "first pw");
    QCOMPARE(s.userName(), user);
    // The same Session object is used for all the logins of this test, so it is disconnected
    // before each new attempt.
    s.disconnect();

    accounts.setPassword(user, "second pw");
    admin->commit();
    // The old password stops working once the new one is committed. The refused attempt must also
    // leave the Session fit for the connect on the next line.
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), user, "first pw"); }), ErrorCode::InvalidLogin);
    s.connect(server.server(), user, "second pw");
    s.disconnect();

    accounts.expirePassword(user);
    admin->commit();
    QVERIFY(accounts.isPasswordExpired(user));
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), user, "second pw"); }), ErrorCode::PasswordExpired);
    // A static call with the old and the new password, since a user with an expired password
    // cannot open a session to change it in. The admin sees the result without any commit here, so
    // the call commits its own work.
    Accounts::changeExpiredPassword(server.server(), user, "second pw", "third pw");
    QVERIFY(!accounts.isPasswordExpired(user));
    s.connect(server.server(), user, "third pw");
    s.disconnect();

    accounts.lock(user);
    admin->commit();
    QVERIFY(accounts.isLocked(user));
    QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), user, "third pw"); }), ErrorCode::AccountLocked);
    // Unlocking must not touch the password: "third pw" is valid again right after the commit.
    accounts.unlock(user);
    admin->commit();
    s.connect(server.server(), user, "third pw");
    QVERIFY(s.isConnected());
}

void tst_Session::badNames()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    auto admin = server.connectAdmin();
    Accounts accounts(*admin);
    // User and schema names end up as identifiers in SQL text, where binding is not possible, so a
    // quote or semicolon has to be refused. The next line shows that a leading digit is refused as
    // well.
    QCOMPARE(kivtest::errorCodeOf([&] { accounts.createUser("X\"; DROP ROLE Y; --", "pw"); }), ErrorCode::InvalidIdentifier);
    QCOMPARE(kivtest::errorCodeOf([&] { accounts.createUser("1ABC", "pw"); }), ErrorCode::InvalidIdentifier);
    QCOMPARE(kivtest::errorCodeOf([&] { admin->setSchema("KIV; DROP"); }), ErrorCode::InvalidIdentifier);
    // A password is data: quotes in it change nothing.
    const QString user = ("Q" + server.adminUser()).left(30);
    accounts.createUser(user, "it's \"quoted\"; --", server.schema());
    admin->commit();
    Session s;
    // The login succeeds only if creating the user and logging in both take the quotes, semicolon
    // and dashes literally. Wrong quoting in one of the two would store or send another password.
    s.connect(server.server(), user, "it's \"quoted\"; --");
    QVERIFY(s.isConnected());
}

void tst_Session::scriptCountsFailures()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_S (ID INTEGER PRIMARY KEY)"});
    auto s = server.connectAdmin();
    Script script(s.get());
    // Statements are numbered from 0: the UPDATE is 0, the first INSERT 1, the duplicate 2, the
    // missing table 3 and the last INSERT 4. The remark after the semicolon must not count as a
    // statement, or the later numbers would shift.
    script.setSql("UPDATE &schema.T_S SET ID = 0 WHERE ID < 0;\n"
                  "INSERT INTO &schema.T_S VALUES (1);\n"
                  "INSERT INTO &schema.T_S VALUES (1); -- fails\n"
                  "INSERT INTO &schema.T_NONE VALUES (2);\n"
                  "INSERT INTO &schema.T_S VALUES (3);");
    QList<int> failed;
    // Returning Continue makes the script go on after a failure. Without a handler the first error
    // is thrown, as the second script below shows.
    script.setOnError([&](const Script::StatementError &e) {
        failed << e.index;
        return Script::ErrorAction::Continue;
    });
    // The result is the number of failed statements, while executedCount() counts those that
    // succeeded: 0, 1 and 4, which makes 3. The UPDATE counts although it matches no row, and the
    // table ends with the values 1 and 3.
    QCOMPARE(script.execute(), 2);
    QCOMPARE(failed, (QList<int>{2, 3}));
    QCOMPARE(script.errors().at(0).error.code(), ErrorCode::UniqueViolated);
    QCOMPARE(script.errors().at(1).error.code(), ErrorCode::ObjectNotFound);
    QCOMPARE(script.executedCount(), 3);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_S").toInt(), 2);

    Script failing(s.get());
    failing.setSql("INSERT INTO &schema.T_S VALUES (4); INSERT INTO &schema.T_S VALUES (4); INSERT INTO &schema.T_S VALUES (5)");
    // The first statement inserts 4, the second repeats it and fails, and the third is never
    // reached, so executedCount() is 1.
    QCOMPARE(kivtest::errorCodeOf([&] { failing.execute(); }), ErrorCode::UniqueViolated);
    QCOMPARE(failing.executedCount(), 1);
}

void tst_Session::monitor()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    QList<MonitorEvent> events;
    SqlMonitor &monitor = SqlMonitor::instance();
    // The monitor is one object for the whole process, so the id is kept to take this listener off
    // again. It writes into a local list by reference and must not be called once that list is
    // gone.
    const int id = monitor.addListener([&](const MonitorEvent &e) { events << e; });
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (:ID, :NAME)", {{"ID", 1}, {"NAME", "n"}});
    QVERIFY(events.isEmpty()); // off until switched on
    monitor.setActive(true);
    // The value is bound to a parameter called PASSWORD. It must appear in no event, while an
    // ordinary parameter such as ID=1 is shown.
    s->execute("UPDATE &schema.T_PARENT SET NAME = :PASSWORD WHERE ID = :ID", {{"ID", 1}, {"PASSWORD", "secret"}});
    // Creating an account runs statements that carry a password, so neither the text nor the
    // parameters of their events may contain it.
    Accounts(*s).createUser(("M" + server.adminUser()).left(30), "hidden pw", server.schema());
    Query q(s.get());
    q.setName("qMonitored");
    q.setSql("SELECT * FROM &schema.T_PARENT WHERE ID = :ID");
    q.setParamValue("ID", 1);
    q.open();
    // Switched off before the events are examined, so that the list no longer grows while
    // iterators and indexes into it are in use.
    monitor.setActive(false);
    // The data set that ran a statement comes with its event, so a monitor can copy it.
    const auto fromQuery = std::find_if(events.begin(), events.end(), [&](const MonitorEvent &e) { return e.dataSet == &q; });
    QVERIFY(fromQuery != events.end());
    QCOMPARE(fromQuery->senderName, QStringLiteral("qMonitored"));
    QVERIFY(fromQuery->text.contains("T_PARENT"));
    monitor.removeListener(id);
    // Checked before the list is read by index, since a short list would otherwise be read past
    // its end.
    QVERIFY(events.size() >= 3);
    // The first statement gives two events: one before it runs, with -1 because there is no time
    // yet, and one after it with the measured time. The order in the list is the order in which
    // they were raised.
    QCOMPARE(events[0].elapsedMicroseconds, qint64(-1));
    QVERIFY(events[0].text.contains("UPDATE"));
    QVERIFY(events[1].elapsedMicroseconds >= 0);
    QVERIFY(events[1].params.contains("ID=1"));
    for (const MonitorEvent &e : events) {
        QVERIFY(!e.params.contains("secret"));
        QVERIFY(!e.text.contains("hidden pw"));
        QVERIFY(!e.params.contains("hidden pw"));
    }
}

void tst_Session::reconnect()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->disconnect();
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute("SELECT 1"); }), ErrorCode::NotLoggedOn);
    s->connect(server.server(), server.adminUser(), server.adminPassword());
    // setSchema() is not called again after the reconnect, so the login itself must have made
    // &schema usable.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 0);
}

void tst_Session::connectionLost_data()
{
    // Only a server engine can lose its connection.
    kivtest::addEngineColumn();
    kivtest::addEngineRow("postgres");
}

void tst_Session::connectionLost()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'committed')");
    s->commit();
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (2, 'pending')");
    auto owner = server.connectOwner();
    // Ends the server processes of the admin's login, whose name is in lower case on the server.
    // The owner does this under another login and so keeps its own connection. COUNT folds the
    // calls into one row, which is what singleValue() reads.
    owner->singleValue("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = :U",
                       {{"U", server.adminUser().toLower()}});
    // The loss shows at the next statement. The session then has to count as disconnected, not
    // just undo the statement as it does for ordinary errors.
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (3, 'lost')"); }), ErrorCode::ConnectionLost);
    QVERIFY(!s->isConnected());
    // A commit that returned quietly would tell the caller that row 2 was stored, although the
    // server dropped it along with the connection.
    QCOMPARE(kivtest::errorCodeOf([&] { s->commit(); }), ErrorCode::NotLoggedOn);
    s->connect(server.server(), server.adminUser(), server.adminPassword());
    // Row 1 is the only one left, as rows 2 and 3 were never committed.
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_PARENT").toString(), QStringLiteral("committed"));
}

// Rows 1 to count of T_PARENT, named "mine", committed by the session.
static void insertOwnParents(db::Session &s, int count)
{
    for (int id = 1; id <= count; ++id)
        s.execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (:ID, 'mine')", {{"ID", id}});
    // Leaves the session without a change of its own, which is the state that othersCommitsSeen()
    // starts from.
    s.commit();
}

// A session with no change of its own open reads what other programs committed, even while
// one of its lists is still open at its first rows (as a grid leaves it), and its next write
// begins at once.
void tst_Session::othersCommitsSeen()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    insertOwnParents(*s, 500);
    Query list(s.get());
    list.setSql("SELECT ID, NAME FROM &schema.T_PARENT ORDER BY ID");
    list.open();
    // Looks at the first row and moves no further, so most of the 500 rows are unread when the
    // other program writes.
    QCOMPARE(list.value("ID").toInt(), 1);

    auto other = startOtherProgram(server, 0, {"INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1000, 'theirs')",
                                               "UPDATE &schema.T_PARENT SET NAME = 'changed' WHERE ID = 2"});
    // Waiting here makes sure that the other program has committed before the refreshed query
    // opens. Without it the result would depend on timing.
    finishOtherProgram(*other);

    Query refreshed(s.get());
    refreshed.setSql("SELECT ID, NAME FROM &schema.T_PARENT ORDER BY ID");
    refreshed.open();
    // The 500 own rows and the row with ID 1000 make 501. Seeing only 500 would mean that the open
    // list still held the session to an older state of the data.
    QCOMPARE(refreshed.recordCount(), 501);
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_PARENT WHERE ID = 2").toString(), QStringLiteral("changed"));
    // SQLite in WAL mode refuses a write from a transaction that began reading before someone
    // else's commit. The UPDATE works only if the session is not still inside such a read, even
    // with the first list open.
    s->execute("UPDATE &schema.T_PARENT SET NAME = 'mine again' WHERE ID = 1000");
    s->commit();
    // The list opened before reads on, as it was when it opened.
    QCOMPARE(list.recordCount(), 500);
    // Record numbers start at 1, so this is the row with ID 2. The other program renamed it, but
    // the list must show "mine" as when it was opened.
    list.setRecNo(2);
    QCOMPARE(list.value("NAME").toString(), QStringLiteral("mine"));
    auto check = server.connectAdmin();
    QCOMPARE(check->singleValue("SELECT NAME FROM &schema.T_PARENT WHERE ID = 1000").toString(), QStringLiteral("mine again"));
}

// A write while another program's change is open waits for it to end, within the engine's
// bounded wait, rather than failing at once.
void tst_Session::writeWaitsForOtherWriter()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    insertOwnParents(*s, 500);
    Query list(s.get());
    list.setSql("SELECT ID, NAME FROM &schema.T_PARENT ORDER BY ID");
    list.open();

    auto other = startOtherProgram(server, 1500, {"INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1000, 'theirs')"});
    // Blocks until the child has run its INSERT, so the write below really does meet an open
    // change. The 1500 ms that the child then waits have to outlast the steps up to that write.
    QVERIFY(other->waitForReadyRead(30000));
    QCOMPARE(other->readLine().trimmed(), QByteArray("open"));
    // SQLite allows one writer at a time, so there this call has to wait for the child's commit.
    // PostgreSQL lets both go on, as they insert different keys.
    s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1001, 'mine')");
    s->commit();
    finishOtherProgram(*other);
    auto check = server.connectAdmin();
    // Rows 1000 and 1001 must both be there: neither writer may fail or lose its row.
    QCOMPARE(check->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT WHERE ID >= 1000").toInt(), 2);
}

void tst_Session::dataSetOutlivesSession()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    Query q(s.get());
    q.setSql("SELECT * FROM &schema.T_PARENT");
    q.open();
    // Destroys the session before its data set, the reverse of the usual order. The query must be
    // told, so that session() becomes null and does not point at freed memory.
    s.reset();
    QVERIFY(!q.isActive());
    QVERIFY(!q.session());
    // Opening without a session gives the same code as executing on a disconnected one.
    QCOMPARE(kivtest::errorCodeOf([&] { q.open(); }), ErrorCode::NotLoggedOn);
}

void tst_Session::largeObjects()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_BODY (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), CREATED TIMESTAMP,"
                          " AMOUNT NUMERIC(12,2), FLAG INTEGER, DATA BLOB)"});
    auto s = server.connectAdmin();
    // Every byte value, quotes and backslashes included, over a few megabytes.
    QByteArray body(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Since 31 is odd, 256 consecutive steps pass through all 256 byte values, and i >> 8 shifts
    // the pattern by one from block to block. Index 0 gives 0, index 1 gives 31 and index 256
    // gives 7936 + 1, whose low byte is 1. A block that is lost or swapped therefore shows in the
    // comparison.
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i * 31 + (i >> 8));
    const QDateTime created(QDate(2024, 2, 29), QTime(13, 14, 15));
    // 12.5 has an exact binary form, so it can later be compared for equality. The invalid
    // QVariant for FLAG stands for NULL.
    const QVariantMap values{{"ID", 1}, {"NAME", "O'Brien \\x"}, {"CREATED", created}, {"AMOUNT", 12.5},
                             {"FLAG", QVariant()}, {"DATA", body}};
    const QString insert = "INSERT INTO &schema.T_BODY (ID, NAME, CREATED, AMOUNT, FLAG, DATA)"
                           " VALUES (:ID, :NAME, :CREATED, :AMOUNT, :FLAG, :DATA)";
    // execute() returns the number of rows affected. The updates below check it for two rows and
    // for none, to show that the count also holds when a large body is bound.
    QCOMPARE(s->execute(insert, values), 1);
    QVariantMap second = values;
    second["ID"] = 2;
    second["DATA"] = QByteArray("short");
    QCOMPARE(s->execute(insert, second), 1);
    QCOMPARE(s->execute("UPDATE &schema.T_BODY SET DATA = :DATA WHERE ID IN (1, 2)", {{"DATA", body}}), 2);
    QCOMPARE(s->execute("UPDATE &schema.T_BODY SET DATA = :DATA WHERE ID = 3", {{"DATA", body}}), 0);

    // A failing statement with a body undoes only itself.
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute(insert, values); }), ErrorCode::UniqueViolated);
    // Comes after the failed insert, so the other session finds rows 1 and 2 only if that failure
    // left them alone.
    s->commit();

    auto other = server.connectAdmin();
    Query q(other.get());
    q.setSql("SELECT * FROM &schema.T_BODY ORDER BY ID");
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldByName("DATA")->asBytes(), body);
    QCOMPARE(q.fieldByName("NAME")->asString(), QStringLiteral("O'Brien \\x"));
    QCOMPARE(q.fieldByName("CREATED")->asDateTime(), created);
    QCOMPARE(q.fieldByName("AMOUNT")->asFloat(), 12.5);
    QVERIFY(q.fieldByName("FLAG")->isNull());
    q.next();
    // Row 2 was inserted with the short value and got the large body from the UPDATE, so this
    // confirms that one bound value reached both rows.
    QCOMPARE(q.fieldByName("DATA")->asBytes(), body);
}

void tst_Session::readBody_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QVariant>("body");
    QByteArray everyByte;
    // Runs through the 256 values twice, so the step from 255 back to 0 is covered too.
    for (int i = 0; i < 512; ++i)
        everyByte += char(i);
    QByteArray large(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":every byte value")) << engine << QVariant(everyByte);
        QTest::newRow(qPrintable(engine + ":empty")) << engine << QVariant(QByteArray(""));
        // An invalid QVariant is bound as NULL and has to come back as null, not as a body without
        // bytes.
        QTest::newRow(qPrintable(engine + ":null")) << engine << QVariant();
        QTest::newRow(qPrintable(engine + ":3 MB")) << engine << QVariant(large);
    }
}

// A body comes back byte for byte (NULL as NULL) through the single-value helper, a query
// data set, together with the row's other columns.
void tst_Session::readBody()
{
    QFETCH(QString, engine);
    QFETCH(QVariant, body);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_FILE (ID INTEGER PRIMARY KEY, BIG BIGINT, NAME VARCHAR(20), DATA BLOB)"});
    auto s = server.connectAdmin();
    // The BIG value does not fit in 32 bits, and the name mixes Cyrillic letters with a quote and
    // a backslash. Reading them next to the body shows that the other columns do not suffer from
    // how the body is fetched.
    QCOMPARE(s->execute("INSERT INTO &schema.T_FILE (ID, BIG, NAME, DATA) VALUES (2, -5000000000, :NAME, :DATA)",
                        {{"NAME", "Ёлка 'x\\"}, {"DATA", body}}), 1);

    const QVariant single = s->singleValue("SELECT DATA FROM &schema.T_FILE WHERE ID = :ID", {{"ID", 2}});
    // Compared separately because toByteArray() gives an empty array for a null value, so the
    // bytes alone could not tell NULL from an empty body.
    QCOMPARE(single.isNull(), body.isNull());
    QCOMPARE(single.toByteArray(), body.toByteArray());

    Query q(s.get());
    q.setSql("SELECT ID, BIG, NAME, DATA FROM &schema.T_FILE WHERE ID = :ID");
    q.paramByName("ID").setValue(2);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName("ID")->asInteger(), 2);
    QCOMPARE(q.fieldByName("BIG")->value(), QVariant(qlonglong(-5000000000)));
    QCOMPARE(q.fieldByName("NAME")->asString(), QStringLiteral("Ёлка 'x\\"));
    QCOMPARE(q.fieldByName("NAME")->dataType(), FieldType::String);
    // The size is the declared length of the column, 20, and not the 8 characters of this value.
    QCOMPARE(q.fieldByName("NAME")->size(), 20);
    QCOMPARE(q.fieldByName("DATA")->dataType(), FieldType::Blob);
    QCOMPARE(q.fieldByName("DATA")->isNull(), body.isNull());
    QCOMPARE(q.fieldByName("DATA")->asBytes(), body.toByteArray());
    q.next();
    QVERIFY(q.isEof());
}

void tst_Session::largeValuesWithoutCustomPlans_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::newRow("in a transaction") << false;
    QTest::newRow("auto commit") << true;
}

// The server keeps no copy of a body in a plan made for it: a statement with a large byte
// array runs with the plan for any values, and the session's plans are as before after
// it, whether it succeeded or failed; small values keep plans made for them.
void tst_Session::largeValuesWithoutCustomPlans()
{
    QFETCH(bool, autoCommit);
    kivtest::TestServer server(QStringLiteral("postgres"));
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_FILE (ID INTEGER PRIMARY KEY, DATA BLOB)"});
    auto s = server.connectAdmin();
    s->setAutoCommit(autoCommit);
    const QByteArray body(2 * 1024 * 1024, 'b');
    const QString insert = "INSERT INTO &schema.T_FILE (ID, DATA) VALUES (:ID, :DATA)";
    // The view pg_prepared_statements lists the statements prepared on the connection that asks,
    // so the question must go through s. The answer has the form generic/custom and adds up over
    // all runs of the INSERT.
    const auto plans = [&] {
        return s->singleValue("SELECT generic_plans || '/' || custom_plans FROM pg_prepared_statements"
                              " WHERE statement LIKE 'INSERT INTO %T_FILE%'").toString();
    };
    const auto mode = [&] { return s->singleValue("SELECT current_setting('plan_cache_mode')").toString(); };
    const QString before = mode();

    s->execute(insert, {{"ID", 1}, {"DATA", body}});
    s->execute(insert, {{"ID", 2}, {"DATA", body}});
    // Both runs used one prepared statement, each with the general plan, so the count is 2 generic
    // and 0 custom.
    QCOMPARE(plans(), QStringLiteral("2/0"));
    QCOMPARE(mode(), before);
    QCOMPARE(kivtest::errorCodeOf([&] { s->execute(insert, {{"ID", 1}, {"DATA", body}}); }), ErrorCode::UniqueViolated);
    // The setting must also be put back after a failure. If it were left changed, the small value
    // below would get a general plan and the count would be 4/0.
    QCOMPARE(mode(), before);
    s->execute(insert, {{"ID", 3}, {"DATA", QByteArray("small")}});
    QCOMPARE(plans(), QStringLiteral("3/1")); // the failed run had a plan too
    // Also called in the auto commit row, where nothing is pending, so a commit without open work
    // must be accepted.
    s->commit();

    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_FILE").toInt(), 3);
    QCOMPARE(other->singleValue("SELECT DATA FROM &schema.T_FILE WHERE ID = 2").toByteArray(), body);
}

// The schema's byte columns keep their values uncompressed, as the embedded engine keeps
// them; other columns keep the server's default.
void tst_Session::byteColumnsKeptAsTheyCome()
{
    kivtest::TestServer server(QStringLiteral("postgres"));
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_FILE (ID INTEGER PRIMARY KEY, NAME VARCHAR(4000), DATA BLOB)",
                          "CREATE TABLE &schema.T_CACHE (ID INTEGER PRIMARY KEY, DATA BLOB)"});
    auto owner = server.connectOwner();
    // Reads the storage letter from the server's catalog: "x" allows compression and storage
    // outside the row, "e" storage outside the row without compression. The names are put in lower
    // case because that is how PostgreSQL keeps unquoted names.
    const auto storage = [&](const char *table, const char *column) {
        return owner->singleValue("SELECT a.attstorage FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " WHERE n.nspname = lower(:S) AND c.relname = lower(:T) AND a.attname = lower(:C)",
                                  {{"S", server.schema()}, {"T", table}, {"C", column}}).toString();
    };
    QCOMPARE(storage("T_FILE", "DATA"), QStringLiteral("x"));
    // The second pass runs over columns that are already changed and must neither fail nor alter
    // the result, so the step can be repeated on an existing schema. NAME keeps its "x", which
    // shows that text columns are left alone.
    for (int run = 0; run < 2; ++run) {
        ServerAdmin::applyColumnStorage(*owner, server.schema());
        owner->commit();
        QCOMPARE(storage("T_FILE", "DATA"), QStringLiteral("e"));
        QCOMPARE(storage("T_CACHE", "DATA"), QStringLiteral("e"));
        QCOMPARE(storage("T_FILE", "NAME"), QStringLiteral("x"));
    }
}

void tst_Session::failingReadUndoesOnlyItself_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<int>("code");
    for (const QString &engine : kivtest::engines())
        QTest::newRow(qPrintable(engine + ":unknown column"))
            << engine << "SELECT NOSUCH, DATA FROM &schema.T_FILE WHERE ID = :ID" << QVariant(1)
            << ErrorCode::InvalidIdentifier;
    // The server finds these only while running the statement, after describing it.
    QTest::newRow("postgres:division by zero") << "postgres" << "SELECT DATA, 1 / (ID - ID) FROM &schema.T_FILE WHERE ID = :ID"
                                               << QVariant(1) << ErrorCode::InvalidNumber;
    // SQLite would compare the text with the number and simply find no row, so this error too
    // belongs to the server engine.
    QTest::newRow("postgres:bad parameter") << "postgres" << "SELECT DATA FROM &schema.T_FILE WHERE ID = :ID"
                                            << QVariant("one") << ErrorCode::InvalidNumber;
}

void tst_Session::failingReadUndoesOnlyItself()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QVariant, id);
    QFETCH(int, code);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server, {"CREATE TABLE &schema.T_FILE (ID INTEGER PRIMARY KEY, DATA BLOB)"});
    auto s = server.connectAdmin();
    // Left uncommitted on purpose: it has to survive two failed reads in the same transaction. It
    // also gives the division by zero a row to be computed on.
    s->execute("INSERT INTO &schema.T_FILE (ID, DATA) VALUES (1, :DATA)", {{"DATA", QByteArray("first")}});

    // The same failing statement goes through both ways of reading, singleValue() and a Query, and
    // both must give the same code.
    QCOMPARE(kivtest::errorCodeOf([&] { s->singleValue(sql, {{"ID", id}}); }), code);
    Query q(s.get());
    q.setSql(sql);
    q.paramByName("ID").setValue(id);
    QCOMPARE(kivtest::errorCodeOf([&] { q.open(); }), code);

    // The uncommitted row before the failures is still there, and the session goes on.
    s->execute("INSERT INTO &schema.T_FILE (ID, DATA) VALUES (2, :DATA)", {{"DATA", QByteArray("second")}});
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT DATA FROM &schema.T_FILE WHERE ID = 1").toByteArray(), QByteArray("first"));
    QCOMPARE(other->singleValue("SELECT DATA FROM &schema.T_FILE WHERE ID = 2").toByteArray(), QByteArray("second"));
}

void tst_Session::valuesAsTheDriverReadsThem_data()
{
    QTest::addColumn<QString>("expression");
    // Negative limits stand in parentheses because a cast binds tighter than the minus sign:
    // -32768::int2 would first cast 32768, which is out of range. The integer entries cover the
    // limits of their types, where a wrong width would show.
    const char *expressions[] = {
        "'\\x00ff7f80'::bytea", "''::bytea", "NULL::bytea", "'text ünï'::text", "''::text", "NULL::text",
        "'ab'::varchar(20)", "'ab'::char(5)", "'name'::name", "(-32768)::int2", "(-2147483648)::int4",
        "2147483647::int4", "NULL::int4", "(-9223372036854775808)::int8", "9223372036854775807::int8", "0::int8",
        "NULL::int8",
        // Types read by the driver as before.
        "12.50::numeric(12,2)", "true", "DATE '2024-02-29'", "1.5::float8",
    };
    // The expression serves as its own row name. One of them has letters outside ASCII, hence the
    // conversion from UTF-8.
    for (const char *e : expressions)
        QTest::newRow(e) << QString::fromUtf8(e);
}

// Every value the session reads on the server engine is the value, of the same type, that
// the driver's own query gives.
void tst_Session::valuesAsTheDriverReadsThem()
{
    QFETCH(QString, expression);
    kivtest::TestServer server(QStringLiteral("postgres"));
    KIV_REQUIRE_SERVER(server);
    // The driver's own connection to the test's database, as the login in KIV_TEST_PG.
    const QUrl login(qEnvironmentVariable("KIV_TEST_PG"));
    const QUrl url(server.server());
    const QString name = QStringLiteral("tst_session_driver_%1").arg(QCoreApplication::applicationPid());
    // Removes the named connection on leaving the function, also when a check returns early. Qt
    // wants no QSqlDatabase or QSqlQuery to use a connection when it is removed, so those two live
    // in the inner block and are gone before this destructor runs.
    struct Remove { QString name; ~Remove() { QSqlDatabase::removeDatabase(name); } } remove{name};
    QVariant expected;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        raw.setHostName(url.host());
        raw.setPort(url.port(5432));
        // The path of a URL starts with a slash, which is dropped: "/db" becomes "db".
        raw.setDatabaseName(url.path().mid(1));
        raw.setUserName(login.userName());
        raw.setPassword(login.password());
        QVERIFY2(raw.open(), qPrintable(raw.lastError().text()));
        QSqlQuery driver(raw);
        // next() has to follow exec(), since a query stands before its first row until then and
        // has no value to read.
        QVERIFY2(driver.exec("SELECT " + expression + " AS V") && driver.next(), qPrintable(driver.lastError().text()));
        expected = driver.value(0);
    }
    auto s = server.connectAdmin();
    const QVariant actual = s->singleValue("SELECT " + expression + " AS V");
    // Compared on its own because QVariant treats numbers of different types as equal, so a 32-bit
    // and a 64-bit integer with the same value would pass the last check.
    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual.isNull(), expected.isNull());
    QCOMPARE(actual, expected);
}

int main(int argc, char *argv[])
{
    // Must exist before the arguments are read and before database drivers are loaded, and both
    // ways through main() need it.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Tested before Qt Test sees the arguments, as it would reject the unknown option. mid(2)
    // drops the program name and the flag, so the hold time becomes the first argument of
    // otherProgram().
    if (args.size() >= 3 && args.at(1) == QLatin1String("--other-program"))
        return otherProgram(args.mid(2));
    tst_Session test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_session.moc"

// A result read row by row: every row in order, by column position; a reader that throws
// stops nothing but itself: its error comes out once the statement has ended, and the
// session and its open transaction go on.
void tst_Session::rowsHandedOneByOne()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto s = server.connectAdmin();
    // Not committed until the end, so the count of 500 there proves that neither the throwing
    // reader nor the failing statement rolled the transaction back.
    for (int i = 1; i <= 500; ++i)
        s->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (:ID, :NAME)", {{"ID", i}, {"NAME", QString("n%1").arg(i)}});

    QList<qint64> ids;
    QStringList names;
    s->forEachRow("SELECT ID, NAME, NULL AS NO_VALUE FROM &schema.T_PARENT WHERE ID > :FROM ORDER BY ID DESC", {{"FROM", 10}},
                  [&](const QVariantList &values) {
                      // A failed check returns from the lambda and not from the test. The row is
                      // then missing from ids, and the size check after the loop fails as well.
                      QCOMPARE(values.size(), 3);
                      QVERIFY(values[2].isNull());
                      ids << values[0].toLongLong();
                      names << values[1].toString();
                  });
    // IDs above 10 are 11 to 500, which makes 490 rows. In descending order the first is 500, the
    // second has the name "n499" and the last is 11.
    QCOMPARE(ids.size(), 490);
    QCOMPARE(ids.first(), 500);
    QCOMPARE(ids.last(), 11);
    QCOMPARE(names.at(1), QString("n499"));

    int calls = 0;
    s->forEachRow("SELECT ID FROM &schema.T_PARENT WHERE ID < 0", {}, [&](const QVariantList &) { ++calls; });
    // A result without rows is no error here, unlike with singleValue(): the reader is simply not
    // called.
    QCOMPARE(calls, 0);

    calls = 0;
    bool thrown = false;
    try {
        s->forEachRow("SELECT ID FROM &schema.T_PARENT ORDER BY ID", {}, [&](const QVariantList &values) {
            ++calls;
            if (values[0].toInt() == 3)
                throw std::runtime_error("stop at 3");
        });
    } catch (const std::runtime_error &e) {
        // The reader's own exception type must arrive unchanged, not turned into a database error.
        thrown = QByteArray(e.what()) == "stop at 3";
    }
    QVERIFY(thrown);
    // The third row throws, so at least three calls are certain. Whether further rows are still
    // handed over after that is left open.
    QVERIFY(calls >= 3);
    QCOMPARE(kivtest::errorCodeOf([&] { s->forEachRow("SELECT * FROM &schema.NO_SUCH_TABLE", {}, [](const QVariantList &) {}); }),
             ErrorCode::ObjectNotFound);

    // The uncommitted rows are still there, and the session goes on.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 500);
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_PARENT").toInt(), 500);
}

// The embedded engine's server folder holds every login's password hash and every
// schema's data: nobody but its owner reads it, journal files included.
void tst_Session::serverFilesOwnerOnly()
{
    kivtest::TestServer server("sqlite");
    KIV_REQUIRE_SERVER(server);
    createTables(server);
    auto admin = server.connectAdmin();
    // A committed write makes sure that SQLite has created the schema's journal file before the
    // folder is listed.
    admin->execute("INSERT INTO &schema.T_PARENT (ID, NAME) VALUES (1, 'a')");
    admin->commit();
    const QDir folder(server.server());
    // The read, write and execute bits for the group and for all others. Any one of them set on
    // the folder or on a file fails the test.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(!(QFileInfo(folder.path()).permissions() & others));
    const QStringList files = folder.entryList(QDir::Files);
    QVERIFY(files.contains("server.db"));
    QVERIFY(files.contains(server.schema() + ".db"));
    // SQLite deletes the -wal file when the last connection to a database closes, so admin has to
    // stay connected up to this point.
    QVERIFY(files.contains(server.schema() + ".db-wal"));
    for (const QString &file : files)
        QVERIFY2(!(QFileInfo(folder.filePath(file)).permissions() & others), qPrintable(file));
}
