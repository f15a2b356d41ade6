#include "uUpdater.h"

#include "dialogs.h"
#include "systemfolders.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <optional>

struct TUpdaterLink::Data
{
    win::WindowHandle window{QStringLiteral("TApplication")};
    QLocalServer server;
    std::optional<quintptr> answer;
};

// The updater knows only the handle it was given, so the name is made from it alone.
QString UpdaterSocketName(quintptr Handle)
{
    return QStringLiteral("KivPultron-AutoUpdate-%1").arg(Handle);
}

namespace {

// Listens under the name unless another running host holds it; a name left behind by
// a host that died is taken over.
bool listenFor(QLocalServer &server, const QString &name)
{
    if (server.listen(name))
        return true;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(100)) {
        qWarning("TUpdaterLink: \"%s\" is in use by another program", qPrintable(name));
        return false;
    }
    QLocalServer::removeServer(name);
    return server.listen(name);
}

} // namespace

TUpdaterLink::TUpdaterLink()
    : d(new Data)
{
    d->window.setHandler([this](quint32 msg, quintptr wParam, qintptr) -> qintptr {
        if (msg == win::WindowRegistry::UserMessage && !d->answer)
            d->answer = wParam;
        return 0;
    });
    QObject::connect(&d->server, &QLocalServer::newConnection, &d->server, [this] {
        QLocalSocket *socket = d->server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            bool ok = false;
            const quintptr wParam = socket->readLine().trimmed().toULongLong(&ok);
            if (ok)
                win::WindowRegistry::instance().postMessage(Handle(), win::WindowRegistry::UserMessage, wParam, 0);
            socket->disconnectFromServer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    });
}

TUpdaterLink::~TUpdaterLink()
{
    delete d;
}

quintptr TUpdaterLink::Handle() const
{
    return d->window.handle();
}

bool TUpdaterLink::StartUpdater(int LangId)
{
    const QString path = QDir(win::programFolder()).filePath(QStringLiteral("AutoUpdate"));
    if (!QFileInfo::exists(path))
        return false;
    if (!listenFor(d->server, UpdaterSocketName(Handle())))
        qWarning("TUpdaterLink: no answer can reach the host: %s", qPrintable(d->server.errorString()));
    const QString parameters = QStringLiteral("%1 %2 %3").arg(Handle()).arg(-1).arg(LangId);
    if (QProcess::startDetached(path, {parameters}))
        return true;
    MsgBox(QStringLiteral("\"%1\" cannot be started").arg(path),
           GetLangText(QStringLiteral("rstrAutoUpdatingLaunching"), RuEn(QStringLiteral("Запуск автообновления"), QStringLiteral("Autoupdate launch")), WRD_WORDS),
           win::MessageBoxFlag::IconWarning);
    return false;
}

TUpdaterAnswer TUpdaterLink::WaitUpdater(int TimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!d->answer && timer.elapsed() < TimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    d->server.close();
    if (d->answer)
        return *d->answer == 1 ? TUpdaterAnswer::End : TUpdaterAnswer::GoOn;
    MsgBox(GetLangText(QStringLiteral("rstrTimeWaitingOut"), RuEn(QStringLiteral("Время ожидания истекло"), QStringLiteral("Waiting time expired")), WRD_WORDS),
           GetLangText(QStringLiteral("rstrAutoUpdate"), RuEn(QStringLiteral("Автообновление"), QStringLiteral("Autoupdate")), WRD_WORDS),
           win::MessageBoxFlag::IconWarning);
    return TUpdaterAnswer::TimedOut;
}
