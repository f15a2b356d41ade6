#include "uSortEditor.h"

#include "hotkeyedit.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridSort.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>

#include <limits>

namespace {

class TSortEditorDlg : public SettingsDialog
{
public:
    TSortEditorDlg(TSort *sort, QWidget *parent) : SettingsDialog(QStringLiteral("Sort Editor..."), parent), m_sort(sort)
    {
        m_enable = addCheck("Enable", sort->Enable());
        m_shortCut = addHotKey("ShortCut", sort->ShortCut());
        m_recMinQnt = addSpin("RecMinQnt", 0, std::numeric_limits<int>::max(), sort->RecMinQnt());
        m_recMinWarn = addCheck("RecMinWarn", sort->RecMinWarn());
    }

protected:
    void store() override
    {
        // The setter also turns the title buttons on or off.
        m_sort->setEnable(m_enable->isChecked());
        m_sort->setRecMinQnt(m_recMinQnt->value());
        m_sort->setShortCut(m_shortCut->shortCut());
        m_sort->setRecMinWarn(m_recMinWarn->isChecked());
    }

private:
    TSort *m_sort;
    QCheckBox *m_enable;
    HotKeyEdit *m_shortCut;
    QSpinBox *m_recMinQnt;
    QCheckBox *m_recMinWarn;
};

} // namespace

bool pEditSort(TSort *object, QWidget *parent)
{
    return runSettingsDialog<TSortEditorDlg>(object, parent);
}
