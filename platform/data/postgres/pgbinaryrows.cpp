#include "pgbinaryrows.h"

#include <QtCore/QtEndian>
#include <QtSql/QSqlField>

namespace db {

namespace {

// Type identifiers fixed by the server's catalog.
constexpr Oid kByteaOid = 17;
constexpr Oid kNameOid = 19;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kVarcharOid = 1043;

// The length word the server counts in a column's type modifier.
constexpr int kVarHeaderSize = 4;

// The value type the driver gives each column type; Unknown for the types not read here.
QMetaType::Type metaTypeOf(Oid type)
{
    switch (type) {
    case kByteaOid: return QMetaType::QByteArray;
    case kInt8Oid: return QMetaType::LongLong;
    case kInt2Oid:
    case kInt4Oid: return QMetaType::Int;
    case kNameOid:
    case kTextOid:
    case kBpcharOid:
    case kVarcharOid: return QMetaType::QString;
    default: return QMetaType::UnknownType;
    }
}

template <typename T>
T bigEndian(const char *data, int length)
{
    return length == int(sizeof(T)) ? qFromBigEndian<T>(data) : T(0);
}

} // namespace

bool PgBinaryRows::canDecode(const PGresult *description)
{
    for (int i = 0; i < PQnfields(description); ++i) {
        if (metaTypeOf(PQftype(description, i)) == QMetaType::UnknownType)
            return false;
    }
    return PQnfields(description) > 0;
}

PgBinaryRows::PgBinaryRows(PgResult result) : m_result(std::move(result)) {}

QSqlRecord PgBinaryRows::record() const
{
    QSqlRecord record;
    for (int i = 0; i < PQnfields(m_result.get()); ++i) {
        const Oid type = PQftype(m_result.get(), i);
        QSqlField field(QString::fromUtf8(PQfname(m_result.get(), i)), QMetaType(metaTypeOf(type)));
        // As the driver does: a variable-length column's declared size is its modifier
        // less the length word (VARCHAR(20) gives 20); -1 when it has none.
        int length = PQfsize(m_result.get(), i);
        const int modifier = PQfmod(m_result.get(), i);
        int precision = modifier;
        if (length == -1 && modifier >= kVarHeaderSize) {
            length = modifier - kVarHeaderSize;
            precision = -1;
        }
        field.setLength(length);
        field.setPrecision(precision);
        record.append(field);
    }
    return record;
}

int PgBinaryRows::rowCount() const { return PQntuples(m_result.get()); }

QVariant PgBinaryRows::value(int row, int column) const
{
    const Oid type = PQftype(m_result.get(), column);
    if (PQgetisnull(m_result.get(), row, column))
        return QVariant(QMetaType(metaTypeOf(type)));
    const char *data = PQgetvalue(m_result.get(), row, column);
    const int length = PQgetlength(m_result.get(), row, column);
    switch (type) {
    case kByteaOid: return QByteArray(data, length);
    case kInt2Oid: return int(bigEndian<qint16>(data, length));
    case kInt4Oid: return int(bigEndian<qint32>(data, length));
    case kInt8Oid: {
        // The driver gives an unsigned value for one without a minus sign.
        const qint64 v = bigEndian<qint64>(data, length);
        return v < 0 ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
    }
    default: return QString::fromUtf8(data, length);
    }
}

} // namespace db
