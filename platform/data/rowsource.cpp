#include "rowsource_p.h"

#include "field.h"

namespace db {

namespace {

// Appends a value read from the engine, converted to its column's type. The values an
// engine already gives in their column's type (texts, 64-bit integers) and 32-bit integers
// are taken as they stand, without the general conversion's copies.
void appendValue(QVariantList &row, QVariant &&v, FieldType type)
{
    if (v.isNull()) {
        row << QVariant();
        return;
    }
    const int typeId = v.typeId();
    const bool integral = type == FieldType::Integer || type == FieldType::LargeInt;
    if ((integral && typeId == QMetaType::LongLong)
        || ((type == FieldType::String || type == FieldType::Memo) && typeId == QMetaType::QString)) {
        row << std::move(v);
        return;
    }
    if (integral && (typeId == QMetaType::Int || typeId == QMetaType::ULongLong)) {
        row << QVariant(v.toLongLong());
        return;
    }
    // Dates kept as the engine's text are turned into values when a field is read:
    // their canonical text is the stored text, and most are never read one by one.
    if (typeId == QMetaType::QString && (type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time)) {
        row << std::move(v);
        return;
    }
    bool ok = true;
    QVariant converted = convertValue(v, type, &ok);
    row << (ok ? std::move(converted) : std::move(v));
}

} // namespace

QueryRowSource::QueryRowSource(QSqlQuery query, QList<ColumnInfo> columns)
    : m_query(std::move(query)), m_columns(std::move(columns))
{
}

QList<ColumnInfo> QueryRowSource::columns() const { return m_columns; }

bool QueryRowSource::fetch(QVariantList &row)
{
    if (!m_ahead.empty()) {
        if (row.isEmpty())
            row = std::move(m_ahead.front());
        else
            row += m_ahead.front();
        m_ahead.pop_front();
        return true;
    }
    return fetchFromQuery(row);
}

void QueryRowSource::readAhead()
{
    QVariantList row;
    while (fetchFromQuery(row)) {
        m_ahead.push_back(std::move(row));
        row = QVariantList();
        row.reserve(m_columns.size());
    }
}

bool QueryRowSource::fetchFromQuery(QVariantList &row)
{
    if (m_done)
        return false;
    if (!m_query.next()) {
        m_done = true;
        m_query.finish();
        return false;
    }
    for (int i = 0; i < int(m_columns.size()); ++i)
        appendValue(row, m_query.value(i), m_columns[i].type);
    return true;
}

DirectRowSource::DirectRowSource(std::unique_ptr<DirectRows> rows, QList<ColumnInfo> columns)
    : m_rows(std::move(rows)), m_columns(std::move(columns))
{
}

QList<ColumnInfo> DirectRowSource::columns() const { return m_columns; }

bool DirectRowSource::fetch(QVariantList &row)
{
    if (!m_rows)
        return false;
    if (m_next >= m_rows->rowCount()) {
        m_rows.reset();
        return false;
    }
    for (int i = 0; i < int(m_columns.size()); ++i)
        appendValue(row, m_rows->take(m_next, i), m_columns[i].type);
    ++m_next;
    return true;
}

} // namespace db
