#include "uSelectEditor.h"

#include "colorbox.h"
#include "fontstylesbox.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridSelect.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>

namespace {

class TSelectEditorDlg : public SettingsDialog
{
public:
    TSelectEditorDlg(TSelect *select, QWidget *parent)
        : SettingsDialog(QStringLiteral("Select Editor..."), parent), m_select(select)
    {
        const TSelect fresh(nullptr);
        m_color = addColor("Color", select->Color(), fresh.Color());
        m_textColor = addColor("TextColor", select->TextColor(), fresh.TextColor());
        m_focusRectColor = addColor("FocusRectColor", select->FocusRectColor(), fresh.FocusRectColor());
        m_selectAllRow = addCheck("SelectAllRow", select->SelectAllRow());
        m_repaintFocusRect = addCheck("RepaintFocusRect", select->RepaintFocusRect());
        m_textStyle = addStyles("TextStyle", select->TextStyle());
        m_focusRectHeight = addSpin("FocusRectHeight", 0, 10000, select->FocusRectHeight());
    }

protected:
    void store() override
    {
        m_select->setColor(m_color->color());
        m_select->setTextColor(m_textColor->color());
        m_select->setFocusRectColor(m_focusRectColor->color());
        m_select->setSelectAllRow(m_selectAllRow->isChecked());
        m_select->setRepaintFocusRect(m_repaintFocusRect->isChecked());
        m_select->setTextStyle(m_textStyle->styles());
        m_select->setFocusRectHeight(m_focusRectHeight->value());
    }

private:
    TSelect *m_select;
    ColorBox *m_color;
    ColorBox *m_textColor;
    ColorBox *m_focusRectColor;
    QCheckBox *m_selectAllRow;
    QCheckBox *m_repaintFocusRect;
    FontStylesBox *m_textStyle;
    QSpinBox *m_focusRectHeight;
};

} // namespace

bool pEditSelect(TSelect *object, QWidget *parent)
{
    return runSettingsDialog<TSelectEditorDlg>(object, parent);
}
