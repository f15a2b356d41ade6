#pragma once

// The reference-data script of the terminals module read as data, not run: only rows
// for the reference tables, each an INSERT with literal values, are accepted, and they
// go into the schema as bound values. Anything else in the file refuses the whole file.

#include "kivdb_global.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace db {
class Session;
}

namespace kivdb {

struct ReferenceRow
{
    QString table;       // upper case, one of ReferenceTables()
    QStringList columns; // upper case
    QVariantList values;
    int line = 0;        // where the statement starts, from 1
};

class KIVDB_EXPORT ReferenceScript
{
public:
    // Reads "INSERT INTO &shema.TABLE (COLUMN, ...) VALUES (literal, ...);" statements
    // (literals: NULL, numbers, quoted texts with '' for a quote) and "--" comments.
    // Throws std::runtime_error naming the line of the first statement it refuses.
    static QList<ReferenceRow> parse(const QString &text);
    // Rows per table, in the order of the reference tables: "TABLE: n" lines.
    static QStringList summary(const QList<ReferenceRow> &rows);
    // Inserts the rows on the session, values bound; a column the table lacks refuses
    // the row. Throws on the first failure; the caller undoes what went before.
    static void insert(db::Session &session, const QString &schema, const QList<ReferenceRow> &rows);
};

} // namespace kivdb
