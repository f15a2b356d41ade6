// KivLoadServer: serves the download agents' task objects.
//
//   KivLoadServer                              serves
//   KivLoadServer --issue-credential <RegID>   prints a new credential for the terminal's agent
//   KivLoadServer --revoke-credential <RegID>  revokes every credential of the terminal
//
// Started by the service manager on an agent's first connection, it serves on the socket
// handed over, without a display, until it is stopped. Started by hand it listens on the
// address of its settings; on a desktop its main window, shown by a process of its own,
// ends the server when it is closed, while losing the display ends only that window.

#include "Main.h"

#include "agentcredentials.h"
#include "callerror.h"
#include "dailylog.h"
#include "error.h"
#include "kivtask.h"
#include "loadservererror.h"
#include "loadserveroptions.h"
#include "logtexts.h"
#include "objectserver.h"
#include "processmemory.h"
#include "schemainstaller.h"
#include "session.h"
#include "sessionpool.h"
#include "socketactivation.h"
#include "uKivDCOMConstants.h"
#include "versioninfo.h"
#include "workfolders.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>

#if defined(KIV_HAVE_COMUNITS)
#include "uComFunctions.h"
#endif

namespace {

// How often the server rereads the credentials in force: a revocation takes effect
// within this time (a credential issued is looked up when it is first presented).
constexpr int CredentialReloadMs = 5000;
// How long a request whose credential is looked up waits for the lookup's session.
constexpr int CredentialLookupWaitSeconds = 2;

// The argument that makes the process the main window of the server that started it.
constexpr const char *WindowArgument = "--window";

bool hasDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen"
        && (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

// The main window of a server started by hand on a desktop: a process of its own, so that
// the display going away (the session ends, the X server dies) ends the window but never
// the server. Closing the window ends the server; the window ends with the server.
class WindowProcess : public QObject
{
public:
    explicit WindowProcess(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QString::fromLatin1(WindowArgument)});
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        connect(&m_process, &QProcess::finished, this, &WindowProcess::ended);
        m_process.start();
    }
    ~WindowProcess() override
    {
        m_process.disconnect(this);
        m_process.terminate();
        m_process.waitForFinished(3000);
    }

private:
    void ended(int exitCode, QProcess::ExitStatus status)
    {
        if (status == QProcess::NormalExit && exitCode == 0) {
            QCoreApplication::quit();
            return;
        }
        const QString line = QStringLiteral("KivLoadServer: the main window is gone (its display was lost); serving goes on");
        std::fprintf(stderr, "%s\n", qPrintable(line));
#if defined(KIV_HAVE_COMUNITS)
        writeLog(line);
#endif
    }

    QProcess m_process;
};

int runWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KIV Load Server"));
    TfMain window(QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'));
    window.showMinimized();
    return app.exec();
}

QString programFileVersion()
{
    const win::VersionInfo info = win::VersionInfo::fromFile(QCoreApplication::applicationFilePath());
    return info.fileVersion();
}

// A session of the server itself (the task objects' account) on the database of options.
// A missing or refused account is told as such, with the settings file that names it.
void connectServerSession(db::Session &session, const KivTaskEnvironment &env, const LoadServerOptions &options)
{
    const QString settingsFile = LoadServerSettings::defaultFileName();
    if (env.dbUser.isEmpty())
        throw LoadServerError(QStringLiteral("no database account is set for the load server in %1 "
                                             "(kivdbinstall --load-server LOGIN writes it)")
                                  .arg(settingsFile));
    try {
        session.connect(options.serverName, env.dbUser, env.dbPassword);
    } catch (const db::Error &e) {
        if (e.code() != db::ErrorCode::InvalidLogin)
            throw;
        throw AccountRefused(LoadServerOptions::serverShown(options.serverName), env.dbUser, settingsFile, e.code());
    }
    if (!options.shema.isEmpty())
        session.setSchema(options.shema);
}

int credentialCommand(const KivTaskEnvironment &env, bool issue, const QString &regId)
{
    bool ok = false;
    const qint64 terminal = regId.toLongLong(&ok);
    if (!ok || terminal <= 0) {
        std::fprintf(stderr, "KivLoadServer: '%s' is not a terminal's RegID\n", qPrintable(regId));
        return 2;
    }
    try {
        db::Session session;
        // Run by an administrator, as the service's user, maybe before the service ever
        // started: the server's daily log in the program folder is not this command's.
        connectServerSession(session, env, LoadServerOptions::readDatabase());
        if (issue) {
            // The secret is shown this once; only its digest is kept.
            std::printf("%s\n", qPrintable(AgentCredentials::issue(session, terminal)));
        } else {
            std::printf("KivLoadServer: %d credential(s) of terminal %lld revoked\n",
                        AgentCredentials::revoke(session, terminal), terminal);
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "KivLoadServer: %s\n", e.what());
        return 1;
    }
}

// Keeps the server's copy of the credentials in force current.
class CredentialWatch : public QObject
{
public:
    CredentialWatch(const KivTaskEnvironment &env, AgentCredentials &credentials)
        : m_env(env), m_credentials(credentials)
    {
        connect(&m_timer, &QTimer::timeout, this, &CredentialWatch::reload);
        m_timer.start(CredentialReloadMs);
        reload();
    }

private:
    void reload()
    {
        try {
            if (!m_session.isConnected())
                connectServerSession(m_session, m_env,
                                     LoadServerOptions::read(DailyLog(m_env.exeFolder, m_env.language), m_env.fileVersion));
            m_credentials.reload(m_session);
            m_failing = false;
        } catch (const std::exception &e) {
            // The credentials read before stay in force until the database is back.
            if (!m_failing)
                std::fprintf(stderr, "KivLoadServer: cannot read the agents' credentials: %s\n", e.what());
            m_failing = true;
            try {
                m_session.disconnect();
            } catch (const std::exception &) {
            }
        }
    }

    KivTaskEnvironment m_env;
    AgentCredentials &m_credentials;
    db::Session m_session;
    QTimer m_timer;
    bool m_failing = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], WindowArgument) == 0)
        return runWindow(argc, argv);
    shareMemoryArenas();
    std::vector<int> handed;
    try {
        handed = com::takeHandedSockets();
    } catch (const com::CallError &e) {
        std::fprintf(stderr, "KivLoadServer: %s\n", qPrintable(e.message()));
        return 1;
    }
    // The serving process never opens a display: its window, if any, is another process's.
    const bool desktop = handed.empty() && hasDisplay();
    const QProcessEnvironment windowEnvironment = QProcessEnvironment::systemEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KIV Load Server"));
    QCommandLineParser parser;
    const QCommandLineOption issueOption(QStringLiteral("issue-credential"),
                                         QStringLiteral("Issue a credential for the agent of a terminal."),
                                         QStringLiteral("RegID"));
    const QCommandLineOption revokeOption(QStringLiteral("revoke-credential"),
                                          QStringLiteral("Revoke every credential of a terminal."), QStringLiteral("RegID"));
    parser.addOptions({issueOption, revokeOption});
    parser.addHelpOption();
    parser.process(app);
    kivdb::registerDatabaseObjects();

    const QString exeFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    const LoadServerSettings settings = LoadServerSettings::read(LoadServerSettings::defaultFileName());
    KivTaskEnvironment environment;
    environment.exeFolder = exeFolder;
    environment.language = readLogLanguage();
    environment.fileVersion = programFileVersion();
    environment.dbUser = settings.dbUser;
    environment.dbPassword = settings.dbPassword;
    if (!settings.workFolder.isEmpty())
        environment.workFolder = QDir(exeFolder).absoluteFilePath(settings.workFolder) + QLatin1Char('/');
    if (parser.isSet(issueOption) || parser.isSet(revokeOption)) {
        const bool issue = parser.isSet(issueOption);
        return credentialCommand(environment, issue, parser.value(issue ? issueOption : revokeOption));
    }

    LogTexts::setProcessLanguage(environment.language);
    environment.sessions = std::make_shared<SessionPool>(settings.sessions);
    environment.bodies = std::make_shared<BodyCache>();
#if defined(KIV_HAVE_COMUNITS)
    environment.writeLog = [](const QString &line) { writeLog(line); };
#endif

    // Another server working in these folders keeps them: nothing of them is touched.
    const WorkFolderLock folderLock(environment.workFolderOrProgram());
    if (!folderLock.isLocked()) {
        std::fprintf(stderr, "KivLoadServer: %s\n", qPrintable(folderLock.failure()));
        return 1;
    }

    AgentCredentials credentials;
    {
        // A credential issued since the last reload is read on a session of its own, which
        // the connection threads that check credentials wait for only briefly: the task
        // objects' sessions may all be busy.
        const LoadServerOptions options = LoadServerOptions::read(DailyLog(exeFolder, environment.language),
                                                                  environment.fileVersion);
        const SessionPool::Login login{options.serverName, environment.dbUser, environment.dbPassword, options.shema};
        auto lookups = std::make_shared<SessionPool>(1, CredentialLookupWaitSeconds);
        credentials.setLookup([lookups, login](const std::function<void(db::Session &)> &work) { lookups->run(login, work); });
    }
    CredentialWatch watch(environment, credentials);
    // Task objects are made once the files a previous run left are gone.
    std::promise<void> folderCleared;
    com::ObjectServer server([environment, cleared = folderCleared.get_future().share()](
                                 const QString &owner, std::function<void()> releaseSelf) {
        cleared.wait();
        auto task = std::make_unique<KivTask>(environment, owner);
        task->setOnEnded(std::move(releaseSelf));
        return task;
    });
    try {
        com::ObjectServerSettings listen;
        listen.address = settings.listenAddress;
        listen.port = quint16(settings.port);
        listen.listenSocket = handed.empty() ? -1 : handed.front();
        listen.maxConnections = settings.maxConnections;
        listen.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
        listen.headerSeconds = settings.headerSeconds;
        listen.authenticate = [&credentials](const QByteArray &credential) { return credentials.owner(credential); };
        listen.idleSeconds = settings.idleSeconds;
        listen.maxObjects = settings.maxObjects;
        listen.maxObjectsPerAgent = settings.maxObjectsPerAgent;
        listen.tlsCertificate = settings.tlsCertificate;
        listen.tlsKey = settings.tlsKey;
        server.listen(listen);
    } catch (const com::CallError &e) {
        std::fprintf(stderr, "KivLoadServer: %s\n", qPrintable(e.message()));
        return 1;
    }
    // The port is this server's: the files of tasks a previous run left go now.
    {
        const DailyLog log(exeFolder, environment.language);
        const WorkFolders folders(environment.workFolderOrProgram());
        for (const QString &name : {KivDCOM::FolderTaskList, KivDCOM::FolderFilesData, KivDCOM::FolderTaskData}) {
            try {
                folders.clearWorkFolder(log, false, name);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "KivLoadServer: cannot empty %s: %s\n", qPrintable(name), e.what());
            }
        }
    }
    folderCleared.set_value();
    const QString where = handed.empty() ? QStringLiteral("%1:%2").arg(settings.listenAddress).arg(server.port())
                                         : com::socketAddress(handed.front()) + QStringLiteral(" (socket handed over)");
    std::printf("KivLoadServer: listening on %s%s\n", qPrintable(where), server.isTls() ? " (TLS)" : "");
    std::fflush(stdout);

    std::unique_ptr<WindowProcess> shownWindow;
    if (desktop)
        shownWindow = std::make_unique<WindowProcess>(windowEnvironment);
    return app.exec();
}
