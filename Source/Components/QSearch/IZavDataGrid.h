#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// What the quick search needs of a grid whose rows come from a data set: the
// data grids implement it, and the search asks for it with qobject_cast, so the
// package needs neither the grid's library nor the data-access layer.
class IZavDataGrid
{
public:
    enum class FieldState { Missing, Data, NotData };

    virtual ~IZavDataGrid() = default;

    virtual bool HasDataSource() const = 0;
    virtual bool HasDataSet() const = 0;
    virtual int RecordCount() const = 0;
    // The field of the selected column; empty when there is none.
    virtual QString SelectedFieldName() const = 0;
    // Whether the data set has the field and whether it is a plain data field
    // (neither calculated nor looked up); displayLabel receives its label.
    virtual FieldState FieldStateOf(const QString &fieldName, QString *displayLabel) const = 0;
    // Moves the data set to the first record whose field matches value; false
    // (and the current record kept) when none does.
    virtual bool Locate(const QString &fieldName, const QString &value, bool caseInsensitive,
                        bool partialKey) = 0;
};

#define IZavDataGrid_iid "{6F1C2B8E-3D47-4A5B-9E1F-2C7D8A9B0E31}"
Q_DECLARE_INTERFACE(IZavDataGrid, IZavDataGrid_iid)
