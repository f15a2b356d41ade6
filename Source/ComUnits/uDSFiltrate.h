#pragma once

#include <QtCore/QString>

namespace db {
class DataSet;
class Field;
}

// Adds a condition to a data set's local filter and takes it back: the filter and
// its state as they were when the object was made are restored on ReturnFilter, or
// when the object dies while nobody else changed the filter since.
class TDSFiltrate
{
public:
    explicit TDSFiltrate(db::DataSet *dataSet, const QString &addFilter = {});
    virtual ~TDSFiltrate();
    TDSFiltrate(const TDSFiltrate &) = delete;
    TDSFiltrate &operator=(const TDSFiltrate &) = delete;

    bool Filtrate();
    void ReturnFilter();
    void ChangeFilterOldAsCurrent();
    bool GetFilterChange() const;
    bool GetFilterExternalChange() const;
    bool GetISActiveFilter() const;

    QString oldFilter() const { return OldFilter; }

protected:
    virtual void _Filtrate();

    db::DataSet *DataSet;
    QString OldFilter;
    bool OldFiltered = false;
    QString CurFilter;
    bool CurFiltered = false;
    QString AddFilter;
    bool Returned = false;
};

// Filters a data set to its marked records through the check field.
class TRcheckFiltrate : public TDSFiltrate
{
public:
    TRcheckFiltrate(db::DataSet *dataSet, db::Field *rcheckField);
    // The field named "RCHECK".
    explicit TRcheckFiltrate(db::DataSet *dataSet);

    bool RcheckFiltrate() { return Filtrate(); }
    void RcheckReturnFilter() { ReturnFilter(); }
    QString GetAdditionFilter() const { return AddFilter; }
    // The value the old filter compares the check field with; empty when it does not.
    QString GetOldRcheckFilterValue() const;

protected:
    void _Filtrate() override;

private:
    db::Field *RcheckField;
    QString OldRcheckValue;
    bool HasOldRcheckValue = false;
};
