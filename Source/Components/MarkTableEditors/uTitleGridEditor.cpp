#include "uTitleGridEditor.h"

#include "colorbox.h"
#include "settingsdialog.h"
#include "settingsdialogrun.h"

#include "uPlusDBGridTitle.h"

#include "dialogs.h"

#include <QtGui/QBitmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

// The title picture sits beside the sort arrow, so it may be no larger than this.
constexpr int kMaxImageWidth = 10;
constexpr int kMaxImageHeight = 16;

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
        addImageRow();
        setPreview(title->Image());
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
        m_title->setImage(m_preview);
    }

private:
    void addImageRow();
    void choose();
    void setPreview(const QPixmap &picture);

    TTitleGrid *m_title;
    QSpinBox *m_height;
    QCheckBox *m_gridEditorBtn;
    QCheckBox *m_gridEditorIconView;
    QCheckBox *m_titleButtons;
    ColorBox *m_gridEditorColor;
    QLineEdit *m_gridEditorHint;
    QLabel *m_image = nullptr;
    QPushButton *m_clear = nullptr;
    QPixmap m_preview;
};

void TTitleGridEditorDlg::addImageRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new QLabel(row);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setFixedSize(kMaxImageWidth + 4, kMaxImageHeight + 4);
    m_image->setFrameShape(QFrame::Box);
    auto *choose = new QPushButton(QStringLiteral("Vybor"), row);
    choose->setObjectName(QStringLiteral("Vybor"));
    choose->setToolTip(QStringLiteral("Vybor izobrazhenija"));
    choose->setAutoDefault(false);
    m_clear = new QPushButton(QStringLiteral("Steret'"), row);
    m_clear->setObjectName(QStringLiteral("Steret"));
    m_clear->setAutoDefault(false);
    layout->addWidget(m_image);
    layout->addWidget(choose);
    layout->addWidget(m_clear);
    layout->addStretch();
    addRow("ImageRow", row);
    connect(choose, &QPushButton::clicked, this, [this] { this->choose(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { setPreview(QPixmap()); });
}

void TTitleGridEditorDlg::choose()
{
    win::FileDialogRequest request;
    request.parent = this;
    request.title = QString::fromUtf8("Выбор изображения");
    request.filter = QStringLiteral("Bmp (*.bmp)|*.bmp");
    const QString fileName = win::Dialogs::instance().openFileName(request);
    if (fileName.isEmpty())
        return;
    QPixmap picture;
    if (!picture.load(fileName)) {
        win::Dialogs::instance().messageDlg(QString::fromUtf8("Не удалось прочитать изображение из файла %1")
                                                .arg(fileName),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
        return;
    }
    if (picture.width() > kMaxImageWidth || picture.height() > kMaxImageHeight) {
        win::Dialogs::instance().messageDlg(QString::fromUtf8("Размер изображения не должен превышать 10х16"),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
        return;
    }
    // A bitmap is transparent where its corner colour is, as the title paints it.
    if (!picture.hasAlphaChannel())
        picture.setMask(picture.createHeuristicMask());
    setPreview(picture);
}

void TTitleGridEditorDlg::setPreview(const QPixmap &picture)
{
    m_preview = picture;
    m_image->setPixmap(picture);
    m_clear->setEnabled(!picture.isNull());
}

} // namespace

bool pEditTitleGrid(TTitleGrid *object, QWidget *parent)
{
    return runSettingsDialog<TTitleGridEditorDlg>(object, parent);
}
