#include "objectserver.h"

#include "besideanswer.h"
#include "callerror.h"
#include "ikivtask.h"
#include "taskprotocol_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace com {

namespace {

class SentBody;

// The works a call running on this thread hands to BesideAnswer, and the body it opens
// (AnswerBody); none outside a call.
struct CallExtras
{
    std::vector<std::function<void()>> works;
    std::shared_ptr<SentBody> body;
};
thread_local CallExtras *t_callExtras = nullptr;

// Collects the works of one call while it runs. Works not taken (the call failed) run
// when the call's scope ends, before its answer, their failures being theirs to report.
class BesideAnswerScope
{
public:
    BesideAnswerScope() : m_outer(t_callExtras) { t_callExtras = &m_extras; }
    ~BesideAnswerScope()
    {
        t_callExtras = m_outer;
        for (const std::function<void()> &work : m_extras.works) {
            try {
                work();
            } catch (...) {
            }
        }
    }
    BesideAnswerScope(const BesideAnswerScope &) = delete;
    BesideAnswerScope &operator=(const BesideAnswerScope &) = delete;

    std::vector<std::function<void()>> takeWorks() { return std::exchange(m_extras.works, {}); }
    std::shared_ptr<SentBody> takeBody() { return std::exchange(m_extras.body, {}); }

private:
    CallExtras m_extras;
    CallExtras *m_outer;
};

// The body of an answer that goes out while works of its call still run on the object's
// thread: the bytes the works put go out as soon as every byte before them is there, and
// the last byte only once the works have ended well, so that the caller sees the call fail
// when one of them fails.
class SentBody : public AnswerBody
{
public:
    explicit SentBody(qsizetype size) : AnswerBody(size, true) {}

    // A body whose bytes are all there; only its end waits for the works.
    explicit SentBody(const QByteArray &whole) : AnswerBody(whole) {}

    void setWorks(std::vector<std::function<void()>> works) { m_works = std::move(works); }

    // Runs the works (on the object's thread), then ends the body: short of its size it
    // fails. Wakes a connection waiting for either. Returns the first failure, empty when
    // none failed.
    QString runWorks()
    {
        QString failure;
        for (const std::function<void()> &work : m_works) {
            try {
                work();
            } catch (const std::exception &e) {
                if (failure.isEmpty())
                    failure = QString::fromUtf8(e.what());
            } catch (...) {
                if (failure.isEmpty())
                    failure = QStringLiteral("the call's work failed");
            }
        }
        m_works.clear();
        std::lock_guard lock(m_mutex);
        if (failure.isEmpty() && m_filled < m_size)
            failure = QStringLiteral("the answer's body ended after %1 of its %2 bytes").arg(m_filled).arg(m_size);
        m_state = failure.isEmpty() ? State::Done : State::Failed;
        changed();
        return failure;
    }

    // The connection's side: the bytes from pos on, as many as are there and fit in max,
    // all but the last before the works end. With none to send yet the connection is
    // suspended until more come.
    ssize_t read(MHD_Connection *connection, uint64_t pos, char *buf, size_t max)
    {
        qsizetype ready = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_state == State::Failed || pos >= uint64_t(m_size))
                return MHD_CONTENT_READER_END_WITH_ERROR;
            ready = m_state == State::Done ? m_filled : std::min(m_filled, m_size - 1);
            if (qsizetype(pos) >= ready) {
                MHD_suspend_connection(connection);
                m_waiting = connection;
                return 0;
            }
        }
        // Bytes below m_filled are never written again.
        const size_t n = size_t(std::min<uint64_t>(max, uint64_t(ready) - pos));
        std::memcpy(buf, m_bytes.constData() + pos, n);
        return ssize_t(n);
    }

protected:
    void changed() override
    {
        if (m_waiting)
            MHD_resume_connection(std::exchange(m_waiting, nullptr));
    }

private:
    enum class State { Running, Done, Failed };
    std::vector<std::function<void()>> m_works;
    State m_state = State::Running;
    MHD_Connection *m_waiting = nullptr;
};

// A body outside a served call: it only collects its bytes.
class CollectedBody : public AnswerBody
{
public:
    explicit CollectedBody(qsizetype size) : AnswerBody(size, false) {}
};

// An answer, made on a worker thread and written by the connection's thread.
struct Reply
{
    unsigned status = MHD_HTTP_OK;
    QByteArray body;
    const char *contentType = protocol::JsonType;
    int retryAfterSeconds = 0; // > 0: the same request may be made again after this time
    std::shared_ptr<SentBody> sent; // set: the body's bytes come from there, its end waits for the call's works
};

Reply jsonReply(const QJsonObject &body, unsigned status = MHD_HTTP_OK)
{
    return {status, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

Reply errorReply(unsigned status, const QString &message)
{
    return jsonReply({{QStringLiteral("error"), message}}, status);
}

// The answer to a request that comes while the server stops.
Reply stoppingReply()
{
    Reply refusal = errorReply(MHD_HTTP_SERVICE_UNAVAILABLE, QStringLiteral("the server is stopping"));
    refusal.retryAfterSeconds = protocol::BusyRetrySeconds;
    return refusal;
}

Reply resultReply(const QJsonValue &value)
{
    return {MHD_HTTP_OK, QByteArrayLiteral("{\"Result\":") + protocol::valueText(value) + '}'};
}

// The server's side of one operation of the table: unpacks the arguments, calls the
// object, packs the result.
struct ServerOperation
{
    qsizetype maxRequestBytes = 0;
    bool rawResult = false;
    std::function<Reply(IKivTaskWithSoft &, const QJsonObject &)> call;
};

template<typename Args, typename Op, std::size_t... I>
Args unpackArguments(const Op &op, const QJsonObject &args, std::index_sequence<I...>)
{
    // Braced initialisation reads the arguments in order.
    return Args{protocol::Codec<std::tuple_element_t<I, Args>>::fromJson(args.value(op.argNames[I]), op.argNames[I])...};
}

template<typename Op>
ServerOperation serverOperation(const Op &op)
{
    return {op.maxRequestBytes, op.resultForm == protocol::ResultForm::Raw, [&op](IKivTaskWithSoft &object, const QJsonObject &json) -> Reply {
                using Args = typename Op::Traits::Args;
                using Result = typename Op::Traits::Result;
                const Args args = unpackArguments<Args>(op, json, std::make_index_sequence<std::tuple_size_v<Args>>());
                const auto call = [&object](const auto &...a) { return (object.*Op::method)(a...); };
                if constexpr (std::is_void_v<Result>) {
                    std::apply(call, args);
                    return resultReply(QJsonValue());
                } else {
                    Result result = std::apply(call, args);
                    if constexpr (std::is_same_v<Result, QByteArray>) {
                        if (op.resultForm == protocol::ResultForm::Raw)
                            return {MHD_HTTP_OK, std::move(result), protocol::RawType};
                    }
                    return resultReply(protocol::Codec<Result>::toJson(result));
                }
            }};
}

const QHash<QString, ServerOperation> &serverOperations()
{
    static const QHash<QString, ServerOperation> table = [] {
        QHash<QString, ServerOperation> t;
        std::apply([&t](const auto &...op) { (t.insert(QString(op.name), serverOperation(op)), ...); },
                   protocol::operations());
        return t;
    }();
    return table;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Compares in time independent of where the texts differ.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
}

// Requests of the object's life (create, release) carry no body.
constexpr qsizetype LifeRequest = 1024;

} // namespace

// One task object with its worker thread. Everything touching the object runs there.
class TaskHost
{
public:
    explicit TaskHost(const QString &owner) : m_owner(owner)
    {
        m_context.moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("TaskObject"));
        m_thread.start();
    }

    ~TaskHost()
    {
        m_thread.quit();
        m_thread.wait();
    }

    // Runs fn on the worker thread, then hands its reply to done there as well; then runs
    // the works the reply's end waits for, while the reply is being sent.
    void run(std::function<Reply()> fn, std::function<void(Reply &&)> done)
    {
        ++m_busy;
        QMetaObject::invokeMethod(&m_context, [this, fn = std::move(fn), done = std::move(done)] {
            Reply reply = fn();
            const std::shared_ptr<SentBody> sent = reply.sent;
            done(std::move(reply));
            if (sent)
                sent->runWorks();
            m_lastUsed.store(QDateTime::currentMSecsSinceEpoch());
            --m_busy;
        });
    }

    // Destroys the object on its thread after the calls already queued; `done` runs
    // afterwards on the thread of `receiver`.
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
    const QString &owner() const { return m_owner; }
    bool isBusy() const { return m_busy.load() > 0; }
    qint64 lastUsed() const { return m_lastUsed.load(); }

private:
    QString m_owner;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<IKivTaskWithSoft> m_object;
    std::atomic<int> m_busy{0};
    std::atomic<qint64> m_lastUsed{QDateTime::currentMSecsSinceEpoch()};
};

// One request, from its headers to its answer.
struct PendingRequest
{
    enum class Kind { Create, Call, Release };
    Kind kind = Kind::Create;
    QString id;
    QString operation;
    const ServerOperation *op = nullptr;
    QString owner;
    QByteArray body;
    qsizetype limit = 0;
    qint64 deadline = 0;
    bool dispatched = false;
    bool answered = false;
    Reply reply;
};

// The time by which a connection's next request header must be in; 0 while a request's
// body is read or its answer made and sent.
struct HeaderWatch
{
    MHD_socket fd = MHD_INVALID_SOCKET;
    std::atomic<qint64> deadline{0};
};

class ObjectServerPrivate
{
public:
    ObjectServer *q = nullptr;
    ObjectServer::Factory factory;
    ObjectServerSettings settings;
    MHD_Daemon *daemon = nullptr;
    QByteArray tlsCertificate;
    QByteArray tlsKey;
    QTimer idleTimer;
    quint16 port = 0;
    bool tls = false;

    mutable std::mutex mutex;   // guards hosts, closing and closed
    QHash<QString, std::shared_ptr<TaskHost>> hosts;
    QList<std::shared_ptr<TaskHost>> closing;
    bool closed = false;        // stopping: no object is made or called any more

    std::mutex watchMutex;      // guards watches and stopping
    std::unordered_set<HeaderWatch *> watches;
    std::condition_variable watchWake;
    bool stopping = false;
    std::thread headerCutter;

    static void onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                             MHD_ConnectionNotificationCode code);
    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url, const char *method,
                                const char *version, const char *uploadData, size_t *uploadSize, void **state);
    static void onCompleted(void *cls, MHD_Connection *connection, void **state, MHD_RequestTerminationCode code);

    std::optional<Reply> admit(PendingRequest &request, MHD_Connection *connection, const char *url, const char *method);
    std::optional<Reply> dispatch(PendingRequest &request, MHD_Connection *connection);
    std::optional<Reply> create(PendingRequest &request, MHD_Connection *connection);
    std::optional<Reply> call(PendingRequest &request, MHD_Connection *connection);
    void runSuspended(TaskHost &host, PendingRequest &request, MHD_Connection *connection, std::function<Reply()> fn);
    Reply release(const PendingRequest &request);
    std::shared_ptr<TaskHost> ownedHost(const PendingRequest &request, Reply *refusal) const;
    QString oldestIdleObject(const QString &owner) const;
    void releaseHost(const QString &id);
    std::shared_ptr<TaskHost> takeHost(const QString &id);
    void shutdownHost(const std::shared_ptr<TaskHost> &host);
    static void setHeaderDeadline(MHD_Connection *connection, qint64 deadline);
    void cutLateHeaders();
    void setupTls();
    void start(const QHostAddress &address);
    void stop();
};

namespace {

// What the connection's reader of a sent body holds.
struct SentBodyReader
{
    std::shared_ptr<SentBody> body;
    MHD_Connection *connection = nullptr;

    static ssize_t read(void *cls, uint64_t pos, char *buf, size_t max)
    {
        auto *reader = static_cast<SentBodyReader *>(cls);
        return reader->body->read(reader->connection, pos, buf, max);
    }
};

// The block in which a sent body is handed to the connection.
constexpr size_t SentBodyBlock = 256 * 1024;

MHD_Response *createResponse(MHD_Connection *connection, Reply &reply)
{
    if (reply.sent) {
        const uint64_t size = uint64_t(reply.sent->size());
        auto *reader = new SentBodyReader{std::move(reply.sent), connection};
        MHD_Response *response = MHD_create_response_from_callback(
            size, SentBodyBlock, &SentBodyReader::read, reader, [](void *cls) { delete static_cast<SentBodyReader *>(cls); });
        if (!response)
            delete reader;
        return response;
    }
    auto *held = new QByteArray(std::move(reply.body));
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->size()), held->data(), [](void *cls) { delete static_cast<QByteArray *>(cls); }, held);
    if (!response)
        delete held;
    return response;
}

MHD_Result queueReply(MHD_Connection *connection, Reply &&reply)
{
    MHD_Response *response = createResponse(connection, reply);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType);
    if (reply.retryAfterSeconds > 0)
        MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                                QByteArray::number(reply.retryAfterSeconds).constData());
    const MHD_Result result = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    return result;
}

} // namespace

// Called by the connection threads: once when the headers are in, once per piece of the
// body, once when the body is complete, and once more after a suspended call resumes.
MHD_Result ObjectServerPrivate::onRequest(void *cls, MHD_Connection *connection, const char *url, const char *method,
                                          const char *, const char *uploadData, size_t *uploadSize, void **state)
{
    auto *d = static_cast<ObjectServerPrivate *>(cls);
    auto *request = static_cast<PendingRequest *>(*state);
    if (!request) {
        // The header is in: the body and the answer have limits of their own.
        setHeaderDeadline(connection, 0);
        request = new PendingRequest;
        *state = request;
        if (std::optional<Reply> refusal = d->admit(*request, connection, url, method))
            return queueReply(connection, std::move(*refusal));
        return MHD_YES;
    }
    if (request->answered)
        return queueReply(connection, std::move(request->reply));
    if (*uploadSize > 0) {
        if (request->body.size() + qsizetype(*uploadSize) > request->limit)
            return queueReply(connection, errorReply(MHD_HTTP_CONTENT_TOO_LARGE,
                                                     QStringLiteral("the request is larger than %1 bytes").arg(request->limit)));
        if (QDateTime::currentMSecsSinceEpoch() > request->deadline)
            return MHD_NO;
        request->body.append(uploadData, qsizetype(*uploadSize));
        *uploadSize = 0;
        return MHD_YES;
    }
    if (request->dispatched)
        return MHD_YES;
    request->dispatched = true;
    if (std::optional<Reply> reply = d->dispatch(*request, connection))
        return queueReply(connection, std::move(*reply));
    return MHD_YES;
}

void ObjectServerPrivate::onCompleted(void *cls, MHD_Connection *connection, void **state, MHD_RequestTerminationCode)
{
    delete static_cast<PendingRequest *>(*state);
    *state = nullptr;
    // A connection kept open must bring its next request's whole header within the time
    // it may stay silent.
    const auto *d = static_cast<ObjectServerPrivate *>(cls);
    setHeaderDeadline(connection,
                      QDateTime::currentMSecsSinceEpoch() + qint64(qMax(1, d->settings.connectionIdleSeconds)) * 1000);
}

void ObjectServerPrivate::onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                                       MHD_ConnectionNotificationCode code)
{
    auto *d = static_cast<ObjectServerPrivate *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info)
            return;
        auto *watch = new HeaderWatch;
        watch->fd = info->connect_fd;
        watch->deadline = QDateTime::currentMSecsSinceEpoch() + qint64(qMax(1, d->settings.headerSeconds)) * 1000;
        std::lock_guard lock(d->watchMutex);
        d->watches.insert(watch);
        *socketContext = watch;
    } else if (auto *watch = static_cast<HeaderWatch *>(*socketContext)) {
        // The library closes the socket only after this returns, so the cutter never
        // touches a socket number that may have been given to another connection.
        {
            std::lock_guard lock(d->watchMutex);
            d->watches.erase(watch);
        }
        delete watch;
        *socketContext = nullptr;
    }
}

void ObjectServerPrivate::setHeaderDeadline(MHD_Connection *connection, qint64 deadline)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (auto *watch = info ? static_cast<HeaderWatch *>(info->socket_context) : nullptr)
        watch->deadline = deadline;
}

// Runs on a thread of its own: shuts the sockets of connections whose header is late, which
// the connection threads then see as closed by the client.
void ObjectServerPrivate::cutLateHeaders()
{
    std::unique_lock lock(watchMutex);
    while (!stopping) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (HeaderWatch *watch : watches) {
            const qint64 deadline = watch->deadline;
            if (deadline > 0 && deadline < now) {
                watch->deadline = 0;
                ::shutdown(watch->fd, SHUT_RDWR);
            }
        }
        watchWake.wait_for(lock, std::chrono::milliseconds(200));
    }
}

// Everything that can be known from the headers: the route, the credential and the
// declared size. A refusal is answered before any body is read.
std::optional<Reply> ObjectServerPrivate::admit(PendingRequest &request, MHD_Connection *connection, const char *url,
                                                const char *method)
{
    const QStringList parts = QString::fromUtf8(url).split(QLatin1Char('/'));
    // "/KivTask[/id[/Operation]]" splits into "", "KivTask", ...
    if (parts.size() < 2 || parts.size() > 4 || !parts.at(0).isEmpty()
        || QLatin1Char('/') + parts.at(1) != protocol::ObjectPath)
        return errorReply(MHD_HTTP_NOT_FOUND, QStringLiteral("no such resource"));
    const bool post = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
    const bool del = std::strcmp(method, MHD_HTTP_METHOD_DELETE) == 0;
    if (parts.size() == 2 && post) {
        request.kind = PendingRequest::Kind::Create;
        request.limit = LifeRequest;
    } else if (parts.size() == 3 && del) {
        request.kind = PendingRequest::Kind::Release;
        request.id = parts.at(2);
        request.limit = LifeRequest;
    } else if (parts.size() == 4 && post) {
        request.kind = PendingRequest::Kind::Call;
        request.id = parts.at(2);
        request.operation = parts.at(3);
        const auto op = serverOperations().constFind(request.operation);
        if (op == serverOperations().constEnd())
            return errorReply(MHD_HTTP_NOT_FOUND, QStringLiteral("no operation %1").arg(request.operation));
        request.op = &op.value();
        request.limit = op->maxRequestBytes;
    } else {
        return errorReply(MHD_HTTP_METHOD_NOT_ALLOWED, QStringLiteral("%1 is not allowed here").arg(QLatin1String(method)));
    }

    const char *credential = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, protocol::CredentialHeader);
    request.owner = credential && *credential ? settings.authenticate(QByteArray(credential)) : QString();
    if (request.owner.isEmpty())
        return errorReply(MHD_HTTP_UNAUTHORIZED, QStringLiteral("the agent's credential is missing or not valid"));

    if (const char *length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        bool ok = false;
        const qint64 declared = QByteArray(length).toLongLong(&ok);
        if (!ok || declared > request.limit)
            return errorReply(MHD_HTTP_CONTENT_TOO_LARGE,
                              QStringLiteral("the request is larger than %1 bytes").arg(request.limit));
        request.body.reserve(qsizetype(declared));
    }
    request.deadline = QDateTime::currentMSecsSinceEpoch() + qint64(settings.requestSeconds) * 1000;
    return std::nullopt;
}

std::optional<Reply> ObjectServerPrivate::dispatch(PendingRequest &request, MHD_Connection *connection)
{
    switch (request.kind) {
    case PendingRequest::Kind::Create:
        return create(request, connection);
    case PendingRequest::Kind::Call:
        return call(request, connection);
    case PendingRequest::Kind::Release:
        return release(request);
    }
    return errorReply(MHD_HTTP_INTERNAL_SERVER_ERROR, QStringLiteral("unknown request"));
}

std::optional<Reply> ObjectServerPrivate::create(PendingRequest &request, MHD_Connection *connection)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QPointer<ObjectServer> server(q);
    auto releaseSelf = [server, id] {
        if (server)
            QMetaObject::invokeMethod(server, [server, id] { if (server) server->releaseObject(id); });
    };
    std::shared_ptr<TaskHost> replaced;
    {
        std::lock_guard lock(mutex);
        if (closed)
            return stoppingReply();
        int own = 0;
        for (const std::shared_ptr<TaskHost> &h : std::as_const(hosts))
            own += h->owner() == request.owner ? 1 : 0;
        if (own >= settings.maxObjectsPerAgent) {
            // An agent asks for another object only when it lost or gave up one of its own:
            // the oldest one no call holds makes room.
            const QString oldest = oldestIdleObject(request.owner);
            if (oldest.isEmpty()) {
                Reply refusal = errorReply(MHD_HTTP_TOO_MANY_REQUESTS,
                                           QStringLiteral("the agent holds its limit of %1 task objects, each of them busy")
                                               .arg(settings.maxObjectsPerAgent));
                refusal.retryAfterSeconds = protocol::BusyRetrySeconds;
                return refusal;
            }
            replaced = takeHost(oldest);
        } else if (hosts.size() >= settings.maxObjects) {
            Reply refusal = errorReply(MHD_HTTP_SERVICE_UNAVAILABLE,
                                       QStringLiteral("the server holds its limit of %1 task objects").arg(settings.maxObjects));
            refusal.retryAfterSeconds = protocol::BusyRetrySeconds;
            return refusal;
        }
        const auto host = std::make_shared<TaskHost>(request.owner);
        hosts.insert(id, host);
        runSuspended(*host, request, connection,
            [host = host.get(), factory = factory, releaseSelf, id, owner = request.owner]() -> Reply {
                try {
                    host->object() = factory(owner, releaseSelf);
                    if (!host->object())
                        return errorReply(MHD_HTTP_INTERNAL_SERVER_ERROR, QStringLiteral("ObjectServer: no task object was made"));
                    return jsonReply({{QStringLiteral("id"), id}});
                } catch (const std::exception &e) {
                    return errorReply(MHD_HTTP_INTERNAL_SERVER_ERROR,
                                      QStringLiteral("ObjectServer: cannot create the task object: %1").arg(QString::fromUtf8(e.what())));
                }
            });
    }
    if (replaced)
        shutdownHost(replaced);
    return std::nullopt;
}

// Suspends the connection until fn, run on the object's thread, has made its answer.
// Called under the mutex, so that stop() lets the object go only after fn has run.
void ObjectServerPrivate::runSuspended(TaskHost &host, PendingRequest &request, MHD_Connection *connection,
                                       std::function<Reply()> fn)
{
    MHD_suspend_connection(connection);
    PendingRequest *pending = &request;
    host.run(std::move(fn), [pending, connection](Reply &&reply) {
        pending->reply = std::move(reply);
        pending->answered = true;
        MHD_resume_connection(connection);
    });
}

// Called under the mutex.
std::shared_ptr<TaskHost> ObjectServerPrivate::ownedHost(const PendingRequest &request, Reply *refusal) const
{
    if (closed) {
        *refusal = stoppingReply();
        return nullptr;
    }
    std::shared_ptr<TaskHost> host = hosts.value(request.id);
    if (!host)
        *refusal = errorReply(MHD_HTTP_NOT_FOUND, QStringLiteral("no task object %1").arg(request.id));
    else if (host->owner() != request.owner)
        *refusal = errorReply(MHD_HTTP_FORBIDDEN, QStringLiteral("the task object %1 belongs to another agent").arg(request.id));
    else
        return host;
    return nullptr;
}

std::optional<Reply> ObjectServerPrivate::call(PendingRequest &request, MHD_Connection *connection)
{
    std::lock_guard lock(mutex);
    Reply refusal;
    const std::shared_ptr<TaskHost> host = ownedHost(request, &refusal);
    if (!host)
        return refusal;
    runSuspended(*host, request, connection,
        [hostPtr = host.get(), op = request.op, name = request.operation, body = request.body]() -> Reply {
            IKivTaskWithSoft *object = hostPtr->object().get();
            if (!object)
                return errorReply(MHD_HTTP_NOT_FOUND, QStringLiteral("the task object no longer exists"));
            QJsonObject args;
            if (!body.trimmed().isEmpty()) {
                const QJsonDocument doc = QJsonDocument::fromJson(body);
                if (!doc.isObject())
                    return errorReply(MHD_HTTP_BAD_REQUEST, QStringLiteral("%1: the body is not a JSON object").arg(name));
                args = doc.object();
            }
            try {
                BesideAnswerScope beside;
                Reply reply = op->call(*object, args);
                std::vector<std::function<void()>> works = beside.takeWorks();
                if (std::shared_ptr<SentBody> body = beside.takeBody()) {
                    // The opened body is the answer; the works fill it while it goes out.
                    if (!op->rawResult)
                        throw CallError(QStringLiteral("%1: its answer is not raw bytes").arg(name));
                    body->setWorks(std::move(works));
                    Reply sent{MHD_HTTP_OK, QByteArray(), protocol::RawType};
                    sent.sent = std::move(body);
                    return sent;
                }
                if (!works.empty()) {
                    // Only a body has bytes to send while the works run.
                    if (reply.status == MHD_HTTP_OK && !reply.body.isEmpty()) {
                        reply.sent = std::make_shared<SentBody>(reply.body);
                        reply.sent->setWorks(std::move(works));
                        reply.body.clear();
                    } else {
                        SentBody none(0);
                        none.setWorks(std::move(works));
                        const QString failure = none.runWorks();
                        if (!failure.isEmpty() && reply.status == MHD_HTTP_OK)
                            return errorReply(MHD_HTTP_INTERNAL_SERVER_ERROR, failure);
                    }
                }
                return reply;
            } catch (const protocol::WireError &e) {
                return errorReply(MHD_HTTP_BAD_REQUEST, QStringLiteral("%1: argument %2").arg(name, e.message));
            } catch (const AccessError &e) {
                return errorReply(MHD_HTTP_FORBIDDEN, e.message());
            } catch (const BusyError &e) {
                Reply busy = errorReply(MHD_HTTP_SERVICE_UNAVAILABLE, e.message());
                busy.retryAfterSeconds = protocol::BusyRetrySeconds;
                return busy;
            } catch (const std::exception &e) {
                return errorReply(MHD_HTTP_INTERNAL_SERVER_ERROR, QString::fromUtf8(e.what()));
            }
        });
    return std::nullopt;
}

Reply ObjectServerPrivate::release(const PendingRequest &request)
{
    std::shared_ptr<TaskHost> host;
    {
        std::lock_guard lock(mutex);
        Reply refusal;
        if (!ownedHost(request, &refusal))
            return refusal;
        host = takeHost(request.id);
    }
    shutdownHost(host);
    return jsonReply({});
}

// The owner's object that was used longest ago and runs no call; empty when each is busy.
// Called under the mutex.
QString ObjectServerPrivate::oldestIdleObject(const QString &owner) const
{
    QString oldest;
    qint64 oldestUse = 0;
    for (auto it = hosts.cbegin(); it != hosts.cend(); ++it) {
        const TaskHost &h = *it.value();
        if (h.owner() != owner || h.isBusy())
            continue;
        if (oldest.isEmpty() || h.lastUsed() < oldestUse) {
            oldest = it.key();
            oldestUse = h.lastUsed();
        }
    }
    return oldest;
}

void ObjectServerPrivate::releaseHost(const QString &id)
{
    std::shared_ptr<TaskHost> host;
    {
        std::lock_guard lock(mutex);
        host = takeHost(id);
    }
    if (host)
        shutdownHost(host);
}

// Takes the object out of those served, into those closing. Called under the mutex.
std::shared_ptr<TaskHost> ObjectServerPrivate::takeHost(const QString &id)
{
    std::shared_ptr<TaskHost> host = hosts.take(id);
    if (host)
        closing.append(host);
    return host;
}

void ObjectServerPrivate::shutdownHost(const std::shared_ptr<TaskHost> &host)
{
    // Calls already queued run first; the object dies on its own thread after them.
    TaskHost *raw = host.get();
    host->shutdown(q, [this, raw] {
        std::shared_ptr<TaskHost> last;
        std::lock_guard lock(mutex);
        for (qsizetype i = 0; i < closing.size(); ++i) {
            if (closing.at(i).get() == raw) {
                last = closing.takeAt(i);
                break;
            }
        }
    });
}

void ObjectServerPrivate::setupTls()
{
    if (settings.tlsCertificate.isEmpty() && settings.tlsKey.isEmpty())
        return;
    QFile certFile(settings.tlsCertificate);
    QFile keyFile(settings.tlsKey);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        throw CallError(QStringLiteral("ObjectServer::listen: cannot read the TLS certificate %1 or key %2")
                            .arg(settings.tlsCertificate, settings.tlsKey));
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
        throw CallError(QStringLiteral("ObjectServer::listen: this build of the HTTP library has no TLS"));
    // The library wants NUL-terminated PEM text.
    tlsCertificate = certFile.readAll() + '\0';
    tlsKey = keyFile.readAll() + '\0';
    tls = true;
}

void ObjectServerPrivate::start(const QHostAddress &address)
{
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr *bind = nullptr;
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(settings.port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&v6.sin6_addr, &a, sizeof a);
        bind = reinterpret_cast<const sockaddr *>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(settings.port);
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        bind = reinterpret_cast<const sockaddr *>(&v4);
    }
    std::vector<MHD_OptionItem> options{
        {MHD_OPTION_THREAD_POOL_SIZE, qMax(1, settings.threads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, qMax(1, settings.maxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, qMax(0, settings.maxConnectionsPerAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, qMax(1, settings.connectionIdleSeconds), nullptr},
        // Bounds the headers of a request as well as the buffers of a connection.
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, 64 * 1024, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&ObjectServerPrivate::onCompleted), this},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&ObjectServerPrivate::onConnection), this},
    };
    if (settings.listenSocket >= 0)
        options.push_back({MHD_OPTION_LISTEN_SOCKET, settings.listenSocket, nullptr});
    else
        options.push_back({MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr *>(bind)});
    if (tls) {
        flags |= MHD_USE_TLS;
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, tlsCertificate.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, tlsKey.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &ObjectServerPrivate::onRequest, this, MHD_OPTION_ARRAY,
                              options.data(), MHD_OPTION_END);
    if (!daemon && settings.listenSocket >= 0)
        throw CallError(QStringLiteral("ObjectServer::listen: cannot serve on the socket %1 handed over").arg(settings.listenSocket));
    if (!daemon)
        throw CallError(QStringLiteral("ObjectServer::listen: cannot listen on %1:%2").arg(settings.address).arg(settings.port));
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    port = info ? info->port : settings.port;
    headerCutter = std::thread([this] { cutLateHeaders(); });
}

void ObjectServerPrivate::stop()
{
    if (!daemon)
        return;
    // No new connections (the listening socket is ours again once the library lets it
    // go), and no new calls: requests that come now are told to come back. Then every
    // object finishes the calls it was handed, whose answers wake their connections, and
    // dies; then the connections close. The library refuses to stop while a connection
    // still waits for its answer.
    const MHD_socket listening = MHD_quiesce_daemon(daemon);
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    QList<std::shared_ptr<TaskHost>> all;
    {
        std::lock_guard lock(mutex);
        closed = true;
        all = hosts.values() + closing;
        hosts.clear();
        closing.clear();
    }
    for (const std::shared_ptr<TaskHost> &host : std::as_const(all))
        host->destroyNow();
    all.clear();
    {
        std::lock_guard lock(watchMutex);
        stopping = true;
    }
    watchWake.notify_all();
    headerCutter.join();
    MHD_stop_daemon(daemon);
    daemon = nullptr;
}

void BesideAnswer::run(std::function<void()> work)
{
    if (t_callExtras)
        t_callExtras->works.push_back(std::move(work));
    else
        work();
}

AnswerBody::AnswerBody(qsizetype size, bool sent) : m_bytes(qMax<qsizetype>(size, 0), Qt::Uninitialized), m_size(qMax<qsizetype>(size, 0)), m_sent(sent)
{
    m_data = m_bytes.data();
}

AnswerBody::AnswerBody(const QByteArray &whole) : m_bytes(whole), m_size(whole.size()), m_filled(whole.size()), m_sent(true) {}

AnswerBody::~AnswerBody() = default;

std::shared_ptr<AnswerBody> AnswerBody::open(qsizetype size)
{
    if (size <= 0)
        throw CallError(QStringLiteral("AnswerBody::open: a body of %1 bytes").arg(size));
    if (!t_callExtras)
        return std::make_shared<CollectedBody>(size);
    if (t_callExtras->body)
        throw CallError(QStringLiteral("AnswerBody::open: the call has opened its answer's body already"));
    t_callExtras->body = std::make_shared<SentBody>(size);
    return t_callExtras->body;
}

void AnswerBody::write(qsizetype at, const char *data, qsizetype count)
{
    std::lock_guard lock(m_mutex);
    const qsizetype end = at + count;
    // The bytes must be new: not before m_filled, not in a range put ahead.
    const auto next = m_ahead.lower_bound(at);
    const bool overlaps = (next != m_ahead.end() && next->first < end)
        || (next != m_ahead.begin() && std::prev(next)->second > at);
    if (at < m_filled || count < 0 || end > m_size || overlaps)
        throw CallError(QStringLiteral("AnswerBody::write: bytes %1 to %2 of a body of %3, %4 of them there already")
                            .arg(at).arg(end).arg(m_size).arg(m_filled));
    // Under the lock, so that no reader can take bytes the other writers have not put yet;
    // readers copy only bytes before m_filled, which nobody writes again.
    if (count > 0)
        std::memcpy(m_data + at, data, size_t(count));
    if (at > m_filled) {
        m_ahead.emplace(at, end);
        return;
    }
    m_filled = end;
    for (auto it = m_ahead.begin(); it != m_ahead.end() && it->first == m_filled; it = m_ahead.erase(it))
        m_filled = it->second;
    changed();
}

qsizetype AnswerBody::filled() const
{
    std::lock_guard lock(m_mutex);
    return m_filled;
}

QByteArray AnswerBody::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_filled == m_size ? m_bytes : QByteArray();
}

ObjectServerSettings::Authenticator ObjectServerSettings::singleCredential(const QByteArray &credential,
                                                                          const QString &owner)
{
    return [credential, owner](const QByteArray &presented) {
        return !credential.isEmpty() && sameBytes(presented, credential) ? owner : QString();
    };
}

ObjectServer::ObjectServer(Factory factory, QObject *parent) : QObject(parent), d(std::make_unique<ObjectServerPrivate>())
{
    d->q = this;
    d->factory = std::move(factory);
    connect(&d->idleTimer, &QTimer::timeout, this, &ObjectServer::releaseIdleObjects);
}

ObjectServer::~ObjectServer()
{
    d->stop();
}

void ObjectServer::listen(const ObjectServerSettings &settings)
{
    if (!settings.authenticate)
        throw CallError(QStringLiteral("ObjectServer::listen: no way to check the agents' credentials is configured"));
    d->settings = settings;
    d->setupTls();
    QHostAddress address;
    if (settings.listenSocket < 0 && !address.setAddress(settings.address))
        throw CallError(QStringLiteral("ObjectServer::listen: '%1' is not an address").arg(settings.address));
    d->start(address);
    if (settings.idleSeconds > 0)
        d->idleTimer.start(qBound(1, settings.idleSeconds / 4, 30) * 1000);
}

quint16 ObjectServer::port() const { return d->port; }
bool ObjectServer::isTls() const { return d->tls; }

int ObjectServer::objectCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->hosts.size());
}

void ObjectServer::releaseIdleObjects()
{
    if (d->settings.idleSeconds <= 0)
        return;
    const qint64 limit = QDateTime::currentMSecsSinceEpoch() - qint64(d->settings.idleSeconds) * 1000;
    QStringList idle;
    {
        std::lock_guard lock(d->mutex);
        for (auto it = d->hosts.cbegin(); it != d->hosts.cend(); ++it) {
            if (!it.value()->isBusy() && it.value()->lastUsed() < limit)
                idle.append(it.key());
        }
    }
    for (const QString &id : idle)
        d->releaseHost(id);
}

void ObjectServer::releaseObject(const QString &id)
{
    d->releaseHost(id);
}

} // namespace com
