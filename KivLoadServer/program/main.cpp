// KivLoadServer: serves the download agents' task objects until its main window closes.
//
//   KivLoadServer                              serves
//   KivLoadServer --issue-credential <RegID>   prints a new credential for the terminal's agent
//   KivLoadServer --revoke-credential <RegID>  revokes every credential of the terminal

#include "Main.h"

#include "agentcredentials.h"
#include "callerror.h"
#include "dailylog.h"
#include "kivtask.h"
#include "loadserveroptions.h"
#include "objectserver.h"
#include "processmemory.h"
#include "schemainstaller.h"
#include "session.h"
#include "sessionpool.h"
#include "uKivDCOMConstants.h"
#include "versioninfo.h"
#include "workfolders.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <future>

#if defined(KIV_HAVE_COMUNITS)
#include "uComFunctions.h"
#endif

namespace {

// How often the server rereads the credentials in force: a revocation takes effect
// within this time.
constexpr int CredentialReloadMs = 5000;

// Without a display the server runs on the offscreen platform.
void chooseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString programFileVersion()
{
    const win::VersionInfo info = win::VersionInfo::fromFile(QCoreApplication::applicationFilePath());
    return info.fileVersion();
}

// A session of the server itself (the task objects' account) on the configured database.
void connectServerSession(db::Session &session, const KivTaskEnvironment &env)
{
    const LoadServerOptions options = LoadServerOptions::read(DailyLog(env.exeFolder, env.language), env.fileVersion);
    session.connect(options.serverName, env.dbUser, env.dbPassword);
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
        connectServerSession(session, env);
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
                connectServerSession(m_session, m_env);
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
    shareMemoryArenas();
    chooseOffscreenWithoutDisplay();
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

    TfMain window(exeFolder);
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
    std::printf("KivLoadServer: listening on %s:%u%s\n", qPrintable(settings.listenAddress), unsigned(server.port()),
                server.isTls() ? " (TLS)" : "");
    std::fflush(stdout);

    window.showMinimized();
    return app.exec();
}
