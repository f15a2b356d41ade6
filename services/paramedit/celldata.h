#pragma once

// The rules a plain cell of the array and table editors checks its edits against, and
// the conversion of what the user typed into the cell's stored and shown forms.

#include "paramvalue.h"
#include "uKivBaseUnit.h"

#include <limits>

struct TEditCell;

struct TRecCellDefine
{
    TParamConfArr Defs;
    TMinMaxInt64 Limits{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    int BaseType = pbtUnDef;
    int LenVal = 0;
};

// The rules of a cell; Defs are its definition's rules. A cell whose minimum and
// maximum are both 0 has no limits (the model reads absent limits as 0).
TRecCellDefine CellDefine(const TEditCell &cell, const TParamConfArr &defs);

// The stored and shown forms of a plain cell's edited text. Int and UInt values are
// checked against the limits (a value out of range is reported and clamped, text that
// is no number refused), Bin values must have an even length and no line break. Throws
// EMyException with the user's message when the text cannot be stored.
TypedValue ConvertCellText(const TRecCellDefine &define, const QString &text);
