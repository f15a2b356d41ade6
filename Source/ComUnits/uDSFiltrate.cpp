#include "uDSFiltrate.h"

#include "dataset.h"
#include "field.h"
#include "uComFunctions.h"

namespace {

db::Field *checkFieldOf(db::DataSet *dataSet)
{
    return dataSet ? dataSet->findField(QStringLiteral("RCHECK")) : nullptr;
}

// Splits a filter into tokens: blanks and commas separate, single quotes enclose.
QStringList filterTokens(const QString &filter)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    for (QChar c : filter) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == u' ' || c == u',')) {
            tokens << current;
            current.clear();
            continue;
        }
        if (!quoted && c == u'=') {
            tokens << current << QStringLiteral("=");
            current.clear();
            continue;
        }
        current += c;
    }
    tokens << current;
    return tokens;
}

} // namespace

TDSFiltrate::TDSFiltrate(db::DataSet *dataSet, const QString &addFilter)
    : DataSet(dataSet)
    , AddFilter(addFilter)
{
    Assert(dataSet != nullptr, QStringLiteral("uComFunctions.TDSFiltrate.Create: ADataset = nil"));
    OldFilter = dataSet->filter().trimmed().toUpper();
    OldFiltered = dataSet->isFiltered();
    CurFilter = OldFilter;
    CurFiltered = OldFiltered;
}

TDSFiltrate::~TDSFiltrate()
{
    if (!Returned && GetFilterChange() && !GetFilterExternalChange())
        ReturnFilter();
}

void TDSFiltrate::_Filtrate()
{
    if (DataSet->isFiltered()) {
        DataSet->setFilter(AddLocFilter(DataSet->filter(), AddFilter));
    } else {
        DataSet->setFilter(AddFilter);
        DataSet->setFiltered(true);
    }
}

bool TDSFiltrate::Filtrate()
{
    _Filtrate();
    CurFilter = DataSet->filter();
    CurFiltered = DataSet->isFiltered();
    return CurFiltered;
}

void TDSFiltrate::ReturnFilter()
{
    if (OldFiltered) {
        DataSet->setFilter(OldFilter);
        DataSet->setFiltered(true);
    } else {
        DataSet->setFiltered(false);
        DataSet->setFilter(OldFilter);
    }
    Returned = true;
}

void TDSFiltrate::ChangeFilterOldAsCurrent()
{
    OldFilter = CurFilter;
    OldFiltered = CurFiltered;
}

bool TDSFiltrate::GetFilterChange() const
{
    return CurFilter != OldFilter || CurFiltered != OldFiltered;
}

bool TDSFiltrate::GetFilterExternalChange() const
{
    return DataSet->filter() != CurFilter || DataSet->isFiltered() != CurFiltered;
}

bool TDSFiltrate::GetISActiveFilter() const
{
    return DataSet->isFiltered() && DataSet->filter().toUpper().contains(AddFilter.toUpper());
}

TRcheckFiltrate::TRcheckFiltrate(db::DataSet *dataSet, db::Field *rcheckField)
    : TDSFiltrate(dataSet)
    , RcheckField(rcheckField)
{
    Assert(rcheckField != nullptr, QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField = nil"));
    Assert(rcheckField->dataSet() == dataSet,
           QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset"));
    AddFilter = GetCheckFilter(rcheckField);
    OldRcheckValue = GetOldRcheckFilterValue();
    HasOldRcheckValue = !OldRcheckValue.isEmpty();
}

TRcheckFiltrate::TRcheckFiltrate(db::DataSet *dataSet)
    : TRcheckFiltrate(dataSet, checkFieldOf(dataSet))
{
}

void TRcheckFiltrate::_Filtrate()
{
    if (!DataSet->isFiltered()) {
        DataSet->setFilter(AddFilter);
        DataSet->setFiltered(true);
        return;
    }
    if (!OldFilter.contains(RcheckField->fieldName().toUpper()))
        DataSet->setFilter(AddLocFilter(DataSet->filter(), AddFilter));
}

QString TRcheckFiltrate::GetOldRcheckFilterValue() const
{
    const QStringList tokens = filterTokens(OldFilter);
    const QString name = RcheckField->fieldName().toUpper();
    const qsizetype at = tokens.indexOf(name);
    if (at < 0)
        return {};
    qsizetype i = at + 1;
    while (i < tokens.size() && tokens.at(i).isEmpty())
        ++i;
    if (i >= tokens.size() || tokens.at(i) != QLatin1StringView("="))
        return {};
    for (++i; i < tokens.size(); ++i) {
        if (!tokens.at(i).trimmed().isEmpty())
            return tokens.at(i).trimmed();
    }
    return {};
}
