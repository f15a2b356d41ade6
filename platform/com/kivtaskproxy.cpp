#include "kivtaskproxy.h"

#include "callerror.h"
#include "taskprotocol_p.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace com {

namespace {

struct Answer
{
    QByteArray body;
    QByteArray contentType;
};

} // namespace

class KivTaskProxyPrivate
{
public:
    QUrl server;
    QByteArray credential;
    int timeoutMs = 0;
    QNetworkAccessManager network;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QString id;

    QNetworkRequest request(const QString &path) const
    {
        QUrl url = server;
        url.setPath(path);
        QNetworkRequest r(url);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(protocol::JsonType));
        r.setRawHeader(protocol::CredentialHeader, credential);
        if (url.scheme() == QLatin1String("https"))
            r.setSslConfiguration(ssl);
        return r;
    }

    // Sends one request and waits for its answer; returns the body of a 200 answer. A
    // request the server was too busy for is made again until the timeout is spent.
    Answer exchange(const QByteArray &verb, const QString &path, const QByteArray &body, QStringView what)
    {
        QElapsedTimer spent;
        spent.start();
        for (;;) {
            int retryAfterMs = 0;
            Answer answer = exchangeOnce(verb, path, body, what, &retryAfterMs);
            if (retryAfterMs <= 0)
                return answer;
            if (spent.elapsed() + retryAfterMs >= timeoutMs)
                throw CallError(QStringLiteral("KivTaskProxy::%1: the server stayed busy: %2")
                                    .arg(what, errorText(answer.body)));
            QThread::msleep(ulong(retryAfterMs));
        }
    }

    static QString errorText(const QByteArray &body)
    {
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
    }

    // One request; *retryAfterMs is set when the server asks for it again later.
    Answer exchangeOnce(const QByteArray &verb, const QString &path, const QByteArray &body, QStringView what,
                        int *retryAfterMs)
    {
        const QNetworkRequest r = request(path);
        QNetworkReply *reply = network.sendCustomRequest(r, verb, body);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        timer.start(timeoutMs);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Answer answer{reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        const QString transportError = reply->errorString();
        const int retryAfter = reply->rawHeader("Retry-After").toInt();
        // An error of the connection (refused, closed short of the whole answer, timed out)
        // fails the call whatever status the answer's headers carried.
        const QNetworkReply::NetworkError error = reply->error();
        const bool transportFailed = (error != QNetworkReply::NoError && status == 0)
            || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied);
        reply->deleteLater();
        if (transportFailed)
            throw CallError(QStringLiteral("KivTaskProxy::%1: %2").arg(what, transportError));
        // A server too busy (503) or an agent at its limit of objects each of which runs a
        // call (429) says when to come back.
        if ((status == 503 || status == 429) && retryAfter > 0) {
            *retryAfterMs = retryAfter * 1000;
            return answer;
        }
        if (status != 200) {
            const QString message = errorText(answer.body);
            throw CallError(QStringLiteral("KivTaskProxy::%1: the server answered %2%3")
                                .arg(what)
                                .arg(status)
                                .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message));
        }
        return answer;
    }

    QJsonObject exchangeJson(const QByteArray &verb, const QString &path, QStringView what)
    {
        return QJsonDocument::fromJson(exchange(verb, path, QByteArray(), what).body).object();
    }

    // Calls the operation with dispatch id Id; its wire form comes from the one table.
    template<protocol::Dispatch Id, typename... A>
    auto invoke(const A &...args)
    {
        const auto &op = protocol::operationFor<Id>();
        using Result = typename std::decay_t<decltype(op)>::Traits::Result;
        const QString name = op.name;
        const QByteArray body = QJsonDocument(protocol::argumentsJson(op, args...)).toJson(QJsonDocument::Compact);
        const Answer answer = exchange(QByteArrayLiteral("POST"),
                                       protocol::ObjectPath + QLatin1Char('/') + id + QLatin1Char('/') + name, body, name);
        if constexpr (std::is_same_v<Result, QByteArray>) {
            if (op.resultForm == protocol::ResultForm::Raw) {
                if (!answer.contentType.startsWith(protocol::RawType))
                    throw CallError(QStringLiteral("KivTaskProxy::%1: the answer is not raw bytes").arg(name));
                return answer.body.isEmpty() ? QByteArray() : answer.body;
            }
        }
        const QJsonObject object = QJsonDocument::fromJson(answer.body).object();
        if (!object.contains(QStringLiteral("Result")))
            throw CallError(QStringLiteral("KivTaskProxy::%1: the answer carries no result").arg(name));
        if constexpr (!std::is_void_v<Result>) {
            try {
                return protocol::Codec<Result>::fromJson(object.value(QStringLiteral("Result")), QLatin1StringView("the result"));
            } catch (const protocol::WireError &e) {
                throw CallError(QStringLiteral("KivTaskProxy::%1: %2").arg(name, e.message));
            }
        }
    }
};

KivTaskProxy::KivTaskProxy(const QUrl &server, const QString &credential, const QString &caCertificate, int timeoutMs)
    : d(std::make_unique<KivTaskProxyPrivate>())
{
    d->server = server;
    d->credential = credential.toUtf8();
    d->timeoutMs = timeoutMs;
    if (!caCertificate.isEmpty()) {
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(caCertificate, QSsl::Pem);
        if (certs.isEmpty())
            throw CallError(QStringLiteral("KivTaskProxy: cannot read the certificate %1").arg(caCertificate));
        d->ssl.setCaCertificates(certs);
    }
    const QJsonObject answer = d->exchangeJson(QByteArrayLiteral("POST"), protocol::ObjectPath, u"create");
    d->id = answer.value(QStringLiteral("id")).toString();
    if (d->id.isEmpty())
        throw CallError(QStringLiteral("KivTaskProxy: the server returned no object id"));
}

KivTaskProxy::~KivTaskProxy()
{
    try {
        d->exchange(QByteArrayLiteral("DELETE"), protocol::ObjectPath + QLatin1Char('/') + d->id, QByteArray(), u"release");
    } catch (const CallError &) {
        // The server releases idle objects itself.
    }
}

QString KivTaskProxy::objectId() const { return d->id; }

using protocol::Dispatch;

void KivTaskProxy::Connect() { d->invoke<Dispatch::Connect>(); }
void KivTaskProxy::Disconnect() { d->invoke<Dispatch::Disconnect>(); }
int KivTaskProxy::GetTaskSize(int ID) { return d->invoke<Dispatch::GetTaskSize>(ID); }
QByteArray KivTaskProxy::GetTaskData(int ID) { return d->invoke<Dispatch::GetTaskData>(ID); }

int KivTaskProxy::GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return d->invoke<Dispatch::GetTaskListSize>(RegID, AppName, AppVer);
}

QByteArray KivTaskProxy::GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return d->invoke<Dispatch::GetTaskList>(RegID, AppName, AppVer);
}

void KivTaskProxy::SetTaskStatus(int ID, int Status, const QByteArray &StatusFile)
{
    d->invoke<Dispatch::SetTaskStatus>(ID, Status, StatusFile);
}

QByteArray KivTaskProxy::GetXMLTaskList(const QByteArray &TerminalFileID)
{
    return d->invoke<Dispatch::GetXMLTaskList>(TerminalFileID);
}

void KivTaskProxy::TestConnect() { d->invoke<Dispatch::TestConnect>(); }
QString KivTaskProxy::KivLoadServerVersion() { return d->invoke<Dispatch::KivLoadServerVersion>(); }

QByteArray KivTaskProxy::GetFileBody(int TaskID, int FileID)
{
    return d->invoke<Dispatch::GetFileBody>(TaskID, FileID);
}

int KivTaskProxy::GetFileBodySize(int TaskID, int FileID)
{
    return d->invoke<Dispatch::GetFileBodySize>(TaskID, FileID);
}

} // namespace com
