#include "uSearchEditor.h"

#include "colorbox.h"
#include "fontstylesbox.h"
#include "hotkeyedit.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridSearch.h"

#include <QtWidgets/QCheckBox>

namespace {

class TSearchEditorDlg : public SettingsDialog
{
public:
    TSearchEditorDlg(TSearch *search, QWidget *parent)
        : SettingsDialog(QStringLiteral("Search Editor..."), parent), m_search(search)
    {
        const TSearch fresh(nullptr);
        m_color = addColor("Color", search->Color(), fresh.Color());
        m_textColor = addColor("TextColor", search->TextColor(), fresh.TextColor());
        m_enable = addCheck("Enable", search->Enable());
        m_shortCut = addHotKey("ShortCut", search->ShortCut());
        m_textStyle = addStyles("TextStyle", search->TextStyle());
    }

protected:
    void store() override
    {
        m_search->setColor(m_color->color());
        m_search->setTextColor(m_textColor->color());
        m_search->setEnable(m_enable->isChecked());
        m_search->setShortCut(m_shortCut->shortCut());
        m_search->setTextStyle(m_textStyle->styles());
    }

private:
    TSearch *m_search;
    ColorBox *m_color;
    ColorBox *m_textColor;
    QCheckBox *m_enable;
    HotKeyEdit *m_shortCut;
    FontStylesBox *m_textStyle;
};

} // namespace

bool pEditSearch(TSearch *object, QWidget *parent)
{
    return runSettingsDialog<TSearchEditorDlg>(object, parent);
}
