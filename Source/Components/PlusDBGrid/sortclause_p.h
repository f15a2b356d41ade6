#pragma once

// Reads (never edits) the trailing top-level order clause of a statement, so that a
// title click can tell which way to sort first. Quotes, comments and brackets are
// respected, so an "ORDER BY" inside a sub-query or a text does not count.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct OrderClause
{
    bool found = false;
    QStringList columns; // the column of each item, without a table prefix or quotes
    bool hasDesc = false;
};

OrderClause trailingOrderClause(const QString &sql);
