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

QVariant decode(const PGresult *result, int row, int column, Oid type)
{
    if (PQgetisnull(result, row, column))
        return QVariant(QMetaType(metaTypeOf(type)));
    const char *data = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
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

} // namespace

bool PgBinaryRows::canDecode(const PGresult *description)
{
    for (int i = 0; i < PQnfields(description); ++i) {
        if (metaTypeOf(PQftype(description, i)) == QMetaType::UnknownType)
            return false;
    }
    return PQnfields(description) > 0;
}

PgBinaryRows::PgBinaryRows(const PGresult *description, const RowReader *reader) : m_reader(reader)
{
    const int columns = PQnfields(description);
    m_types.reserve(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        const Oid type = PQftype(description, i);
        m_types.push_back(type);
        QSqlField field(QString::fromUtf8(PQfname(description, i)), QMetaType(metaTypeOf(type)));
        // As the driver does: a variable-length column's declared size is its modifier
        // less the length word (VARCHAR(20) gives 20); -1 when it has none.
        int length = PQfsize(description, i);
        const int modifier = PQfmod(description, i);
        int precision = modifier;
        if (length == -1 && modifier >= kVarHeaderSize) {
            length = modifier - kVarHeaderSize;
            precision = -1;
        }
        field.setLength(length);
        field.setPrecision(precision);
        m_record.append(field);
    }
}

void PgBinaryRows::append(const PGresult *result)
{
    const int rows = PQntuples(result);
    const int columns = int(m_types.size());
    if (m_reader) {
        for (int row = 0; row < rows && !readerFailure; ++row) {
            m_row.resize(columns);
            for (int column = 0; column < columns; ++column)
                m_row[column] = decode(result, row, column, m_types[size_t(column)]);
            ++m_handed;
            try {
                (*m_reader)(m_row);
            } catch (...) {
                readerFailure = std::current_exception();
            }
        }
        return;
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            m_values.push_back(decode(result, row, column, m_types[size_t(column)]));
    }
}

QSqlRecord PgBinaryRows::record() const { return m_record; }

int PgBinaryRows::rowCount() const
{
    if (m_reader)
        return m_handed;
    return m_types.empty() ? 0 : int(m_values.size() / m_types.size());
}

QVariant PgBinaryRows::value(int row, int column) const { return m_values[size_t(row) * m_types.size() + size_t(column)]; }

QVariant PgBinaryRows::take(int row, int column)
{
    return std::move(m_values[size_t(row) * m_types.size() + size_t(column)]);
}

} // namespace db
