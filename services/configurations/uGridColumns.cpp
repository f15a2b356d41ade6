/*
 * Builds grid columns from a list of specs and sizes a dialog to hold them; FitToColumns sums the
 * widths it finds, so it belongs after AddGridColumns.
 */
#include "uGridColumns.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"

#include <QtWidgets/QDialog>

void AddGridColumns(TPlusDBGrid *Grid, std::initializer_list<GridColumnSpec> Columns)
{
    for (const GridColumnSpec &spec : Columns) {
        TPlusDBColumn *column = Grid->addColumn(QLatin1String(spec.field));
        column->setCaption(TranslateEnText(QLatin1String(spec.caption)));
        if (spec.width > 0)
            column->setWidth(spec.width);
    }
}

void FitToColumns(QDialog *Dialog, const TPlusDBGrid *Grid)
{
    // Room for the row indicator, the frame and a scroll bar.
    constexpr int chrome = 60;
    int width = chrome;
    for (int i = 0; i < Grid->ColumnsCount(); ++i)
        width += Grid->Columns(i)->Width();
    // The dialog never shrinks: columns of 26, 227 and 125 give 60 + 378 = 438, unless it is
    // already wider.
    Dialog->resize(qMax(Dialog->width(), width), qMax(Dialog->height(), 320));
}
