#pragma once

#include "dataset.h"
#include "param.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace db {

class Query;
class StoredProcPrivate;

// A call of a database routine "SCHEMA.PACKAGE.ROUTINE" (or "PACKAGE.ROUTINE"; the schema
// prefix always means the session's schema). Parameters by name or by position, IN, OUT
// and IN OUT, function results (parameter "RESULT"), cursors and large objects.
// Opening the object runs the routine and shows its first cursor as this data set's rows.
// A failing call undoes only its own work.
class DATA_EXPORT StoredProc : public DataSet
{
public:
    explicit StoredProc(Session *session = nullptr);
    ~StoredProc() override;

    QString storedProcName() const;
    void setStoredProcName(const QString &name);

    // Fills the parameter list from the routine's declaration; throws 6576 for an
    // unknown routine.
    void prepare();
    bool isPrepared() const;

    int paramCount() const;
    Param &param(int index);
    Param *findParam(const QString &name);
    Param &paramByName(const QString &name); // throws 6550 when the routine has no such parameter
    void setParamValue(const QString &name, const QVariant &value);
    // Positional arguments: the routine's IN and IN OUT parameters in declared order.
    void setArguments(const QVariantList &values);

    void execProc();
    QVariant result() const; // a function's result
    // A cursor the routine returned, as an open data set.
    std::unique_ptr<Query> cursor(const QString &paramName) const;

    // One call: returns the function's result (null for a procedure).
    static QVariant call(Session &session, const QString &routine, const QVariantList &arguments = {});
    static QVariant call(Session &session, const QString &routine, const QVariantMap &arguments);

protected:
    std::unique_ptr<RowSource> openRows() override;
    QString statementText() const override;

private:
    std::unique_ptr<StoredProcPrivate> p;
};

} // namespace db
