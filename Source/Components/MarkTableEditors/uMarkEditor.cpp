#include "uMarkEditor.h"

#include "colorbox.h"
#include "hotkeyedit.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridMark.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

namespace {

class TMarkEditorDlg : public SettingsDialog
{
public:
    TMarkEditorDlg(TMark *mark, QWidget *parent) : SettingsDialog(QStringLiteral("Mark Editor..."), parent), m_mark(mark)
    {
        const TMark fresh(nullptr);
        m_allowQnt = addSpin("AllowQnt", 0, 10000, mark->AllowQnt());
        m_color = addColor("Color", mark->Color(), fresh.Color());
        m_colorText = addColor("ColorText", mark->ColorText(), fresh.ColorText());
        m_indicatorColor = addColor("IndicatorColor", mark->IndicatorColor(), fresh.IndicatorColor());
        m_enable = addCheck("Enable", mark->Enable());
        m_findDyn = addCheck("FindDyn", mark->FindDyn());
        m_firstOnClear = addCheck("FirstOnClear", mark->FirstOnClear());
        m_primaryField = addEdit("PrimaryField", mark->PrimaryField());
        m_shortCut = addHotKey("ShortCut", mark->ShortCut());
    }

protected:
    void store() override
    {
        m_mark->setAllowQnt(m_allowQnt->value());
        m_mark->setIndicatorColor(m_indicatorColor->color());
        m_mark->setPrimaryField(m_primaryField->text());
        m_mark->setEnable(m_enable->isChecked());
        m_mark->setFindDyn(m_findDyn->isChecked());
        m_mark->setFirstOnClear(m_firstOnClear->isChecked());
        m_mark->setColor(m_color->color());
        m_mark->setColorText(m_colorText->color());
        m_mark->setShortCut(m_shortCut->shortCut());
    }

private:
    TMark *m_mark;
    QSpinBox *m_allowQnt;
    ColorBox *m_color;
    ColorBox *m_colorText;
    ColorBox *m_indicatorColor;
    QCheckBox *m_enable;
    QCheckBox *m_findDyn;
    QCheckBox *m_firstOnClear;
    QLineEdit *m_primaryField;
    HotKeyEdit *m_shortCut;
};

} // namespace

bool pEditMark(TMark *object, QWidget *parent)
{
    return runSettingsDialog<TMarkEditorDlg>(object, parent);
}
