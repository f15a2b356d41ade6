#include "uPlusDBGridEditor.h"

#include "columnseditordialog.h"
#include "storedproperties.h"
#include "uColumnActionsEditor.h"
#include "uDocumentations.h"
#include "uEditor.h"
#include "uMarkEditor.h"
#include "uSearchEditor.h"
#include "uSelectEditor.h"
#include "uSortEditor.h"
#include "uTitleGridEditor.h"

#include "uPlusDBGridCustom.h"

#include "dialogs.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>

namespace {

const char *const kVerbs[] = {
    "Columns &Editor...", "-", "Config &properties...", "&Documentations...", "-", "&Mark Editor...",
    "&Search Editor...", "S&ort Editor...", "S&elect Editor...", "Column&Actions Editor...", "Title&Grid Editor...",
};
constexpr int kVerbCount = int(std::size(kVerbs));

// The verb a DefaultEditor value stands for; the column editor for a value out of range.
int verbOf(TDefaultEditor editor)
{
    constexpr int verbs[] = {0, 2, 3, 5, 6, 7, 8, 9, 10}; // in the enumeration's order
    const int index = int(editor);
    return index >= 0 && index < int(std::size(verbs)) ? verbs[index] : 0;
}

} // namespace

TPlusDBGridEditor::TPlusDBGridEditor(TPlusDBGridCustom *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    for (int i = 0; i < kVerbCount; ++i) {
        auto *action = new QAction(GetVerb(i), this);
        if (GetVerb(i) == QLatin1String("-"))
            action->setSeparator(true);
        else
            connect(action, &QAction::triggered, this, [this, i] { ExecuteVerb(i); });
        m_verbs.append(action);
    }
}

int TPlusDBGridEditor::GetVerbCount()
{
    return kVerbCount;
}

QString TPlusDBGridEditor::GetVerb(int index)
{
    return index >= 0 && index < kVerbCount ? QLatin1String(kVerbs[index]) : QString();
}

void TPlusDBGridEditor::ExecuteVerb(int index)
{
    const StoredProperties before(m_grid);
    if (runVerb(index))
        tellDesigner(before, QString(GetVerb(index)).remove(QLatin1Char('&')));
}

QAction *TPlusDBGridEditor::preferredEditAction() const
{
    // Read at each double click: DefaultEditor may have changed since.
    return m_verbs.value(verbOf(m_grid->DefaultEditor()));
}

QList<QAction *> TPlusDBGridEditor::taskActions() const
{
    return m_verbs;
}

bool TPlusDBGridEditor::runVerb(int index)
{
    QWidget *parent = m_grid->window();
    switch (index) {
    case 0: return ShowCollectionEditor();
    case 2: TPlusDBGridEditorDlg().Execute(m_grid); return false;
    case 3: pShowDoc(parent); return false;
    case 5: return pEditMark(m_grid->Mark(), parent);
    case 6: return pEditSearch(m_grid->Search(), parent);
    case 7: return pEditSort(m_grid->Sort(), parent);
    case 8: return pEditSelect(m_grid->Select(), parent);
    case 9: return pEditColumnActions(m_grid->ColumnActions(), parent);
    case 10: return pEditTitleGrid(m_grid->TitleGrid(), parent);
    default: return false;
    }
}

bool TPlusDBGridEditor::ShowCollectionEditor()
{
    ColumnsEditorDialog dialog(m_grid, m_grid->window());
    return win::Dialogs::instance().exec(&dialog) == QDialog::Accepted;
}

void TPlusDBGridEditor::tellDesigner(const StoredProperties &before, const QString &verb)
{
    const StoredProperties::Values changes = before.changes();
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_grid);
    // Outside a form (a grid shown on its own) the grid itself already holds the values.
    if (changes.isEmpty() || !form)
        return;
    form->commandHistory()->beginMacro(verb);
    for (const auto &[name, value] : changes) {
        // The designer's own command makes the change, so the property counts as set
        // (the form file stores it) and Undo puts the old value back.
        m_grid->setProperty(name.constData(), before.value(name));
        form->cursor()->setWidgetProperty(m_grid, QString::fromLatin1(name), value);
    }
    form->commandHistory()->endMacro();
}
