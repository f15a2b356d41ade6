// The schema installer: a working server from nothing, upgrades, the first administrator,
// demo data, and the base schema's package.

#include "accounts.h"
#include "error.h"
#include "query.h"
#include "schemainstaller.h"
#include "serveradmin.h"
#include "session.h"
#include "storedproc.h"
#include "testserver.h"

#include <QtTest/QTest>

using namespace db;

class tst_Installer : public QObject
{
    Q_OBJECT

private slots:
    void fromNothing_data() { kivtest::addEngineRows(); }
    void fromNothing();
    void rerunIsHarmless_data() { kivtest::addEngineRows(); }
    void rerunIsHarmless();
    void badNames_data();
    void badNames();
    void tempSelectPack_data() { kivtest::addEngineRows(); }
    void tempSelectPack();
};

void tst_Installer::fromNothing()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    QStringList log;
    kivdb::InstallOptions options;
    options.server = server.server();
    options.schema = "demo_schema";
    options.adminUser = server.adminUser();
    options.adminPassword = "first password";
    options.demo = true;
    kivdb::SchemaInstaller::install(options, [&](const QString &line) { log << line; });
    QVERIFY(!log.join('\n').contains("first password"));

    Session s;
    s.connect(server.server(), server.adminUser(), "first password");
    QCOMPARE(s.schema(), QStringLiteral("DEMO_SCHEMA"));
    QCOMPARE(s.singleValue("SELECT DUMMY FROM &schema.DUAL").toString(), QStringLiteral("X"));
    Accounts accounts(s);
    QVERIFY(accounts.hasRole(server.adminUser(), "DORVALEX_REPORT"));
    // The administrator can make further logins.
    const QString user = ("N" + server.adminUser()).left(30);
    accounts.createUser(user, "pw", s.schema());
    accounts.grantRole(user, "DORVALEX_REPORT");
    s.commit();
    Session other;
    other.connect(server.server(), user, "pw");
    QCOMPARE(other.singleValue("SELECT COUNT(*) FROM &schema.DUAL").toInt(), 1);

    auto owner = server.connectOwner();
    QCOMPARE(kivdb::SchemaInstaller::installedVersion(*owner, "DEMO_SCHEMA"), kivdb::SchemaInstaller::currentVersion());
    QVERIFY(kivdb::SchemaInstaller::hasDemoData(*owner, "DEMO_SCHEMA"));
    QVERIFY(kivdb::SchemaInstaller::currentVersion() >= 1);
}

void tst_Installer::rerunIsHarmless()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    {
        auto s = server.connectAdmin();
        s->execute("INSERT INTO &schema.T_ORDER_LINES_REPORT (GUID_SERVICE, QUERY_NAME, ROWID_QUERY) VALUES ('g', 'q', 'r')");
        s->commit();
    }
    // A second run with another password neither fails nor changes the login or the data.
    kivdb::InstallOptions options;
    options.server = server.server();
    options.schema = server.schema();
    options.adminUser = server.adminUser();
    options.adminPassword = "another password";
    kivdb::SchemaInstaller::install(options);
    auto s = server.connectAdmin();
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT").toInt(), 1);
    auto owner = server.connectOwner();
    QVERIFY(!kivdb::SchemaInstaller::hasDemoData(*owner, server.schema()));
}

void tst_Installer::badNames_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("admin");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":schema")) << e << "KIV; DROP TABLE X" << "";
        QTest::newRow(qPrintable(e + ":admin")) << e << "" << "A\"B";
    }
}

void tst_Installer::badNames()
{
    QFETCH(QString, engine);
    QFETCH(QString, schema);
    QFETCH(QString, admin);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    kivdb::InstallOptions options;
    options.server = server.server();
    options.schema = schema;
    options.adminUser = admin;
    int code = 0;
    try {
        kivdb::SchemaInstaller::install(options);
    } catch (const Error &e) {
        code = e.code();
    }
    QCOMPARE(code, ErrorCode::InvalidIdentifier);
    auto owner = server.connectOwner();
    QVERIFY(ServerAdmin::schemas(*owner).isEmpty());
}

void tst_Installer::tempSelectPack()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    const QVariantList args{"{guid}", "qList", "AAAB12"};
    StoredProc::call(*s, "KIV.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", args);
    StoredProc::call(*s, "KIV.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", args); // marked twice, kept once
    StoredProc::call(*s, "TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", QVariantList{"{guid}", "qList", "AAAB13"});
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT").toInt(), 2);
    StoredProc::call(*s, "TEMP_SELECT_PACK.DEL_ORDER_LINES_REPORT", args);
    QCOMPARE(s->singleValue("SELECT ROWID_QUERY FROM &schema.T_ORDER_LINES_REPORT").toString(), QStringLiteral("AAAB13"));
}

QTEST_GUILESS_MAIN(tst_Installer)
#include "tst_installer.moc"
