#include "kivtaskproxy.h"

#include "callerror.h"
#include "taskprotocol_p.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace com {

class KivTaskProxyPrivate
{
public:
    QUrl server;
    QByteArray key;
    int timeoutMs = 0;
    QNetworkAccessManager network;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QString id;

    QNetworkRequest request(const QString &path) const
    {
        QUrl url = server;
        url.setPath(path);
        QNetworkRequest r(url);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader(protocol::KeyHeader, key);
        if (url.scheme() == QLatin1String("https"))
            r.setSslConfiguration(ssl);
        return r;
    }

    // Sends one request and waits for its answer; returns the JSON object of a 200 answer.
    QJsonObject exchange(const QByteArray &verb, const QString &path, const QJsonObject &body, const QString &what)
    {
        const QByteArray data = exchangeRaw(verb, path, body, what);
        return QJsonDocument::fromJson(data).object();
    }

    // The same, returning the body of a 200 answer as it came.
    QByteArray exchangeRaw(const QByteArray &verb, const QString &path, const QJsonObject &body, const QString &what)
    {
        const QNetworkRequest r = request(path);
        QNetworkReply *reply = network.sendCustomRequest(r, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        timer.start(timeoutMs);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        const QString transportError = reply->errorString();
        const bool transportFailed = reply->error() != QNetworkReply::NoError && status == 0;
        reply->deleteLater();
        if (transportFailed)
            throw CallError(QStringLiteral("KivTaskProxy::%1: %2").arg(what, transportError));
        if (status != 200) {
            const QString message = QJsonDocument::fromJson(data).object().value(QStringLiteral("error")).toString();
            throw CallError(QStringLiteral("KivTaskProxy::%1: the server answered %2%3")
                                .arg(what)
                                .arg(status)
                                .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message));
        }
        return data;
    }

    QJsonValue call(const QString &operation, const QJsonObject &args = {})
    {
        const QJsonObject answer = exchange(QByteArrayLiteral("POST"),
                                            protocol::ObjectPath + QLatin1Char('/') + id + QLatin1Char('/') + operation,
                                            args, operation);
        if (!answer.contains(QStringLiteral("Result")))
            throw CallError(QStringLiteral("KivTaskProxy::%1: the answer carries no result").arg(operation));
        return answer.value(QStringLiteral("Result"));
    }

    int intCall(const QString &operation, const QJsonObject &args)
    {
        const QJsonValue v = call(operation, args);
        if (!v.isDouble())
            throw CallError(QStringLiteral("KivTaskProxy::%1: the result is not a number").arg(operation));
        return v.toInt();
    }

    QByteArray bytesCall(const QString &operation, const QJsonObject &args)
    {
        const QByteArray data = exchangeRaw(QByteArrayLiteral("POST"),
                                            protocol::ObjectPath + QLatin1Char('/') + id + QLatin1Char('/') + operation,
                                            args, operation);
        QByteArray fast;
        if (protocol::extractBase64Result(data, &fast))
            return fast;
        const QJsonObject answer = QJsonDocument::fromJson(data).object();
        if (!answer.contains(QStringLiteral("Result")))
            throw CallError(QStringLiteral("KivTaskProxy::%1: the answer carries no result").arg(operation));
        bool ok = false;
        const QByteArray bytes = protocol::toBytes(answer.value(QStringLiteral("Result")), &ok);
        if (!ok)
            throw CallError(QStringLiteral("KivTaskProxy::%1: the result is not base64 data").arg(operation));
        return bytes;
    }
};

KivTaskProxy::KivTaskProxy(const QUrl &server, const QString &agentKey, const QString &caCertificate, int timeoutMs)
    : d(std::make_unique<KivTaskProxyPrivate>())
{
    d->server = server;
    d->key = agentKey.toUtf8();
    d->timeoutMs = timeoutMs;
    if (!caCertificate.isEmpty()) {
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(caCertificate, QSsl::Pem);
        if (certs.isEmpty())
            throw CallError(QStringLiteral("KivTaskProxy: cannot read the certificate %1").arg(caCertificate));
        d->ssl.setCaCertificates(certs);
    }
    const QJsonObject answer = d->exchange(QByteArrayLiteral("POST"), protocol::ObjectPath, {}, QStringLiteral("create"));
    d->id = answer.value(QStringLiteral("id")).toString();
    if (d->id.isEmpty())
        throw CallError(QStringLiteral("KivTaskProxy: the server returned no object id"));
}

KivTaskProxy::~KivTaskProxy()
{
    try {
        d->exchange(QByteArrayLiteral("DELETE"), protocol::ObjectPath + QLatin1Char('/') + d->id, {},
                    QStringLiteral("release"));
    } catch (const CallError &) {
        // The server releases idle objects itself.
    }
}

QString KivTaskProxy::objectId() const { return d->id; }

void KivTaskProxy::Connect() { d->call(QStringLiteral("Connect")); }
void KivTaskProxy::Disconnect() { d->call(QStringLiteral("Disconnect")); }

int KivTaskProxy::GetTaskSize(int ID)
{
    return d->intCall(QStringLiteral("GetTaskSize"), {{QStringLiteral("ID"), ID}});
}

QByteArray KivTaskProxy::GetTaskData(int ID)
{
    return d->bytesCall(QStringLiteral("GetTaskData"), {{QStringLiteral("ID"), ID}});
}

int KivTaskProxy::GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return d->intCall(QStringLiteral("GetTaskListSize"),
                      {{QStringLiteral("RegID"), RegID}, {QStringLiteral("AppName"), AppName}, {QStringLiteral("AppVer"), AppVer}});
}

QByteArray KivTaskProxy::GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return d->bytesCall(QStringLiteral("GetTaskList"),
                        {{QStringLiteral("RegID"), RegID}, {QStringLiteral("AppName"), AppName}, {QStringLiteral("AppVer"), AppVer}});
}

void KivTaskProxy::SetTaskStatus(int ID, int Status, const QByteArray &StatusFile)
{
    d->call(QStringLiteral("SetTaskStatus"), {{QStringLiteral("ID"), ID},
                                              {QStringLiteral("Status"), Status},
                                              {QStringLiteral("StatusFile"), protocol::fromBytes(StatusFile)}});
}

QByteArray KivTaskProxy::GetXMLTaskList(const QByteArray &TerminalFileID)
{
    return d->bytesCall(QStringLiteral("GetXMLTaskList"), {{QStringLiteral("TerminalFileID"), protocol::fromBytes(TerminalFileID)}});
}

void KivTaskProxy::TestConnect() { d->call(QStringLiteral("TestConnect")); }

QString KivTaskProxy::KivLoadServerVersion()
{
    const QJsonValue v = d->call(QStringLiteral("KivLoadServerVersion"));
    if (!v.isString())
        throw CallError(QStringLiteral("KivTaskProxy::KivLoadServerVersion: the result is not text"));
    return v.toString();
}

QByteArray KivTaskProxy::GetFileBody(int TaskID, int FileID)
{
    return d->bytesCall(QStringLiteral("GetFileBody"), {{QStringLiteral("TaskID"), TaskID}, {QStringLiteral("FileID"), FileID}});
}

int KivTaskProxy::GetFileBodySize(int TaskID, int FileID)
{
    return d->intCall(QStringLiteral("GetFileBodySize"), {{QStringLiteral("TaskID"), TaskID}, {QStringLiteral("FileID"), FileID}});
}

} // namespace com
