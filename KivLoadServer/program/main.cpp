// KivLoadServer: serves the download agents' task objects until its main window closes.

#include "Main.h"

#include "dailylog.h"
#include "kivtask.h"
#include "loadserveroptions.h"
#include "objectserver.h"
#include "schemainstaller.h"
#include "callerror.h"
#include "versioninfo.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <cstdio>

#if defined(KIV_HAVE_COMUNITS)
#include "uComFunctions.h"
#endif

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    chooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KIV Load Server"));
    kivdb::registerDatabaseObjects();

    const QString exeFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    TfMain window(exeFolder);

    const LoadServerSettings settings = LoadServerSettings::read(LoadServerSettings::defaultFileName());
    KivTaskEnvironment environment;
    environment.exeFolder = exeFolder;
    environment.language = window.logLanguage();
    environment.fileVersion = programFileVersion();
    environment.dbUser = settings.dbUser;
    environment.dbPassword = settings.dbPassword;
#if defined(KIV_HAVE_COMUNITS)
    environment.writeLog = [](const QString &line) { writeLog(line); };
#endif

    com::ObjectServer server([environment](std::function<void()> releaseSelf) {
        auto task = std::make_unique<KivTask>(environment);
        task->setOnEnded(std::move(releaseSelf));
        return task;
    });
    try {
        com::ObjectServerSettings listen;
        listen.address = settings.listenAddress;
        listen.port = quint16(settings.port);
        listen.agentKey = settings.agentKey;
        listen.idleSeconds = settings.idleSeconds;
        listen.tlsCertificate = settings.tlsCertificate;
        listen.tlsKey = settings.tlsKey;
        server.listen(listen);
    } catch (const com::CallError &e) {
        std::fprintf(stderr, "KivLoadServer: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("KivLoadServer: listening on %s:%u%s\n", qPrintable(settings.listenAddress), unsigned(server.port()),
                server.isTls() ? " (TLS)" : "");
    std::fflush(stdout);

    window.showMinimized();
    return app.exec();
}
