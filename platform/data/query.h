#pragma once

#include "dataset.h"
#include "param.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace db {

class DataSource;
class QueryPrivate;

// A data set over SQL text with macros ("&NAME") and parameters (":NAME").
// The macros "&shema"/"&schema" (any case) and the macros named Shema or Schema
// receive the session's schema. Parameter values are always bound, never spliced.
class DATA_EXPORT Query : public DataSet
{
public:
    explicit Query(Session *session = nullptr);
    ~Query() override;

    QString sql() const;
    void setSql(const QString &sql);           // macros and parameters are read from it
    void setSql(const QStringList &lines);     // joined with line breaks
    // The text as it runs: macros expanded, the server filter applied.
    QString finalSql() const;

    // Macros.
    int macroCount() const;
    Macro &macro(int index);
    Macro *findMacro(const QString &name);
    Macro &macroByName(const QString &name);   // throws 904 when absent
    void setMacro(const QString &name, const QString &value, bool active = true); // adds when absent

    // Parameters.
    int paramCount() const;
    Param &param(int index);
    Param *findParam(const QString &name);
    Param &paramByName(const QString &name);   // throws 6550 when absent
    void setParamValue(const QString &name, const QVariant &value);

    void prepare();
    void unprepare();
    bool isPrepared() const;
    // Runs a statement that returns no rows; returns the rows it changed.
    int execSql();
    int rowsAffected() const;
    bool returnsRows() const; // after prepare: does the statement yield rows

    // Server-side filter: a condition over this data set's fields ("NAME = 'x' AND ID > 1"),
    // checked against them and run with its values bound.
    QString filterSql() const;
    // The condition may also use arithmetic, ||, BETWEEN, IN (...), LIKE ... ESCAPE and the
    // functions of the filter dialog's menus, written for the session's engine.
    void setFilterSql(const QString &condition);

    // At most this many rows, the first in the query's order; 0: all of them.
    int rowLimit() const;
    void setRowLimit(int rows);

    // Key fields identify a record across refreshes; names separated by ';'.
    QString keyFields() const;
    void setKeyFields(const QString &fields);

    // Posting: statements with ":FIELD" for new values and ":OLD_FIELD" for the old ones,
    // or a routine ("PACKAGE.ROUTINE") whose parameters take the fields' values by name
    // (the name as it stands, or with a "P_" prefix). Without any, posting changes only the
    // buffer; a data set that has neither and holds data fields is read-only.
    void setSqlInsert(const QString &sql);
    void setSqlUpdate(const QString &sql);
    void setSqlDelete(const QString &sql);
    void setSqlRefresh(const QString &sql);   // re-reads the posted record (":FIELD" values)
    QString sqlInsert() const;
    QString sqlUpdate() const;
    QString sqlDelete() const;
    QString sqlRefresh() const;
    void setInsertProcedure(const QString &routine);
    void setUpdateProcedure(const QString &routine);
    void setDeleteProcedure(const QString &routine);

    // Master-detail: parameters named as fields of the master take their values and the
    // query reopens when the master scrolls (unless its controls are disabled).
    DataSource *masterSource() const;
    void setMasterSource(DataSource *source);
    void refreshParamsFromMaster(); // take the master's values now and reopen when changed

    // Copies statement, macros, parameters, session and update texts (not rows).
    void assign(const Query &other);

protected:
    std::unique_ptr<RowSource> openRows() override;
    void applyChange(Change change, const QVariantMap &newValues, const QVariantMap &oldValues) override;
    QVariantMap refreshRecord(const QVariantMap &values) override;
    QString statementText() const override;

private:
    friend class QueryPrivate;
    std::unique_ptr<QueryPrivate> q;
};

} // namespace db
