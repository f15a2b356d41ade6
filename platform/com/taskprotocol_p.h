#pragma once

// The wire form of task calls, shared by the object server and the client proxy. The
// operations are declared once, in operations() below: their names, their arguments'
// names in the order of IKivTaskWithSoft's parameters, the largest request each accepts
// and how the result travels. The server builds its HTTP table from it and the proxy
// finds each method's wire form in it, so neither lists the operations again.

#include "ikivtask.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <array>
#include <climits>
#include <tuple>
#include <type_traits>

namespace com::protocol {

inline const QString ObjectPath = QStringLiteral("/KivTask");
// The agent's credential; checked from the headers before any body is read.
inline constexpr char CredentialHeader[] = "X-Kiv-Agent-Key";
inline constexpr char JsonType[] = "application/json";
// File bodies travel as they are; the size is the answer's Content-Length.
inline constexpr char RawType[] = "application/octet-stream";
// A call the database is too busy for now (503 with Retry-After) changed nothing: the
// client makes it again after this many seconds, for as long as its call may take.
inline constexpr int BusyRetrySeconds = 1;

// Bytes inside JSON travel as base64 text; "no data" is JSON null.
inline QJsonValue fromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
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
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *ok = false;
        return {};
    }
    // An empty payload is "no data" as well.
    return decoded.decoded.isEmpty() ? QByteArray() : std::move(decoded.decoded);
}

// A value that does not fit the operation's argument or result.
struct WireError
{
    QString message;
};

// How one C++ type of the interface travels in JSON.
template<typename T>
struct Codec;

template<>
struct Codec<int>
{
    static QJsonValue toJson(int v) { return v; }
    static int fromJson(const QJsonValue &v, QLatin1StringView name)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || d != double(qint64(d)) || d < INT_MIN || d > INT_MAX)
            throw WireError{QStringLiteral("%1 must be a 32-bit integer").arg(name)};
        return int(d);
    }
};

template<>
struct Codec<QString>
{
    static QJsonValue toJson(const QString &v) { return v; }
    static QString fromJson(const QJsonValue &v, QLatin1StringView name)
    {
        if (!v.isString())
            throw WireError{QStringLiteral("%1 must be a string").arg(name)};
        return v.toString();
    }
};

template<>
struct Codec<QByteArray>
{
    static QJsonValue toJson(const QByteArray &v) { return fromBytes(v); }
    static QByteArray fromJson(const QJsonValue &v, QLatin1StringView name)
    {
        bool ok = false;
        QByteArray bytes = toBytes(v, &ok);
        if (!ok)
            throw WireError{QStringLiteral("%1 must be base64 text or null").arg(name)};
        return bytes;
    }
};

enum class ResultForm { Json, Raw };

template<typename F>
struct MethodTraits;

template<typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)>
{
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr std::size_t arity = sizeof...(A);
};

// The operations by dispatch id, as IKivTask and IKivTaskWithSoft order them.
enum class Dispatch {
    Connect = 1,
    Disconnect,
    GetTaskSize,
    GetTaskData,
    GetTaskListSize,
    GetTaskList,
    SetTaskStatus,
    GetXMLTaskList,
    TestConnect,
    KivLoadServerVersion,
    GetFileBody,
    GetFileBodySize,
};

// One operation of the task object: Method is the interface's member it calls.
template<Dispatch Id, auto Method>
struct Operation
{
    using Traits = MethodTraits<decltype(Method)>;
    static constexpr Dispatch id = Id;
    static constexpr auto method = Method;
    QLatin1StringView name;
    std::array<QLatin1StringView, Traits::arity> argNames;
    qsizetype maxRequestBytes;
    ResultForm resultForm = ResultForm::Json;
};

template<Dispatch Id, auto Method, typename... Names>
constexpr Operation<Id, Method> operation(const char *name, qsizetype maxRequestBytes, Names... argNames)
{
    static_assert(sizeof...(Names) == MethodTraits<decltype(Method)>::arity, "one name for each argument");
    return {QLatin1StringView(name), {QLatin1StringView(argNames)...}, maxRequestBytes};
}

// Requests without a document are small. A task request or a status document may be
// larger: up to a megabyte of document, base64 in JSON.
inline constexpr qsizetype SmallRequest = 4 * 1024;
inline constexpr qsizetype DocumentRequest = 1024 * 1024 * 4 / 3 + SmallRequest;

inline const auto &operations()
{
    using T = IKivTaskWithSoft;
    using D = Dispatch;
    static const auto table = std::make_tuple(
        operation<D::Connect, &T::Connect>("Connect", SmallRequest),
        operation<D::Disconnect, &T::Disconnect>("Disconnect", SmallRequest),
        operation<D::GetTaskSize, &T::GetTaskSize>("GetTaskSize", SmallRequest, "ID"),
        operation<D::GetTaskData, &T::GetTaskData>("GetTaskData", SmallRequest, "ID"),
        operation<D::GetTaskListSize, &T::GetTaskListSize>("GetTaskListSize", SmallRequest, "RegID", "AppName", "AppVer"),
        operation<D::GetTaskList, &T::GetTaskList>("GetTaskList", SmallRequest, "RegID", "AppName", "AppVer"),
        operation<D::SetTaskStatus, &T::SetTaskStatus>("SetTaskStatus", DocumentRequest, "ID", "Status", "StatusFile"),
        operation<D::GetXMLTaskList, &T::GetXMLTaskList>("GetXMLTaskList", DocumentRequest, "TerminalFileID"),
        operation<D::TestConnect, &T::TestConnect>("TestConnect", SmallRequest),
        operation<D::KivLoadServerVersion, &T::KivLoadServerVersion>("KivLoadServerVersion", SmallRequest),
        // File bodies go out as raw bytes.
        Operation<D::GetFileBody, &T::GetFileBody>{QLatin1StringView("GetFileBody"),
                                                   {QLatin1StringView("TaskID"), QLatin1StringView("FileID")},
                                                   SmallRequest, ResultForm::Raw},
        operation<D::GetFileBodySize, &T::GetFileBodySize>("GetFileBodySize", SmallRequest, "TaskID", "FileID"));
    return table;
}

// The operation with dispatch id Id.
template<Dispatch Id, std::size_t I = 0>
const auto &operationFor()
{
    const auto &op = std::get<I>(operations());
    if constexpr (std::decay_t<decltype(op)>::id == Id)
        return op;
    else
        return operationFor<Id, I + 1>();
}

// The JSON object of a call's arguments.
template<typename Op, typename... A>
QJsonObject argumentsJson(const Op &op, const A &...args)
{
    QJsonObject object;
    std::size_t i = 0;
    ((object.insert(op.argNames[i++], Codec<std::decay_t<A>>::toJson(args))), ...);
    return object;
}

// The JSON text of a value.
inline QByteArray valueText(const QJsonValue &value)
{
    // A one-element array is the simplest document that holds any value.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace com::protocol
