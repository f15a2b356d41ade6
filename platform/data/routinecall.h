#pragma once

#include "data_global.h"
#include "datatypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace db {

class Query;
class Session;
struct RoutineSignature;

// What a package routine receives: the caller's session (and so its transaction), the
// schema the call named, and its arguments. SQL run through it expands "&schema".
class DATA_EXPORT RoutineCall
{
public:
    RoutineCall(Session &session, const QString &schema, const RoutineSignature &signature);
    ~RoutineCall();
    RoutineCall(const RoutineCall &) = delete;
    RoutineCall &operator=(const RoutineCall &) = delete;

    Session &session() const;
    QString schema() const;
    QString routineName() const;

    // Arguments by declared name (case-insensitive); an IN OUT argument reads its input.
    QVariant arg(const QString &name) const;
    QString argString(const QString &name) const;
    qint64 argInt(const QString &name) const;
    bool isNull(const QString &name) const;

    void setOut(const QString &name, const QVariant &value);
    void setResult(const QVariant &value);
    // A cursor result: the statement and its values; the caller opens it lazily.
    void setCursor(const QString &name, const QString &sql, const QVariantMap &params = {});

    // Portable SQL on the caller's session, "&schema" expanded, values bound by name.
    int exec(const QString &sql, const QVariantMap &params = {});
    // A statement that returns no rows and whose outcome the routine does not read. Inside
    // a WholeRun the server engine may run it together with the statements that follow;
    // a failure then undoes the run from the statement that meets it.
    void send(const QString &sql, const QVariantMap &params = {});
    QVariant value(const QString &sql, const QVariantMap &params = {});
    std::unique_ptr<Query> query(const QString &sql, const QVariantMap &params = {});
    qint64 nextId(const QString &sequence);

    // The call's results, read by StoredProc.
    QVariantMap outValues() const;
    QVariant resultValue() const;
    struct CursorSpec { QString sql; QVariantMap params; };
    QMap<QString, CursorSpec> cursors() const;

    void setArg(const QString &name, const QVariant &value); // used by the caller

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db
