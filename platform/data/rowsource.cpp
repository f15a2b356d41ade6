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
        bool ok = true;
        const QVariant converted = convertValue(v, m_columns[i].type, &ok);
        row << (ok ? converted : v);
    }
    return true;
}

} // namespace db
