#pragma once

// A query result read from libpq in binary, decoded column by column into the values the
// Qt driver gives for the same result in text. Internal to the PostgreSQL engine.

#include "../engine_p.h"

#include <libpq-fe.h>

#include <memory>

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

    explicit PgBinaryRows(PgResult result);
    QSqlRecord record() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;

private:
    PgResult m_result;
};

} // namespace db
