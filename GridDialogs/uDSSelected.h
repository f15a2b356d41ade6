#pragma once

// The record pickers: set, clear or invert the mark field of every record of a data
// set, taking care of a data set filtered on its own mark. A wait window with a running
// count shows on large data sets.

#include "GridDialogsExports.h"

#include <QtCore/QString>

#include <functional>

namespace db {
class DataSet;
}

enum TSelectAction { saMarkAll = 0, saClearAll = 1, saInvert = 3 };

// The wait text of an action.
QString SelectActionText(TRSelect AAction);

// Marks every record as the action says. AWhere starts the texts of a missing field
// and of a data-set error ("RSelect: не нашел поля " style). AProgress is told the
// running count after each record. Errors of the data set are shown, not raised; a
// missing field fails the assertion.
struct TMarkRun
{
    QString MissingFieldText;   // text before the field name in double quotes
    QString ErrorPrefix;        // before an error's message
    std::function<void(int)> Progress;
};
void StandardSelect(db::DataSet *ADataSet, const QString &AFieldName, TRSelect AAction, const TMarkRun &ARun);

// The picker of the grids: "RCHECK" marked with a wait window for 120 records or more.
void RunPicker(db::DataSet *ADataSet, TRSelect AAction, bool AShowWait);
// The picker with the caller's marking procedure instead of the standard one.
void RunPickerWith(db::DataSet *ADataSet, TRSelect AAction, const std::function<void()> &AMark, bool AShowWait);
// RSelectEx: the named field, a wait window after the first 100 records.
void MarkField(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName, bool AShowWait);
