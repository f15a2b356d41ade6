// The grid as the quick search sees it: its data source, data set, selected field and
// a locate on that data set.

#include "plusdbgrid_p.h"

#include "uPlusDBColumn.h"

#include "field.h"

bool TPlusDBGridCustom::HasDataSource() const
{
    return d->source != nullptr;
}

bool TPlusDBGridCustom::HasDataSet() const
{
    return dataSet() != nullptr;
}

int TPlusDBGridCustom::RecordCount() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->isActive() ? ds->recordCount() : 0;
}

QString TPlusDBGridCustom::SelectedFieldName() const
{
    TPlusDBColumn *column = Columns(SelectedIndex());
    return column ? column->FieldName() : QString();
}

IZavDataGrid::FieldState TPlusDBGridCustom::FieldStateOf(const QString &fieldName, QString *displayLabel) const
{
    db::Field *field = fieldByName(fieldName);
    if (!field)
        return FieldState::Missing;
    if (displayLabel)
        *displayLabel = field->displayLabel();
    // Client-only fields hold no stored values to search in.
    return field->kind() == db::FieldKind::Data ? FieldState::Data : FieldState::NotData;
}

bool TPlusDBGridCustom::Locate(const QString &fieldName, const QString &value, bool caseInsensitive,
                               bool partialKey)
{
    if (!isDataLinkActive())
        return false;
    db::LocateOptions options;
    options.setFlag(db::LocateOption::CaseInsensitive, caseInsensitive);
    options.setFlag(db::LocateOption::PartialKey, partialKey);
    return dataSet()->locate(fieldName, value, options);
}
