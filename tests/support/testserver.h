#pragma once

// Shared support for tests that need a database: the engine rows of a _data() table and
// a throw-away server per test.
//
//   void tst_Foo::bar_data() { kivtest::addEngineRows(); }
//   void tst_Foo::bar()
//   {
//       QFETCH(QString, engine);
//       kivtest::TestServer server(engine, kivtest::TestServer::Install);
//       KIV_REQUIRE_SERVER(server);
//       auto session = server.connectAdmin();
//       ...
//   }
//
// The "postgres" row needs KIV_TEST_PG (scripts/test.sh exports it); without it, or when
// that server cannot be reached, the row fails with the reason. It never skips.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace db {
class Session;
enum class LoginKind;
}

namespace kivtest {

// The engine names of the rows: "sqlite" and "postgres".
QStringList engines();
// Adds the column "engine" (QString) and one row per engine. With a tag, rows are named
// "<engine>:<tag>" and the caller adds its own columns first.
void addEngineColumn();
void addEngineRow(const QString &engine, const QString &tag = {});
void addEngineRows();

class TestServer
{
public:
    enum Setup {
        Empty,         // only the server
        Schema,        // a schema and its administrator login, no tables
        Install,       // the schema installed to the current version
        InstallDemo    // installed and filled with demo data
    };

    TestServer(const QString &engine, Setup setup = Schema);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool isReady() const;
    QString failure() const;

    QString engine() const;
    QString server() const;        // the text a session connects to
    QString schema() const;        // unique per test server
    QString adminUser() const;
    QString adminPassword() const;

    std::unique_ptr<db::Session> connectAdmin() const;
    std::unique_ptr<db::Session> connectOwner() const;
    // An operator's login (made at the first call): what the services work under. On an
    // installed schema it is recorded in an access group that has every service.
    QString operatorUser() const;
    QString operatorPassword() const;
    std::unique_ptr<db::Session> connectOperator() const;
    // The access group of the operators connectOperator() logs in: it has every service.
    static inline const QString OperatorGroupName = QStringLiteral("Операторы тестов");
    // The load server's login (made at the first call).
    QString loadServerUser() const;
    QString loadServerPassword() const;
    // Installs (or upgrades) the schema; demo data too when asked.
    void installSchema(bool demo = false);
    // A further login on this server, dropped with it.
    void createLogin(const QString &user, const QString &password) const;
    // The same, with the rights of its kind in the schema.
    void createLogin(const QString &user, const QString &password, db::LoginKind kind) const;

private:
    void setUp(Setup setup);
    // Makes the login named prefix + this server's tag once.
    QString ensureLogin(const QString &prefix, db::LoginKind kind) const;
    void recordOperator(const QString &user) const;

    QString m_engine;
    QString m_server;
    QString m_schema;
    QString m_admin;
    QString m_password;
    QString m_failure;
    QString m_folder;
    QString m_tag;
    mutable QStringList m_logins;
    bool m_created = false;
};

// The error code a call raises (db::Error::code()), or 0 when it raises none.
int errorCodeOf(const std::function<void()> &call);

} // namespace kivtest

// Fails the test function, with the reason, when the test server is not ready.
#define KIV_REQUIRE_SERVER(server) \
    do { \
        if (!(server).isReady()) \
            QFAIL(qPrintable((server).failure())); \
    } while (false)
