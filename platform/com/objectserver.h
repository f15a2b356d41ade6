#pragma once

#include "com_global.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace com {

class IKivTaskWithSoft;
class ObjectServerPrivate;

struct ObjectServerSettings
{
    // Checks a credential (the X-Kiv-Agent-Key header) and answers whom it belongs to,
    // empty when it is refused. Required. Called on the server's threads, concurrently.
    using Authenticator = std::function<QString(const QByteArray &credential)>;

    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 0;               // 0: any free port (see ObjectServer::port())
    Authenticator authenticate;
    int idleSeconds = 600;          // objects unused this long are released
    int maxObjects = 256;           // task objects alive at once, in total
    int maxObjectsPerAgent = 4;     // and per credential owner
    int threads = 4;                // threads reading and writing connections
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 64; // 0: no limit
    int connectionIdleSeconds = 30; // a connection silent this long is closed
    int headerSeconds = 5;          // a new connection's first request header must be in within this time
    int requestSeconds = 60;        // a request's body must have arrived within this time
    // A socket listening already, handed over by whoever started the server (the service
    // manager); the server takes it over and binds no address of its own. -1: none.
    int listenSocket = -1;
    QString tlsCertificate;         // PEM files; TLS when both are set
    QString tlsKey;

    // Accepts exactly one credential, as belonging to `owner`.
    static COM_EXPORT Authenticator singleCredential(const QByteArray &credential, const QString &owner);
};

// Serves task objects over HTTP/1.1:
//   POST   /KivTask                    creates an object, answers {"id": ...}
//   POST   /KivTask/{id}/{Operation}   calls it with the arguments by name (JSON), answers
//                                      {"Result": ...}, or the raw bytes of a file body
//   DELETE /KivTask/{id}               releases it
// Every request carries its agent's credential in the header X-Kiv-Agent-Key. The
// credential, the route and the declared size are checked before any body is read, and
// an object answers only the owner of the credential that created it. Each object is
// created, called and destroyed on a worker thread of its own, one call at a time, so an
// object's database session never changes threads; calls of different objects run in
// parallel. Connections are served by a small pool of threads that never wait for an
// object. A call that fails as a whole answers 500 with {"error": ...}; a refused request
// answers 4xx or 503 with the reason, and with Retry-After when it may be made again.
// An agent at its limit of objects that asks for one more gets it in place of its oldest
// object with no call running (the object of an agent that crashed or gave up).
// A connection must send each request's whole header within a deadline (headerSeconds
// for its first, connectionIdleSeconds after an answer), and one address holds at most
// maxConnectionsPerAddress connections, so slow or idle clients cannot take the slots
// agents need.
class COM_EXPORT ObjectServer : public QObject
{
    Q_OBJECT
public:
    // Creates one task object for the agent `owner`; runs on the object's worker thread.
    // releaseSelf may be called (from that thread) when the object's own failure has
    // ended it; the server then releases it after the current call.
    using Factory = std::function<std::unique_ptr<IKivTaskWithSoft>(const QString &owner,
                                                                    std::function<void()> releaseSelf)>;

    explicit ObjectServer(Factory factory, QObject *parent = nullptr);
    ~ObjectServer() override;

    // Throws CallError when the settings lack an authenticator, the TLS files cannot be
    // read or the address cannot be bound.
    void listen(const ObjectServerSettings &settings);
    quint16 port() const;
    bool isTls() const;
    int objectCount() const;
    // Releases objects idle past the configured time; runs on a timer as well.
    void releaseIdleObjects();
    // Releases one object from outside (its own failure ended it).
    void releaseObject(const QString &id);

private:
    std::unique_ptr<ObjectServerPrivate> d;
};

} // namespace com
