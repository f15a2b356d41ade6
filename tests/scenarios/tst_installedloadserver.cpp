// The load server as an administrator puts it on a Linux server: its part of the project
// installed with `cmake --install` into a prefix of its own, the database and the load server's login and
// settings made by the installed kivdbinstall, credentials issued by the installed program,
// the server started on a socket handed over as systemd does at an agent's first
// connection, and the installed kivagent's cycles against it, on each engine.

#include "loadserveroptions.h"
#include "loadserverprocess.h"
#include "registry.h"
#include "schemainstaller.h"
#include "testserver.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtTest/QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The demo's terminals and the application they load (database/demo/0015_loadserver.sql).
constexpr int DemoTerminal = 10001;
constexpr int OtherDemoTerminal = 10002;
const char *const DemoApplication = "Касса Меридиан";
const char *const DemoVersion = "1.01";

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = s("%1 did not end").arg(program);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A socket listening on a free local port, as a systemd socket unit holds it.
class ListeningSocket
{
public:
    ListeningSocket()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_fd, 64) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~ListeningSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

class tst_InstalledLoadServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installedLayout();
    void debianPackage();
    void servedOnTheSocketHandedOver_data() { kivtest::addEngineRows(); }
    void servedOnTheSocketHandedOver();
    void accountProblemIsNamed_data();
    void accountProblemIsNamed();

private:
    QString program(const QString &name) const { return QDir(m_programFolder).filePath(name); }
    QProcessEnvironment environment(const QString &registryDir) const;

    QTemporaryDir m_prefix;
    QString m_programFolder;
    QString m_installOutput;
};

void tst_InstalledLoadServer::initTestCase()
{
    kivdb::registerDatabaseObjects();
    QVERIFY(m_prefix.isValid());
    // What a server machine installs: the load server's part.
    const Run install = run(s(KIV_CMAKE_COMMAND), {s("--install"), s(KIV_BUILD_DIR), s("--prefix"), m_prefix.path(),
                                                   s("--component"), s("loadserver")},
                            QProcessEnvironment::systemEnvironment(), 600000);
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    m_installOutput = install.out;
    m_programFolder = QDir(m_prefix.path()).filePath(s("lib/kiv"));
}

QProcessEnvironment tst_InstalledLoadServer::environment(const QString &registryDir) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("KIV_REGISTRY_DIR"), registryDir);
    env.remove(s("KIV_LOADSERVER_SETTINGS"));
    env.remove(s("KIV_AGENT_KEY"));
    env.remove(s("DISPLAY"));
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    return env;
}

// The program folder with the load server's programs, libraries and data under the prefix,
// the units where systemd finds them naming it, and nothing of the tests or benchmarks,
// neither there nor in the build's program folder.
void tst_InstalledLoadServer::installedLayout()
{
    for (const char *name : {"KivLoadServer", "KivLoadServerApplet", "kivagent", "kivdbinstall"})
        QVERIFY2(QFileInfo(program(s(name))).isExecutable(), name);
    for (const char *name : {"PlatformCom.so", "KivDatabase.so", "SheenControls.so", "Res", "Data", "Plugins"})
        QVERIFY2(QFileInfo::exists(program(s(name))), name);
    // The desktop host is the other part.
    QVERIFY(!QFileInfo::exists(program(s("Pultron"))));
    QVERIFY(QFileInfo::exists(program(s("Res/En.ini"))));

    const QString units = QDir(m_prefix.path()).filePath(s("lib/systemd/system/"));
    QFile socketUnit(units + s("kiv-loadserver.socket"));
    QVERIFY(socketUnit.open(QIODevice::ReadOnly));
    QVERIFY(socketUnit.readAll().contains("ListenStream="));
    QFile serviceUnit(units + s("kiv-loadserver.service"));
    QVERIFY(serviceUnit.open(QIODevice::ReadOnly));
    const QByteArray service = serviceUnit.readAll();
    QVERIFY2(service.contains("ExecStart=" + program(s("KivLoadServer")).toUtf8() + '\n'), service.constData());
    QVERIFY(!service.contains('@'));

    const auto files = [](const QString &folder) {
        QStringList names;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QFileInfo(it.next()).fileName();
        return names;
    };
    static const QRegularExpression testsAndBenchmarks(s("^(tst_|bench_|kivbench_)"));
    for (const QString &name : files(m_programFolder)) {
        QVERIFY2(!testsAndBenchmarks.match(name).hasMatch(), qPrintable(name));
        QVERIFY2(name != s("kivrsrc") && name != s("zavresimages"), qPrintable(name));
    }
    for (const QString &name : files(s(KIV_BIN_DIR)))
        QVERIFY2(!testsAndBenchmarks.match(name).hasMatch(), qPrintable(name));
}

// The Debian package of the same part: the program folder under /usr/lib/kiv, the units
// where systemd finds them, and the service's user made when it is installed.
void tst_InstalledLoadServer::debianPackage()
{
    QTemporaryDir out;
    const Run pack = run(s(KIV_CPACK_COMMAND), {s("-G"), s("DEB"), s("--config"), s(KIV_BUILD_DIR "/CPackConfig.cmake"),
                                                s("-D"), s("CPACK_COMPONENTS_ALL=loadserver"), s("-B"), out.path()},
                         QProcessEnvironment::systemEnvironment(), 600000);
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
    const QStringList packages = QDir(out.path()).entryList({s("kiv-loadserver_*.deb")}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    const QString deb = QDir(out.path()).filePath(packages.first());
    const Run info = run(s("dpkg-deb"), {s("--info"), deb}, QProcessEnvironment::systemEnvironment());
    QVERIFY2(info.out.contains(s("Package: kiv-loadserver")) && info.out.contains(s("postinst")), qPrintable(info.out));
    const Run contents = run(s("dpkg-deb"), {s("--contents"), deb}, QProcessEnvironment::systemEnvironment());
    for (const char *path : {"./usr/lib/kiv/KivLoadServer", "./usr/lib/kiv/kivagent", "./usr/lib/kiv/Res/En.ini",
                             "./usr/lib/systemd/system/kiv-loadserver.socket",
                             "./usr/lib/systemd/system/kiv-loadserver.service"})
        QVERIFY2(contents.out.contains(s(path) + u'\n'), path);
}

void tst_InstalledLoadServer::servedOnTheSocketHandedOver()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Empty);
    KIV_REQUIRE_SERVER(server);
    QTemporaryDir registryDir;
    QProcessEnvironment env = environment(registryDir.path());

    // The schema with the demo, and the load server's login with its settings.
    const QString login = (s("LS") + server.adminUser().mid(3)).left(30);
    env.insert(s("KIV_ADMIN_PASSWORD"), server.adminPassword());
    env.insert(s("KIV_LOADSERVER_PASSWORD"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    const Run install = run(program(s("kivdbinstall")),
                            {s("--server"), server.server(), s("--schema"), server.schema(), s("--admin"), server.adminUser(),
                             s("--demo"), s("--load-server"), login, s("--write-settings")},
                            env);
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    const QString settingsFile = QDir(registryDir.path()).filePath(s("KivLoadServer.secret"));
    QVERIFY2(install.out.contains(settingsFile), qPrintable(install.out));
    QCOMPARE(QFile::permissions(settingsFile) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    env.remove(s("KIV_ADMIN_PASSWORD"));
    env.remove(s("KIV_LOADSERVER_PASSWORD"));

    // Credentials: for a terminal, not for a number that is none. They are issued before
    // the service ever ran, as the service's user, who cannot write the program folder:
    // the commands write nothing there (the daily log is the running server's).
    const QString serverLog = program(s("Log"));
    QVERIFY(QDir(serverLog).removeRecursively());
    const Run none = run(program(s("KivLoadServer")), {s("--issue-credential"), s("99999")}, env);
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains(s("99999 is no terminal's RegID")), qPrintable(none.err));
    const Run issued = run(program(s("KivLoadServer")), {s("--issue-credential"), QString::number(DemoTerminal)}, env);
    QVERIFY2(issued.exitCode == 0, qPrintable(issued.err));
    const QString credential = issued.out.trimmed();
    QVERIFY2(!QFileInfo::exists(serverLog), qPrintable(serverLog));

    // The agent connects first; the server is started on the socket it connected to.
    ListeningSocket socket;
    QVERIFY(socket.port() != 0);
    const QString url = s("http://127.0.0.1:%1").arg(socket.port());
    const auto agentArgs = [&](int terminal, const QString &out) {
        return QStringList{s("--server"), url, s("--regid"), QString::number(terminal), s("--app"), s(DemoApplication),
                           s("--appver"), s(DemoVersion), s("--out"), out};
    };
    QTemporaryDir firstOut;
    QProcess firstAgent;
    QProcessEnvironment agentEnv = env;
    agentEnv.insert(s("KIV_AGENT_KEY"), credential);
    firstAgent.setProcessEnvironment(agentEnv);
    firstAgent.start(program(s("kivagent")), agentArgs(DemoTerminal, firstOut.path()));
    QVERIFY(firstAgent.waitForStarted());
    QTest::qWait(300);
    QCOMPARE(firstAgent.state(), QProcess::Running);

    kivtest::LoadServerProcess loadServer(program(s("KivLoadServer")), registryDir.path(),
                                          kivtest::LoadServerProcess::Options{QString(), QString(), socket.fd()});
    // The test's own settings file is the one the installer wrote.
    QVERIFY(loadServer.waitListening() == QUrl(url));
    QVERIFY(firstAgent.waitForFinished(60000));
    const QString firstReport = QString::fromUtf8(firstAgent.readAllStandardOutput() + firstAgent.readAllStandardError());
    QVERIFY2(firstAgent.exitCode() == 0, qPrintable(firstReport));
    QVERIFY2(!QDir(firstOut.path()).entryList({s("task_*.xml")}, QDir::Files).isEmpty(), qPrintable(firstReport));

    // A credential issued while the server runs serves at once.
    const Run fresh = run(program(s("KivLoadServer")), {s("--issue-credential"), QString::number(OtherDemoTerminal)}, env);
    QVERIFY2(fresh.exitCode == 0, qPrintable(fresh.err));
    QTemporaryDir otherOut;
    agentEnv.insert(s("KIV_AGENT_KEY"), fresh.out.trimmed());
    const Run other = run(program(s("kivagent")), agentArgs(OtherDemoTerminal, otherOut.path()), agentEnv);
    QVERIFY2(other.exitCode == 0, qPrintable(other.out + other.err));

    // And the first terminal's agent comes again.
    QTemporaryDir againOut;
    agentEnv.insert(s("KIV_AGENT_KEY"), credential);
    const Run again = run(program(s("kivagent")), agentArgs(DemoTerminal, againOut.path()), agentEnv);
    QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
    QVERIFY(loadServer.isRunning());
}

void tst_InstalledLoadServer::accountProblemIsNamed_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<QString>("message");
    for (const QString &engine : kivtest::engines()) {
        QTest::addRow("%s: no account", qPrintable(engine))
            << engine << false << s("no database account is set for the load server in %1");
        QTest::addRow("%s: wrong password", qPrintable(engine))
            << engine << true << s("refused the account %2 of %1: wrong login or password");
    }
}

// The account of the settings file, missing or refused, is told in one plain line naming
// the file.
void tst_InstalledLoadServer::accountProblemIsNamed()
{
    QFETCH(QString, engine);
    QFETCH(bool, withAccount);
    QFETCH(QString, message);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    QTemporaryDir registryDir;
    const QString settingsFile = QDir(registryDir.path()).filePath(s("KivLoadServer.secret"));
    LoadServerSettings settings;
    if (withAccount) {
        settings.dbUser = server.loadServerUser();
        settings.dbPassword = server.loadServerPassword() + s("-wrong");
    }
    settings.write(settingsFile);
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    LoadServerOptions::writeDatabase(server.server(), server.schema());
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString());

    const Run issued = run(program(s("KivLoadServer")), {s("--issue-credential"), QString::number(DemoTerminal)},
                           environment(registryDir.path()));
    QCOMPARE(issued.exitCode, 1);
    QString expected = message;
    expected.replace(s("%1"), settingsFile).replace(s("%2"), settings.dbUser);
    QVERIFY2(issued.err.contains(expected), qPrintable(issued.err));
    QVERIFY2(!issued.err.contains(s("ORA-")), qPrintable(issued.err));
}

QTEST_MAIN(tst_InstalledLoadServer)
#include "tst_installedloadserver.moc"
