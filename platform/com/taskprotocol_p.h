#pragma once

// The wire form of task calls, shared by the object server and the client proxy.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace com::protocol {

inline const QString ObjectPath = QStringLiteral("/KivTask");
inline const QByteArray KeyHeader = QByteArrayLiteral("X-Kiv-Agent-Key");

// Bytes travel as base64 text; "no data" is JSON null.
inline QJsonValue fromBytes(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

// A null or missing value is "no data"; text that is not base64 gives ok = false.
inline QByteArray toBytes(const QJsonValue &value, bool *ok)
{
    *ok = true;
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isString()) {
        *ok = false;
        return {};
    }
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *ok = false;
        return {};
    }
    // An empty payload is "no data" as well.
    return decoded.decoded.isEmpty() ? QByteArray() : *decoded;
}

// The answer {"Result": "<base64>"} is read without building a JSON document of the
// whole body: a body of megabytes would be copied several times otherwise. Returns false
// when the answer has another shape (null, or an error), for the caller's JSON path.
inline bool extractBase64Result(const QByteArray &answer, QByteArray *bytes)
{
    static const QByteArray prefix = QByteArrayLiteral("{\"Result\":\"");
    static const QByteArray suffix = QByteArrayLiteral("\"}");
    if (!answer.startsWith(prefix) || !answer.endsWith(suffix))
        return false;
    const QByteArrayView encoded = QByteArrayView(answer).sliced(prefix.size(), answer.size() - prefix.size() - suffix.size());
    auto decoded = QByteArray::fromBase64Encoding(encoded.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *bytes = decoded.decoded.isEmpty() ? QByteArray() : std::move(decoded.decoded);
    return true;
}

// The JSON text of a byte result: null for "no data", else base64 in quotes.
inline QByteArray bytesJson(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArrayLiteral("null");
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4 + 2);
    out += '"';
    out += bytes.toBase64();
    out += '"';
    return out;
}

} // namespace com::protocol
