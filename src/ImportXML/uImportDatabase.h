#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

// Arguments of one routine call, in order, by name. A null QVariant is NULL.
using TImportArgs = QList<QPair<QString, QVariant>>;

// The database routines the import calls, named "PACKAGE.ROUTINE" without the
// schema (the implementation adds the session's schema). Every call runs in the
// caller's open transaction; nothing commits.
class TImportDatabase
{
public:
    virtual ~TImportDatabase() = default;

    // Runs a routine. The result map holds "RESULT" for a function and each out
    // argument by its upper-case name. Throws TImportDbError on failure.
    virtual QVariantMap call(const QString &routine, const TImportArgs &args) = 0;
    // Runs a function that returns rows; each row maps upper-case field names to values.
    virtual QList<QVariantMap> rows(const QString &routine, const TImportArgs &args) = 0;
    // Undoes the open transaction (a parameter-file run stopped by a message error).
    virtual void rollback() = 0;
};
