#pragma once

// Where a data set's rows come from: a running statement or a list already in memory.

#include "engine_p.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtSql/QSqlQuery>

#include <deque>
#include <memory>

namespace db {

class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual QList<ColumnInfo> columns() const = 0;
    // Appends the next row's values converted to the column types; false at the end.
    virtual bool fetch(QVariantList &row) = 0;
    // True when the engine holds the whole result in memory until the source is freed.
    bool holdsWholeResult() const { return m_holdsWhole; }
    void setHoldsWholeResult(bool whole) { m_holdsWhole = whole; }

private:
    bool m_holdsWhole = false;
};

class QueryRowSource : public RowSource
{
public:
    QueryRowSource(QSqlQuery query, QList<ColumnInfo> columns);
    QList<ColumnInfo> columns() const override;
    bool fetch(QVariantList &row) override;
    // Reads the rest of the result at once and lets the statement go; fetch() then hands
    // out the rows read.
    void readAhead();

private:
    bool fetchFromQuery(QVariantList &row);

    QSqlQuery m_query;
    QList<ColumnInfo> m_columns;
    std::deque<QVariantList> m_ahead;
    bool m_done = false;
};

// Rows the engine read itself; freed once the last one is taken.
class DirectRowSource : public RowSource
{
public:
    DirectRowSource(std::unique_ptr<DirectRows> rows, QList<ColumnInfo> columns);
    QList<ColumnInfo> columns() const override;
    bool fetch(QVariantList &row) override;

private:
    std::unique_ptr<DirectRows> m_rows;
    QList<ColumnInfo> m_columns;
    int m_next = 0;
};

} // namespace db
