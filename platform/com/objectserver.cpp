#include "objectserver.h"

#include "callerror.h"
#include "ikivtask.h"
#include "taskprotocol_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtHttpServer/QHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <atomic>

namespace com {

namespace {

using Status = QHttpServerResponder::StatusCode;

// An answer, made on a worker thread and written on the server's thread.
struct Reply
{
    QByteArray body;
    Status status = Status::Ok;
};

Reply jsonResponse(const QJsonObject &body, Status status = Status::Ok)
{
    return {QJsonDocument(body).toJson(QJsonDocument::Compact), status};
}

Reply errorResponse(Status status, const QString &message)
{
    return jsonResponse({{QStringLiteral("error"), message}}, status);
}

// Holds a responder until its answer is ready. When the agent has gone meanwhile, its
// socket is gone too and the responder, which would write to it, is dropped unused.
class PendingAnswer
{
public:
    explicit PendingAnswer(QHttpServerResponder &&responder)
        : m_socket(responder.socket()), m_responder(std::make_unique<QHttpServerResponder>(std::move(responder)))
    {
    }
    ~PendingAnswer()
    {
        if (!m_socket)
            (void)m_responder.release();
    }
    void send(const Reply &reply)
    {
        if (!m_socket)
            return;
        // Headers and body go out as separate writes; do not let the second wait for an ACK.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_responder->write(reply.body, QByteArrayLiteral("application/json"), reply.status);
    }

private:
    QPointer<QTcpSocket> m_socket;
    std::unique_ptr<QHttpServerResponder> m_responder;
};

void answer(QHttpServerResponder &&responder, const Reply &reply)
{
    if (QTcpSocket *socket = responder.socket())
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    responder.write(reply.body, QByteArrayLiteral("application/json"), reply.status);
}

// A request that does not fit an operation: answered 400, the object is not called.
struct ArgumentError
{
    QString message;
};

int intArg(const QJsonObject &args, const char *name)
{
    const QJsonValue v = args.value(QLatin1String(name));
    const double d = v.toDouble();
    if (!v.isDouble() || d != double(qint64(d)) || d < INT_MIN || d > INT_MAX)
        throw ArgumentError{QStringLiteral("argument %1 must be a 32-bit integer").arg(QLatin1String(name))};
    return int(d);
}

QString stringArg(const QJsonObject &args, const char *name)
{
    const QJsonValue v = args.value(QLatin1String(name));
    if (!v.isString())
        throw ArgumentError{QStringLiteral("argument %1 must be a string").arg(QLatin1String(name))};
    return v.toString();
}

QByteArray bytesArg(const QJsonObject &args, const char *name)
{
    bool ok = false;
    QByteArray bytes = protocol::toBytes(args.value(QLatin1String(name)), &ok);
    if (!ok)
        throw ArgumentError{QStringLiteral("argument %1 must be base64 text or null").arg(QLatin1String(name))};
    return bytes;
}

// An operation answers the JSON text of its result.
using Operation = std::function<QByteArray(IKivTaskWithSoft &, const QJsonObject &)>;

QByteArray valueJson(const QJsonValue &value)
{
    // A one-element array is the simplest document that holds any value.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

const QHash<QString, Operation> &operations()
{
    static const QHash<QString, Operation> table = {
        {QStringLiteral("Connect"), [](IKivTaskWithSoft &t, const QJsonObject &) { t.Connect(); return valueJson(QJsonValue()); }},
        {QStringLiteral("Disconnect"), [](IKivTaskWithSoft &t, const QJsonObject &) { t.Disconnect(); return valueJson(QJsonValue()); }},
        {QStringLiteral("GetTaskSize"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) { return valueJson(t.GetTaskSize(intArg(a, "ID"))); }},
        {QStringLiteral("GetTaskData"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) { return protocol::bytesJson(t.GetTaskData(intArg(a, "ID"))); }},
        {QStringLiteral("GetTaskListSize"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             return valueJson(t.GetTaskListSize(stringArg(a, "RegID"), stringArg(a, "AppName"), stringArg(a, "AppVer")));
         }},
        {QStringLiteral("GetTaskList"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             return protocol::bytesJson(
                 t.GetTaskList(stringArg(a, "RegID"), stringArg(a, "AppName"), stringArg(a, "AppVer")));
         }},
        {QStringLiteral("SetTaskStatus"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             t.SetTaskStatus(intArg(a, "ID"), intArg(a, "Status"), bytesArg(a, "StatusFile"));
             return valueJson(QJsonValue());
         }},
        {QStringLiteral("GetXMLTaskList"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             return protocol::bytesJson(t.GetXMLTaskList(bytesArg(a, "TerminalFileID")));
         }},
        {QStringLiteral("TestConnect"), [](IKivTaskWithSoft &t, const QJsonObject &) { t.TestConnect(); return valueJson(QJsonValue()); }},
        {QStringLiteral("KivLoadServerVersion"),
         [](IKivTaskWithSoft &t, const QJsonObject &) { return valueJson(t.KivLoadServerVersion()); }},
        {QStringLiteral("GetFileBody"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             return protocol::bytesJson(t.GetFileBody(intArg(a, "TaskID"), intArg(a, "FileID")));
         }},
        {QStringLiteral("GetFileBodySize"),
         [](IKivTaskWithSoft &t, const QJsonObject &a) {
             return valueJson(t.GetFileBodySize(intArg(a, "TaskID"), intArg(a, "FileID")));
         }},
    };
    return table;
}

bool sameKey(const QByteArray &a, const QByteArray &b)
{
    // Compares in time independent of where the texts differ.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
}

} // namespace

// One task object with its worker thread. Everything touching the object runs there.
class TaskHost
{
public:
    TaskHost()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    ~TaskHost()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Runs fn on the worker thread and writes its reply on the thread of `server`.
    template<typename Fn>
    void run(QObject *server, QHttpServerResponder &&responder, Fn fn)
    {
        ++m_busy;
        auto pending = std::make_shared<PendingAnswer>(std::move(responder));
        QPointer<QObject> guard(server);
        QMetaObject::invokeMethod(&m_context, [this, guard, pending, fn]() mutable {
            const Reply reply = fn();
            m_lastUsed.store(QDateTime::currentMSecsSinceEpoch());
            --m_busy;
            if (guard)
                QMetaObject::invokeMethod(guard.data(), [pending, reply] { pending->send(reply); });
        });
    }

    // Destroys the object on its thread, then lets the thread end; `done` runs afterwards
    // on the thread of `receiver`.
    void shutdown(QObject *receiver, std::function<void()> done)
    {
        QPointer<QObject> guard(receiver);
        QMetaObject::invokeMethod(&m_context, [this, guard, done] {
            m_object.reset();
            if (guard)
                QMetaObject::invokeMethod(guard.data(), done);
        });
    }

    // Destroys the object on its thread and waits for it.
    void destroyNow()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_object.reset(); }, Qt::BlockingQueuedConnection);
    }

    std::unique_ptr<IKivTaskWithSoft> &object() { return m_object; }
    bool isBusy() const { return m_busy.load() > 0; }
    qint64 lastUsed() const { return m_lastUsed.load(); }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<IKivTaskWithSoft> m_object;
    std::atomic<int> m_busy{0};
    std::atomic<qint64> m_lastUsed{QDateTime::currentMSecsSinceEpoch()};
};

class ObjectServerPrivate
{
public:
    ObjectServer *q = nullptr;
    ObjectServer::Factory factory;
    ObjectServerSettings settings;
    QHttpServer http;
    QTimer idleTimer;
    quint16 port = 0;
    bool tls = false;
    QHash<QString, std::shared_ptr<TaskHost>> hosts;
    QList<std::shared_ptr<TaskHost>> closing;

    bool authorised(const QHttpServerRequest &request) const
    {
        return sameKey(request.value(protocol::KeyHeader), settings.agentKey.toUtf8());
    }

    void create(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void call(const QString &id, const QString &operation, const QHttpServerRequest &request,
              QHttpServerResponder &&responder);
    Reply release(const QString &id, const QHttpServerRequest &request);
    void releaseHost(const QString &id);
    void setupTls();
};

void ObjectServerPrivate::create(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    if (!authorised(request))
        return answer(std::move(responder), errorResponse(Status::Unauthorized, QStringLiteral("the agent key is missing or wrong")));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto host = std::make_shared<TaskHost>();
    hosts.insert(id, host);
    QPointer<ObjectServer> server(q);
    auto releaseSelf = [server, id] {
        if (server)
            QMetaObject::invokeMethod(server, [server, id] { if (server) server->releaseObject(id); });
    };
    host->run(q, std::move(responder), [host = host.get(), factory = factory, releaseSelf, id] {
        try {
            host->object() = factory(releaseSelf);
            return jsonResponse({{QStringLiteral("id"), id}});
        } catch (const std::exception &e) {
            return errorResponse(Status::InternalServerError,
                                 QStringLiteral("ObjectServer: cannot create the task object: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

void ObjectServerPrivate::call(const QString &id, const QString &operation, const QHttpServerRequest &request,
                               QHttpServerResponder &&responder)
{
    if (!authorised(request))
        return answer(std::move(responder), errorResponse(Status::Unauthorized, QStringLiteral("the agent key is missing or wrong")));
    const auto op = operations().constFind(operation);
    if (op == operations().constEnd())
        return answer(std::move(responder), errorResponse(Status::NotFound, QStringLiteral("no operation %1").arg(operation)));
    const std::shared_ptr<TaskHost> host = hosts.value(id);
    if (!host)
        return answer(std::move(responder), errorResponse(Status::NotFound, QStringLiteral("no task object %1").arg(id)));
    QJsonObject args;
    if (!request.body().trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
        if (!doc.isObject())
            return answer(std::move(responder), errorResponse(Status::BadRequest, QStringLiteral("the body is not a JSON object")));
        args = doc.object();
    }
    host->run(q, std::move(responder), [hostPtr = host.get(), fn = *op, args, operation] {
        IKivTaskWithSoft *object = hostPtr->object().get();
        if (!object)
            return errorResponse(Status::NotFound, QStringLiteral("the task object no longer exists"));
        try {
            return Reply{QByteArrayLiteral("{\"Result\":") + fn(*object, args) + '}', Status::Ok};
        } catch (const ArgumentError &e) {
            return errorResponse(Status::BadRequest, QStringLiteral("%1: %2").arg(operation, e.message));
        } catch (const std::exception &e) {
            return errorResponse(Status::InternalServerError, QString::fromUtf8(e.what()));
        }
    });
}

Reply ObjectServerPrivate::release(const QString &id, const QHttpServerRequest &request)
{
    if (!authorised(request))
        return errorResponse(Status::Unauthorized, QStringLiteral("the agent key is missing or wrong"));
    if (!hosts.contains(id))
        return errorResponse(Status::NotFound, QStringLiteral("no task object %1").arg(id));
    releaseHost(id);
    return jsonResponse({});
}

void ObjectServerPrivate::releaseHost(const QString &id)
{
    std::shared_ptr<TaskHost> host = hosts.take(id);
    if (!host)
        return;
    // Calls already queued run first; the object dies on its own thread after them.
    closing.append(host);
    TaskHost *raw = host.get();
    host->shutdown(q, [this, raw] {
        closing.removeIf([raw](const std::shared_ptr<TaskHost> &h) { return h.get() == raw; });
    });
}

void ObjectServerPrivate::setupTls()
{
    if (settings.tlsCertificate.isEmpty() && settings.tlsKey.isEmpty())
        return;
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(settings.tlsCertificate, QSsl::Pem);
    QFile keyFile(settings.tlsKey);
    if (certs.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        throw CallError(QStringLiteral("ObjectServer::listen: cannot read the TLS certificate %1 or key %2")
                            .arg(settings.tlsCertificate, settings.tlsKey));
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        throw CallError(QStringLiteral("ObjectServer::listen: the TLS key %1 is not a PEM RSA or EC key").arg(settings.tlsKey));
    http.sslSetup(certs.first(), key);
    tls = true;
}

ObjectServer::ObjectServer(Factory factory, QObject *parent) : QObject(parent), d(std::make_unique<ObjectServerPrivate>())
{
    d->q = this;
    d->factory = std::move(factory);
    d->http.route(protocol::ObjectPath, QHttpServerRequest::Method::Post,
                  [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      d->create(request, std::move(responder));
                  });
    d->http.route(protocol::ObjectPath + QStringLiteral("/<arg>/<arg>"), QHttpServerRequest::Method::Post,
                  [this](const QString &id, const QString &operation, const QHttpServerRequest &request,
                         QHttpServerResponder &&responder) { d->call(id, operation, request, std::move(responder)); });
    d->http.route(protocol::ObjectPath + QStringLiteral("/<arg>"), QHttpServerRequest::Method::Delete,
                  [this](const QString &id, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      answer(std::move(responder), d->release(id, request));
                  });
    connect(&d->idleTimer, &QTimer::timeout, this, &ObjectServer::releaseIdleObjects);
}

ObjectServer::~ObjectServer()
{
    // The process is going away: destroy every object on its own thread and wait.
    for (const std::shared_ptr<TaskHost> &host : std::as_const(d->hosts))
        host->destroyNow();
    for (const std::shared_ptr<TaskHost> &host : std::as_const(d->closing))
        host->destroyNow();
    d->hosts.clear();
    d->closing.clear();
}

void ObjectServer::listen(const ObjectServerSettings &settings)
{
    if (settings.agentKey.isEmpty())
        throw CallError(QStringLiteral("ObjectServer::listen: no agent key is configured"));
    d->settings = settings;
    d->setupTls();
    QHostAddress address;
    if (!address.setAddress(settings.address))
        throw CallError(QStringLiteral("ObjectServer::listen: '%1' is not an address").arg(settings.address));
    d->port = d->http.listen(address, settings.port);
    if (d->port == 0)
        throw CallError(QStringLiteral("ObjectServer::listen: cannot listen on %1:%2").arg(settings.address).arg(settings.port));
    if (settings.idleSeconds > 0)
        d->idleTimer.start(qBound(1, settings.idleSeconds / 4, 30) * 1000);
}

quint16 ObjectServer::port() const { return d->port; }
bool ObjectServer::isTls() const { return d->tls; }
int ObjectServer::objectCount() const { return int(d->hosts.size()); }

void ObjectServer::releaseIdleObjects()
{
    if (d->settings.idleSeconds <= 0)
        return;
    const qint64 limit = QDateTime::currentMSecsSinceEpoch() - qint64(d->settings.idleSeconds) * 1000;
    QStringList idle;
    for (auto it = d->hosts.cbegin(); it != d->hosts.cend(); ++it) {
        if (!it.value()->isBusy() && it.value()->lastUsed() < limit)
            idle.append(it.key());
    }
    for (const QString &id : idle)
        d->releaseHost(id);
}

void ObjectServer::releaseObject(const QString &id)
{
    d->releaseHost(id);
}

} // namespace com
