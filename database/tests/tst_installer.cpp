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

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace db;

// Each test builds its own server for the engine in its row, either Empty, when the test performs
// the install itself, or Install, when it starts from an installed schema. Qt Test pairs every
// test slot with the _data slot of the same name and runs it once per row, so the slots share no
// state and can run in any order. Most tests call SchemaInstaller in the process; adminPassword
// and loadServerSettingsFolder start the kivdbinstall program instead, because arguments,
// environment, standard input and files are what they check. Results are then read back through
// new sessions, as the administrator, the owner or the load server's login.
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
    void adminPassword_data();
    void adminPassword();
    void noBuiltInPassword_data() { kivtest::addEngineRows(); }
    void noBuiltInPassword();
    void loadServerLogin_data() { kivtest::addEngineRows(); }
    void loadServerLogin();
    void administratorIsHostUser_data();
    void administratorIsHostUser();
    void loadServerSettingsFolder_data();
    void loadServerSettingsFolder();
};

void tst_Installer::fromNothing()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    QStringList log;
    kivdb::InstallOptions options;
    options.server = server.server();
    // Given in lower case on purpose: the session reports the schema as DEMO_SCHEMA further down,
    // while the PostgreSQL catalogue query at the end has to name it demo_schema.
    options.schema = "demo_schema";
    options.adminUser = server.adminUser();
    options.adminPassword = "first password";
    options.demo = true;
    kivdb::SchemaInstaller::install(options, [&](const QString &line) { log << line; });
    // The log is meant for people to read, so a password handed to the installer must not turn up
    // in any of its lines.
    QVERIFY(!log.join('\n').contains("first password"));

    Session s;
    s.connect(server.server(), server.adminUser(), "first password");
    QCOMPARE(s.schema(), QStringLiteral("DEMO_SCHEMA"));
    QCOMPARE(s.singleValue("SELECT DUMMY FROM &schema.DUAL").toString(), QStringLiteral("X"));
    Accounts accounts(s);
    QVERIFY(accounts.hasRole(server.adminUser(), "DORVALEX_REPORT"));
    // The administrator can make further logins.
    const QString user = ("N" + server.adminUser()).left(30);
    // The name is the administrator's with an N in front, cut to 30 characters: a 30-character
    // name would grow to 31 and lose its last one. Login and role must be committed before the
    // second session connects, since another connection does not see uncommitted changes.
    accounts.createUser(user, "pw", s.schema());
    accounts.grantRole(user, "DORVALEX_REPORT");
    s.commit();
    Session other;
    other.connect(server.server(), user, "pw");
    QCOMPARE(other.singleValue("SELECT COUNT(*) FROM &schema.DUAL").toInt(), 1);

    // The version and demo data checks need an owner session; the administrator's session above
    // does not serve for them.
    auto owner = server.connectOwner();
    QCOMPARE(kivdb::SchemaInstaller::installedVersion(*owner, "DEMO_SCHEMA"), kivdb::SchemaInstaller::currentVersion());
    QVERIFY(kivdb::SchemaInstaller::hasDemoData(*owner, "DEMO_SCHEMA"));
    QVERIFY(kivdb::SchemaInstaller::currentVersion() >= 1);
    // Software bodies are kept as they come on the server too, not compressed.
    if (engine == QLatin1String("postgres"))
        QCOMPARE(owner->singleValue("SELECT attstorage FROM pg_attribute WHERE attrelid = 'demo_schema.filebody'::regclass"
                                    " AND attname = 'body'").toString(), QStringLiteral("e"));
}

void tst_Installer::rerunIsHarmless()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    {
        // The inner block ends this session before the installer runs again, and the row is
        // committed first, so the rerun meets stored data and no open transaction of the test's.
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
    // A new session is opened after the rerun, so the count of 1 shows what is stored in the
    // database and not what an earlier session still held.
    auto s = server.connectAdmin();
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT").toInt(), 1);
    auto owner = server.connectOwner();
    // Neither the options here nor the default ask for the demo, so a rerun must not bring its
    // data in as a side effect.
    QVERIFY(!kivdb::SchemaInstaller::hasDemoData(*owner, server.schema()));
}

// Each row spoils one name and leaves the other empty. The installer replaces an empty name with
// its default, so the error can only come from the spoiled one.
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
    // An install that throws nothing leaves 0 here, and the comparison below then reports it
    // instead of letting the row pass unnoticed.
    int code = 0;
    try {
        kivdb::SchemaInstaller::install(options);
    } catch (const Error &e) {
        code = e.code();
    }
    QCOMPARE(code, ErrorCode::InvalidIdentifier);
    auto owner = server.connectOwner();
    // The bad administrator name comes with a usable schema name, so an empty list shows that a
    // failed install leaves no schema behind, even when the schema's own name was fine.
    QVERIFY(ServerAdmin::schemas(*owner).isEmpty());
}

// The table goes through these counts: the first insert gives 1 row, the repeat still 1, the
// insert with AAAB13 gives 2, and the delete of AAAB12 leaves 1. All of it is read in the session
// that wrote it, so no commit is needed.
void tst_Installer::tempSelectPack()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    const QVariantList args{"{guid}", "qList", "AAAB12"};
    StoredProc::call(*s, "KIV.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", args);
    StoredProc::call(*s, "KIV.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", args); // marked twice, kept once
    // Called without the KIV prefix: both spellings must reach the same package and the same
    // table, or the count would not be 2.
    StoredProc::call(*s, "TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT", QVariantList{"{guid}", "qList", "AAAB13"});
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT").toInt(), 2);
    StoredProc::call(*s, "TEMP_SELECT_PACK.DEL_ORDER_LINES_REPORT", args);
    // Reading the value and not a count proves that the delete matched on the third argument, as
    // the two rows differ in nothing else.
    QCOMPARE(s->singleValue("SELECT ROWID_QUERY FROM &schema.T_ORDER_LINES_REPORT").toString(), QStringLiteral("AAAB13"));
}

void tst_Installer::adminPassword_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("password"); // empty: the one the program shows
    QTest::addColumn<bool>("mustChange");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":made and shown once")) << e << QStringList{} << QString() << QString() << QString() << false;
    }
    // The made password is tried on every engine; the remaining ways of supplying one are tried on
    // SQLite alone.
    const QString e = QStringLiteral("sqlite");
    // The line break ends the typed line and is not part of the password, so the expected value
    // comes without it.
    QTest::newRow("sqlite:standard input") << e << QStringList{"--password-stdin"} << QString() << "typed in\n" << "typed in" << false;
    QTest::newRow("sqlite:setting") << e << QStringList{} << "from the setting" << QString() << "from the setting" << false;
    QTest::newRow("sqlite:demo") << e << QStringList{"--demo"} << QString() << QString() << "kiv" << true;
}

// Outside the demo the administrator has no built-in password: it is typed, given in
// the setting, or made and shown once. The demo's documented one opens the first login
// only.
void tst_Installer::adminPassword()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, input);
    QFETCH(QString, password);
    QFETCH(bool, mustChange);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are taken out of the inherited environment, otherwise a value set on the
    // developer's machine would decide the password in rows that expect another source.
    env.remove("KIV_DEMO_PASSWORD");
    env.remove("KIV_ADMIN_PASSWORD");
    if (!environment.isEmpty())
        env.insert("KIV_ADMIN_PASSWORD", environment);
    install.setProcessEnvironment(env);
    install.start(QDir(KIV_BIN_DIR).filePath("kivdbinstall"),
                  QStringList{"--server", server.server(), "--admin", server.adminUser()} + arguments);
    QVERIFY(install.waitForStarted());
    install.write(input.toUtf8());
    // Closing the channel gives the program an end of input, so a read from standard input
    // finishes even in the rows that write nothing.
    install.closeWriteChannel();
    QVERIFY(install.waitForFinished(120000));
    const QString out = QString::fromUtf8(install.readAllStandardOutput());
    QVERIFY2(install.exitCode() == 0, qPrintable(out + install.readAllStandardError()));
    // The capture stops at the first white space, so a made password has to be free of blanks for
    // the login below to use the whole of it.
    static const QRegularExpression shown(QStringLiteral("shown only now\\): (\\S+)"));
    const auto made = shown.match(out);
    // Checked both ways: a password must be shown when the row expects a made one, and none may be
    // shown when the row supplied it or the demo has its own.
    QCOMPARE(made.hasMatch(), password.isEmpty());
    if (password.isEmpty()) {
        password = made.captured(1);
        QVERIFY(password.size() >= 20);
    } else {
        // This is a case-sensitive search of the whole standard output. The demo row's password is
        // very short, so even a path or program name containing it would fail the test.
        QVERIFY(!out.contains(password));
    }
    Session s;
    if (mustChange) {
        // The right password alone must not open a session here. The change that follows names the
        // server and login itself, as there is no connected session to work through.
        QCOMPARE(kivtest::errorCodeOf([&] { s.connect(server.server(), server.adminUser(), password); }), ErrorCode::PasswordExpired);
        Accounts::changeExpiredPassword(server.server(), server.adminUser(), password, "changed");
        // Both branches meet at the connect below, which has to use the new password after a
        // forced change.
        password = "changed";
    }
    s.connect(server.server(), server.adminUser(), password);
    QVERIFY(s.isConnected());
}

void tst_Installer::noBuiltInPassword()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    kivdb::InstallOptions options;
    options.server = server.server();
    options.adminUser = server.adminUser();
    // The demo is off and neither a password nor a passwordSource is set, so the installer has
    // nowhere to get one. Any error will do; only success is wrong.
    QVERIFY(kivtest::errorCodeOf([&] { kivdb::SchemaInstaller::install(options); }) != ErrorCode::None);
    Session s;
    // A failed install must also not leave a login behind that opens with the demo's password.
    QVERIFY(kivtest::errorCodeOf([&] { s.connect(server.server(), server.adminUser(), "kiv"); }) != ErrorCode::None);
}

// The load server's own login is made once, with the password asked for then.
void tst_Installer::loadServerLogin()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    const QString loader = ("L" + server.adminUser()).left(30);
    int asked = 0;
    kivdb::InstallOptions options;
    options.server = server.server();
    options.schema = server.schema();
    options.adminUser = server.adminUser();
    options.loadServerUser = loader;
    // The counter is captured by reference, so it adds up over both installs.
    options.loadServerPasswordSource = [&] {
        ++asked;
        return QStringLiteral("loader's own");
    };
    kivdb::SchemaInstaller::install(options);
    // The second run finds the login in place and must not ask again; asking would raise the
    // counter to 2. No administrator password is given either, as that login exists from the
    // server's own setup.
    kivdb::SchemaInstaller::install(options);
    QCOMPARE(asked, 1);
    Session s;
    s.connect(server.server(), loader, "loader's own");
    QCOMPARE(s.schema(), server.schema().toUpper());
    // The count is 0 on a new schema; the point is that the load server's login can read its task
    // table at all.
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.KIVTASK").toInt(), 0);
}

void tst_Installer::administratorIsHostUser_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("demoFirst");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":without the demo, then the demo")) << e << false;
        QTest::newRow(qPrintable(e + ":with the demo")) << e << true;
    }
}

// The administrator the install names is registered as a user of the desktop host, an
// administrator, once: in an access configuration of its own outside the demo, beside the
// demo's KIVADMIN in the demo's.
void tst_Installer::administratorIsHostUser()
{
    QFETCH(QString, engine);
    QFETCH(bool, demoFirst);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    kivdb::InstallOptions options;
    options.server = server.server();
    options.schema = server.schema();
    options.adminUser = server.adminUser();
    options.adminPassword = server.adminPassword();
    options.demo = demoFirst;
    // The number of the login's registrations as an administrator, and the access
    // configuration of the first.
    const auto registered = [&](const QString &login) {
        // A session is opened for each call, so every answer reflects what the latest install
        // committed. The inner joins count a registration only if its access configuration and its
        // employee record exist too.
        auto s = server.connectAdmin();
        const QString from = QStringLiteral(" FROM &schema.V_SYSUSERS U JOIN &schema.V_ACCESS A ON A.ACCESSID = U.ACCESSID"
                                            " JOIN &schema.V_EMPLOYE E ON E.ID = U.ID WHERE U.LOGIN = :L AND U.IS_ADMIN = 1");
        return std::pair(s->singleValue("SELECT COUNT(*)" + from, {{"L", login}}).toInt(),
                         s->singleValue("SELECT MIN(U.ACCESSID)" + from, {{"L", login}}).toInt());
    };
    // The query compares LOGIN exactly, and the registration is expected in upper case, so the
    // name is converted before it is looked up.
    const QString admin = server.adminUser().toUpper();
    kivdb::SchemaInstaller::install(options);
    QCOMPARE(registered(admin).first, 1);
    kivdb::SchemaInstaller::install(options);
    // In the row without the demo, this third run adds the demo to a schema where the
    // administrator is already registered; in the other row it repeats the same install once more.
    // Either way the count must stay at 1.
    options.demo = true;
    kivdb::SchemaInstaller::install(options);
    QCOMPARE(registered(admin).first, 1);
    if (demoFirst)
        QCOMPARE(registered(admin).second, registered("KIVADMIN").second);
    auto s = server.connectAdmin();
    // Two is the total in both rows, so the order of the installs neither loses KIVADMIN nor adds
    // a second entry for the administrator.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_SYSUSERS").toInt(), 2); // and the demo's KIVADMIN
    // The host's own question: is the session's user registered, and an administrator?
    StoredProc proc(s.get());
    proc.setStoredProcName("GET_CURRCONFIG");
    proc.prepare();
    proc.execProc();
    QCOMPARE(proc.paramByName("PSYSDBA").value().toInt(), 1);
    QVERIFY(!proc.paramByName("PACCESSLIST").value().isNull());
}

void tst_Installer::loadServerSettingsFolder_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("folderExists");
    for (const QString &e : kivtest::engines())
        QTest::newRow(qPrintable(e + ":folders made")) << e << false;
    QTest::newRow("sqlite:folder there") << QStringLiteral("sqlite") << true;
}

// The load server's settings hold its database password: the folders the installer makes
// for them are its user's alone, the file too; a folder that is there stays as it was.
void tst_Installer::loadServerSettingsFolder()
{
    QFETCH(QString, engine);
    QFETCH(bool, folderExists);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    QTemporaryDir top;
    // Two levels are used because the installer may have to make the parent as well as the
    // registry folder, and both are checked for their permissions.
    const QString parent = QDir(top.path()).filePath("lib");
    const QString registry = QDir(parent).filePath("registry");
    constexpr auto Shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // On Unix the process's umask is applied to these permissions: 022 leaves 0755 as it is, while
    // 077 would turn it into 0700 and fail the comparison below.
    if (folderExists)
        QVERIFY(QDir().mkdir(parent, Shared) && QDir().mkdir(registry, Shared));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited value could send the settings elsewhere, so it is removed and the registry
    // folder set next decides the place.
    env.remove("KIV_LOADSERVER_SETTINGS");
    env.insert("KIV_REGISTRY_DIR", registry);
    env.insert("KIV_ADMIN_PASSWORD", server.adminPassword());
    env.insert("KIV_LOADSERVER_PASSWORD", "loader's own");
    QProcess install;
    install.setProcessEnvironment(env);
    install.start(QDir(KIV_BIN_DIR).filePath("kivdbinstall"),
                  QStringList{"--server", server.server(), "--schema", server.schema(), "--admin", server.adminUser(),
                              "--load-server", ("L" + server.adminUser()).left(30), "--write-settings"});
    // This also returns false when the program could not be started, so no separate check for that
    // is made.
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardOutput() + install.readAllStandardError());
    // QFile's permissions name the owner's and the user's bits alike.
    const auto modeOf = [](const QString &path) {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // Folders the installer makes are expected as 0700, and folders that were there keep their
    // 0755.
    const auto folderMode = folderExists ? Shared : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QCOMPARE(modeOf(parent), folderMode);
    QCOMPARE(modeOf(registry), folderMode);
    // The file is expected as 0600 in every row: in a folder that others may enter, its own
    // permissions are all that keeps them from reading the password.
    QCOMPARE(modeOf(QDir(registry).filePath("KivLoadServer.secret")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Gives the tests a QCoreApplication without a GUI. The moc output is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Installer)
#include "tst_installer.moc"
