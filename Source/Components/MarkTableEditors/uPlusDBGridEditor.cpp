#include "uPlusDBGridEditor.h"

#include "columnseditordialog.h"

#include "uPlusDBGridCustom.h"

#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtGui/QAction>

TPlusDBGridEditor::TPlusDBGridEditor(TPlusDBGridCustom *grid, QObject *parent)
    : QObject(parent), m_grid(grid), m_columnsEditor(new QAction(tr("Columns &Editor..."), this))
{
    connect(m_columnsEditor, &QAction::triggered, this, &TPlusDBGridEditor::showCollectionEditor);
}

QAction *TPlusDBGridEditor::preferredEditAction() const
{
    // A double click on the grid opens the column editor, the grid's default editor.
    return m_columnsEditor;
}

QList<QAction *> TPlusDBGridEditor::taskActions() const
{
    return {m_columnsEditor};
}

void TPlusDBGridEditor::showCollectionEditor()
{
    ColumnsEditorDialog dialog(m_grid, m_grid->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_grid))
        form->setDirty(true);
}
