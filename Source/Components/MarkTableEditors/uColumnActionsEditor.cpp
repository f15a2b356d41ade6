/*
 * Copies six values of a TColumnActions into check boxes, hot key fields and a spin box on
 * construction, and copies them back through its setters in store(). In between, edits live in the
 * widgets alone, so the settings object keeps its old values until store() runs.
 * pEditColumnActions passes on the result of runSettingsDialog unchanged.
 */
#include "uColumnActionsEditor.h"

#include "hotkeyedit.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridColumnActions.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>

namespace {

class TColumnActionsEditorDlg : public SettingsDialog
{
public:
    TColumnActionsEditorDlg(TColumnActions *actions, QWidget *parent)
        : SettingsDialog(QStringLiteral("ColumnActions Editor..."), parent), m_actions(actions)
    {
        m_columnRepresent = addCheck("ColumnRepresent", actions->ColumnRepresent());
        m_resizeEnable = addCheck("ResizeEnable", actions->ResizeEnable());
        m_viewFldEnable = addCheck("ViewFldEnable", actions->ViewFldEnable());
        m_colRepShortCut = addHotKey("ColRepShortCut", actions->ColRepShortCut());
        m_viewFldShortCut = addHotKey("ViewFldShortCut", actions->ViewFldShortCut());
        // The spin box holds 0 to 10000, so a FixedCols of 12000 would show as 10000 and store()
        // would write 10000 back.
        m_fixedCols = addSpin("FixedCols", 0, 10000, actions->FixedCols());
    }

protected:
    void store() override
    {
        m_actions->setFixedCols(m_fixedCols->value());
        m_actions->setColumnRepresent(m_columnRepresent->isChecked());
        m_actions->setResizeEnable(m_resizeEnable->isChecked());
        m_actions->setViewFldEnable(m_viewFldEnable->isChecked());
        m_actions->setColRepShortCut(m_colRepShortCut->shortCut());
        m_actions->setViewFldShortCut(m_viewFldShortCut->shortCut());
    }

private:
    // Must be non-null and outlive the dialog, as store() writes through it.
    TColumnActions *m_actions;
    QCheckBox *m_columnRepresent;
    QCheckBox *m_resizeEnable;
    QCheckBox *m_viewFldEnable;
    HotKeyEdit *m_colRepShortCut;
    HotKeyEdit *m_viewFldShortCut;
    QSpinBox *m_fixedCols;
};

} // namespace

bool pEditColumnActions(TColumnActions *object, QWidget *parent)
{
    return runSettingsDialog<TColumnActionsEditorDlg>(object, parent);
}
