/*
 * Moves a grid's settings properties into one group of the designer's property sheet, and does
 * nothing when the extension manager has no sheet for the grid.
 */
#include "pluscategory.h"

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

void putInPlusCategory(QDesignerFormEditorInterface *core, QWidget *grid)
{
    auto *sheet = qt_extension<QDesignerPropertySheetExtension *>(core->extensionManager(), grid);
    if (!sheet)
        return;
    for (const char *name : {"TitleGrid", "Mark", "Keys", "Search", "Sort", "ColumnActions", "Select"}) {
        // The index is negative for a name the sheet lacks.
        const int index = sheet->indexOf(QLatin1String(name));
        if (index >= 0)
            sheet->setPropertyGroup(index, QStringLiteral("PLUS"));
    }
}
