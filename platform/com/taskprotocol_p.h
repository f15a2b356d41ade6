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

} // namespace com::protocol
