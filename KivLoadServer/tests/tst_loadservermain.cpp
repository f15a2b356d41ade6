// The server's main window: captions in the log language from the options, and closing;
// the program's start.

#include "Main.h"
#include "versioninfo.h"

#include "loadserveroptions.h"
#include "loadserverprocess.h"
#include "logtexts.h"
#include "registry.h"
#include "registrykey.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

class tst_LoadServerMain : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString()); }
    void captions_data();
    void captions();
    void closeButtonClosesTheWindow();
    void programCarriesItsVersion();
    void startEmptiesTheWorkingFoldersOfItsSettings();
    void losingTheDisplayKeepsServing();
    void secondServerLeavesTheRunningOnesFiles_data();
    void secondServerLeavesTheRunningOnesFiles();
};

namespace {

// Settings of a server in a registry folder of its own: its port (0: any free one) and
// the folder its working folders lie in.
void writeSettings(const QString &registryDir, int port, const QString &workFolder)
{
    LoadServerSettings settings;
    settings.port = port;
    settings.workFolder = workFolder;
    settings.write(QDir(registryDir).filePath(QStringLiteral("KivLoadServer.secret")));
}

// A task's files as a running server keeps them between an agent's calls.
QStringList placeTaskFiles(const QDir &work)
{
    QStringList files;
    for (const QString &name : {KivDCOM::FolderTaskList, KivDCOM::FolderFilesData, KivDCOM::FolderTaskData}) {
        work.mkpath(name);
        QFile file(work.filePath(name + QStringLiteral("/task_in_progress.tmp")));
        if (file.open(QIODevice::WriteOnly))
            files << file.fileName();
    }
    return files;
}

} // namespace

void tst_LoadServerMain::captions_data()
{
    QTest::addColumn<int>("lang");        // -1: no value
    QTest::addColumn<QString>("file");    // language file written into Res, empty: none
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
    QTest::newRow("french file") << 12 << "Fr.ini" << 12 << "Serveur de chargement" << "Quitter";
    QTest::newRow("french without file") << 12 << "" << 12 << "Сервер удалённой загрузки" << "Выгрузить";
    QTest::newRow("no value, english file") << -1 << "En.ini" << 9 << "Serveur de chargement" << "Quitter";
    QTest::newRow("no value, no file") << -1 << "" << 9 << "Сервер удалённой загрузки" << "Выгрузить";
}

void tst_LoadServerMain::captions()
{
    QFETCH(int, lang);
    QFETCH(QString, file);
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    if (lang >= 0)
        win::Registry(win::RegistryRoot::LocalMachine).openKey(KivDCOM::RegKeyLog, true).writeInteger(QStringLiteral("Lang"), quint32(lang));
    if (!file.isEmpty()) {
        QVERIFY(QDir(exeDir.path()).mkpath(QStringLiteral("Res")));
        QFile f(QDir(exeDir.path()).filePath(QStringLiteral("Res/") + file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[WRD_WORDS]\r\nrsDCOMRPL=Serveur de chargement\r\nrsDCOMUpload=Quitter\r\n");
    }
    TfMain window(exeDir.path());
    QCOMPARE(window.logLanguage(), language);
    QCOMPARE(LogTexts::processLanguage(), language);
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.btnClose()->text(), button);
    QCOMPARE(window.size(), QSize(343, 121));
}

void tst_LoadServerMain::closeButtonClosesTheWindow()
{
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    TfMain window(exeDir.path());
    window.showMinimized();
    QVERIFY(window.isVisible());
    QTest::mouseClick(window.btnClose(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// The option line of every task object shows the program's FileVersion.
void tst_LoadServerMain::programCarriesItsVersion()
{
    const win::VersionInfo info = win::VersionInfo::fromFile(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"));
    QCOMPARE(info.fileVersion(), QStringLiteral("3.2.0.0"));
}

// The working folders the server empties at its start are the ones its settings name, so
// that servers run from one program folder (tests side by side) leave each other's files.
void tst_LoadServerMain::startEmptiesTheWorkingFoldersOfItsSettings()
{
    QTemporaryDir registryDir;
    const QDir work(QDir(registryDir.path()).filePath(QStringLiteral("work")));
    const QStringList folders{KivDCOM::FolderTaskList, KivDCOM::FolderFilesData, KivDCOM::FolderTaskData};
    for (const QString &name : folders) {
        QVERIFY(work.mkpath(name));
        QFile left(work.filePath(name + QStringLiteral("/left.tmp")));
        QVERIFY(left.open(QIODevice::WriteOnly));
    }
    LoadServerSettings settings;
    settings.port = 0;
    settings.workFolder = work.path();
    settings.write(QDir(registryDir.path()).filePath(QStringLiteral("KivLoadServer.secret")));
    kivtest::LoadServerProcess server(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), registryDir.path());
    QVERIFY(server.waitListening().isValid());
    for (const QString &name : folders)
        QVERIFY2(QDir(work.filePath(name)).isEmpty(), qPrintable(name));
}

// Started by hand on a desktop, the server shows its window; the display going away (the
// session ends, the X server dies) ends the window, never the serving.
void tst_LoadServerMain::losingTheDisplayKeepsServing()
{
    QProcess xserver;
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("640x480x24")});
    QVERIFY2(xserver.waitForStarted(10000), "Xvfb cannot be started");
    QByteArray number;
    const QDeadlineTimer started(20000);
    while (!number.contains('\n') && !started.hasExpired() && xserver.waitForReadyRead(int(started.remainingTime())))
        number += xserver.readAllStandardOutput();
    QVERIFY2(number.contains('\n'), "Xvfb named no display");
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QTemporaryDir registryDir;
    writeSettings(registryDir.path(), 0, QDir(registryDir.path()).filePath(QStringLiteral("work")));
    kivtest::LoadServerProcess server(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), registryDir.path(),
                                      kivtest::LoadServerProcess::Options{QString(), display});
    const QUrl url = server.waitListening();
    QVERIFY(url.isValid());
    // Its window is up on the display.
    QTest::qWait(1500);
    xserver.terminate();
    QVERIFY(xserver.waitForFinished(10000));
    QTest::qWait(1500);
    QVERIFY2(server.isRunning(), server.errorOutput().constData());
    // Still serving: a request without a credential is refused by the server itself.
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST /KivTask HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 401"), answer.constData());
}

void tst_LoadServerMain::secondServerLeavesTheRunningOnesFiles_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("samePort");
    QTest::addColumn<QString>("reason");
    QTest::newRow("same folder, same port") << true << true << "another load server works in";
    QTest::newRow("same folder, another port") << true << false << "another load server works in";
    QTest::newRow("another folder, same port") << false << true << "cannot listen on";
}

// A second server started beside a running one ends with its reason, and neither the
// running server's task files nor its own are touched.
void tst_LoadServerMain::secondServerLeavesTheRunningOnesFiles()
{
    QFETCH(bool, sameFolder);
    QFETCH(bool, samePort);
    QFETCH(QString, reason);
    QTemporaryDir firstDir;
    QTemporaryDir secondDir;
    const QDir firstWork(QDir(firstDir.path()).filePath(QStringLiteral("work")));
    const QDir secondWork(QDir(secondDir.path()).filePath(QStringLiteral("work")));
    writeSettings(firstDir.path(), 0, firstWork.path());
    kivtest::LoadServerProcess first(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), firstDir.path());
    const QUrl address = first.waitListening();
    QVERIFY(address.isValid());
    const QStringList running = placeTaskFiles(firstWork);
    const QStringList own = placeTaskFiles(secondWork);
    QCOMPARE(running.size(), 3);
    QCOMPARE(own.size(), 3);

    writeSettings(secondDir.path(), samePort ? address.port() : 0, (sameFolder ? firstWork : secondWork).path());
    kivtest::LoadServerProcess second(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), secondDir.path());
    QByteArray errors;
    QCOMPARE(second.waitEnded(&errors), 1);
    QVERIFY2(errors.contains(reason.toUtf8()), errors.constData());
    for (const QString &file : running + own)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

QTEST_MAIN(tst_LoadServerMain)
#include "tst_loadservermain.moc"
