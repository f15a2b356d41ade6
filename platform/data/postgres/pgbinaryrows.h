#pragma once

// A query result read from libpq in binary, row by row as the server sends it, decoded
// column by column into the values the Qt driver gives for the same result in text.
// Internal to the PostgreSQL engine.

#include "../engine_p.h"

#include <QtSql/QSqlRecord>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace db {

struct PgResultFree
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

class PgBinaryRows : public DirectRows
{
public:
    // Can every column of this result (or statement description) be decoded from binary
    // exactly as the driver decodes its text? Only then is the result asked for in binary.
    static bool canDecode(const PGresult *description);

    // The columns come from the statement's description, so a result without rows has them
    // too. With a reader the rows go to it instead of being kept.
    PgBinaryRows(const PGresult *description, const RowReader *reader);
    // Decodes every row of a result (one row in single-row mode).
    void append(const PGresult *result);

    QSqlRecord record() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QVariant take(int row, int column) override;

private:
    QSqlRecord m_record;
    std::vector<Oid> m_types;
    // Row after row; each row holds one value per column.
    std::vector<QVariant> m_values;
    const RowReader *m_reader = nullptr;
    QVariantList m_row;
    int m_handed = 0;
};

} // namespace db
