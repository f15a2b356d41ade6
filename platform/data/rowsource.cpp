#include "rowsource_p.h"

#include "field.h"

namespace db {

QueryRowSource::QueryRowSource(QSqlQuery query, QList<ColumnInfo> columns)
    : m_query(std::move(query)), m_columns(std::move(columns))
{
}

QList<ColumnInfo> QueryRowSource::columns() const { return m_columns; }

bool QueryRowSource::fetch(QVariantList &row)
{
    if (m_done)
        return false;
    if (!m_query.next()) {
        m_done = true;
        m_query.finish();
        return false;
    }
    const int n = int(m_columns.size());
    for (int i = 0; i < n; ++i) {
        const QVariant v = m_query.value(i);
        if (v.isNull()) {
            row << QVariant();
            continue;
        }
        const FieldType type = m_columns[i].type;
        // Dates kept as the engine's text are turned into values when a field is read:
        // their canonical text is the stored text, and most are never read one by one.
        if (v.typeId() == QMetaType::QString
            && (type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time)) {
            row << v;
            continue;
        }
        bool ok = true;
        const QVariant converted = convertValue(v, type, &ok);
        row << (ok ? converted : v);
    }
    return true;
}

} // namespace db
