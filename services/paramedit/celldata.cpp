/*
 * Gathers a cell's fields and its definition's rules into one record, then converts and checks
 * typed text against that record.
 */
#include "celldata.h"

#include "editcells.h"
#include "uBaseForm.h"
#include "uComExceptions.h"
#include "uTranslationModule.h"

TRecCellDefine CellDefine(const TEditCell &cell, const TParamConfArr &defs)
{
    TRecCellDefine define;
    define.Defs = defs;
    define.BaseType = cell.BaseType;
    define.LenVal = cell.LenVal;
    if (cell.MinVal != 0 || cell.MaxVal != 0)
        define.Limits = {cell.MinVal, cell.MaxVal};
    return define;
}

TypedValue ConvertCellText(const TRecCellDefine &define, const QString &text)
{
    const int type = define.BaseType;
    TypedValue value = ParamValue::fromTyped(define.Defs, type, text);
    if (ParamValue::isNumber(type)) {
        ParamValue::checkNumberText(type, value.stored);
        // The check may clamp value.stored: with limits 0 to 10, 15 becomes 10. The shown form is
        // therefore built again from the result.
        CheckMinMaxMsg(define.Limits, value.stored);
        value.shown = ParamValue::shownForm(define.Defs, type, value.stored);
    } else if (type == pbtBin) {
        ParamValue::checkBinary(value.stored);
    }
    return value;
}
