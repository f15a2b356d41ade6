#pragma once

#include "com_global.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QHostAddress;
QT_END_NAMESPACE

namespace com {

class IKivTaskWithSoft;
class ObjectServerPrivate;

struct ObjectServerSettings
{
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 0;          // 0: any free port (see ObjectServer::port())
    QString agentKey;          // required: every request must present it
    int idleSeconds = 600;     // objects unused this long are released
    QString tlsCertificate;    // PEM files; TLS when both are set
    QString tlsKey;
};

// Serves task objects over HTTP/1.1 with JSON bodies:
//   POST   /KivTask                    creates an object, answers {"id": ...}
//   POST   /KivTask/{id}/{Operation}   calls it with the arguments by name, answers {"Result": ...}
//   DELETE /KivTask/{id}               releases it
// Every request carries the agents' key in the header X-Kiv-Agent-Key. Each object is
// created, called and destroyed on a worker thread of its own, one call at a time, so an
// object's database session never changes threads; calls of different objects run in
// parallel. A call that fails as a whole answers 500 with {"error": ...}.
class COM_EXPORT ObjectServer : public QObject
{
    Q_OBJECT
public:
    // Creates one task object; runs on the object's worker thread. releaseSelf may be
    // called (from that thread) when the object's own failure has ended it; the server
    // then releases it after the current call.
    using Factory = std::function<std::unique_ptr<IKivTaskWithSoft>(std::function<void()> releaseSelf)>;

    explicit ObjectServer(Factory factory, QObject *parent = nullptr);
    ~ObjectServer() override;

    // Throws CallError when the settings lack a key, the TLS files cannot be read or the
    // address cannot be bound.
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
