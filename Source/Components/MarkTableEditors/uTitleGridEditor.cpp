#include "uTitleGridEditor.h"

#include "colorbox.h"
#include "picturebox.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridTitle.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

namespace {

// The title picture sits beside the sort arrow, so it may be no larger than this.
constexpr QSize kMaxImage(10, 16);

class TTitleGridEditorDlg : public SettingsDialog
{
public:
    TTitleGridEditorDlg(TTitleGrid *title, QWidget *parent)
        : SettingsDialog(QStringLiteral("TitleGrid Editor..."), parent), m_title(title)
    {
        m_height = addSpin("Height", 0, 10000, title->Height());
        m_gridEditorBtn = addCheck("GridEditorBtn", title->GridEditorBtn());
        m_gridEditorIconView = addCheck("GridEditorIconView", title->GridEditorIconView());
        m_titleButtons = addCheck("TitleButtons", title->TitleButtons());
        m_gridEditorColor = addColor("GridEditorColor", title->GridEditorColor(), TTitleGrid(nullptr).GridEditorColor());
        m_gridEditorHint = addEdit("GridEditorHint", title->GridEditorHint());
        m_image = new PictureBox(kMaxImage, QString::fromUtf8("Размер изображения не должен превышать 10х16"), this);
        m_image->setPicture(title->Image());
        addRow("Image", m_image);
    }

protected:
    void store() override
    {
        m_title->setGridEditorBtn(m_gridEditorBtn->isChecked());
        m_title->setGridEditorColor(m_gridEditorColor->color());
        m_title->setGridEditorIconView(m_gridEditorIconView->isChecked());
        m_title->setHeight(m_height->value());
        m_title->setTitleButtons(m_titleButtons->isChecked());
        m_title->setGridEditorHint(m_gridEditorHint->text());
        m_title->setImage(m_image->picture());
    }

private:
    TTitleGrid *m_title;
    QSpinBox *m_height;
    QCheckBox *m_gridEditorBtn;
    QCheckBox *m_gridEditorIconView;
    QCheckBox *m_titleButtons;
    ColorBox *m_gridEditorColor;
    QLineEdit *m_gridEditorHint;
    PictureBox *m_image;
};

} // namespace

bool pEditTitleGrid(TTitleGrid *object, QWidget *parent)
{
    return runSettingsDialog<TTitleGridEditorDlg>(object, parent);
}
