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
    // Calls made between these are kept or undone as one: a failing call undoes every call
    // since beginWholeRun (not what was pending before it), and later calls fail until
    // endWholeRun. For runs that are undone whole when a step fails; calls then need no
    // safeguard of their own. Used through TImportWholeRun.
    virtual void beginWholeRun() {}
    virtual void endWholeRun() {}
};

// The calls made while it lives form one whole run of the database (see beginWholeRun).
class TImportWholeRun
{
public:
    explicit TImportWholeRun(TImportDatabase &db) : m_db(db) { m_db.beginWholeRun(); }
    ~TImportWholeRun() { m_db.endWholeRun(); }
    TImportWholeRun(const TImportWholeRun &) = delete;
    TImportWholeRun &operator=(const TImportWholeRun &) = delete;

private:
    TImportDatabase &m_db;
};
