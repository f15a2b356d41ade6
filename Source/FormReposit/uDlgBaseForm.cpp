#include "uDlgBaseForm.h"

#include "delphiformat.h"
#include "moduleresources.h"
#include "uFormImages.h"
#include "uKivConstants.h"
#include "uKivFormLayout.h"
#include "uZavResLib.h"
#include "uTranslationModule.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The least room between a centred button and the window's edge.
constexpr int ButtonsMargin = 10;

} // namespace

int RoundHalfEven(double value)
{
    return int(rtl::roundHalfEven(value));
}

TDlgBaseForm::TDlgBaseForm(QWidget *AOwner, quint8 DlgMode, bool KeepButtons, const QString &Schema,
                           db::Session *Session)
    : TBaseForm(AOwner, Schema, Session)
    , m_keepButtons(KeepButtons)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    layout->addWidget(Panel1);
    BaseBevelDlg = new QFrame(Panel1);
    BaseBevelDlg->setObjectName(QStringLiteral("BaseBevelDlg"));
    BaseBevelDlg->setFrameShape(QFrame::HLine);
    BaseBevelDlg->setFrameShadow(QFrame::Sunken);
    BaseBevelDlg->setFixedHeight(2);
    // The line runs across the panel's top, above the buttons; the buttons stand by
    // position, outside this layout.
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(BaseBevelDlg);
    panelLayout->addStretch();
    // Cancel's caption is a Russian text of the code, shown in the operator's language as
    // every text set in code is; "OK" reads the same in every language the system offers.
    OkBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(0, 6, 100, 30);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(TranslatedOrSame(QStringLiteral("Отмена")), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(140, 6, 100, 30);
    connect(OkBtn, &QPushButton::clicked, this, [this] { accept(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    SetDlgMode(DlgMode);
}

TDlgBaseForm::~TDlgBaseForm() = default;

void TDlgBaseForm::FormCreate()
{
    TBaseForm::FormCreate();
    HideNavigation();
    m_buttonsGap = GetButtonsGap();
}

void TDlgBaseForm::HideNavigation()
{
    for (QAction *action : {pFirst, pPrev, pNext, pLast, pRefresh})
        action->setVisible(false);
}

void TDlgBaseForm::FormShow()
{
    TBaseForm::FormShow();
    // The buttons stand on the panel by position, outside the layout: a dialog whose
    // fields are narrower (a short label in another language) still shows them whole,
    // centred with some room to the window's edges.
    if (CancelBtn->isVisibleTo(this)) {
        const int least = m_keepButtons ? CancelBtn->geometry().right() + 1
                                        : OkBtn->width() + m_buttonsGap + CancelBtn->width() + 2 * ButtonsMargin;
        if (minimumWidth() < least)
            setMinimumWidth(least);
    }
    if (!m_keepButtons)
        CenterButtons();
}

bool TDlgBaseForm::FitToContents(TKivFormLayout &Layout)
{
    const QSize designed = size();
    Layout.FitWindow();
    if (size() == designed)
        return false;
    // The buttons stand where the dialog's width puts them: placed again at the new one.
    if (layout())
        layout()->activate();
    if (!m_keepButtons)
        CenterButtons();
    return true;
}

void TDlgBaseForm::CenterButtons()
{
    const int w = width();
    const int a = RoundHalfEven(w / 2.0 - m_buttonsGap / 2.0);
    const int b = RoundHalfEven(w / 2.0 + m_buttonsGap / 2.0);
    if (a - OkBtn->width() > 0 && b + CancelBtn->width() < w) {
        OkBtn->move(a - OkBtn->width(), OkBtn->y());
        CancelBtn->move(b, CancelBtn->y());
    }
}

namespace {

// A glyph bitmap holds its images side by side: the button's picture, then its disabled
// look. A missing bitmap leaves the button as it is.
void setGlyph(QPushButton *button, const QPixmap &bitmap, int images)
{
    if (!bitmap.isNull())
        button->setIcon(MaskedGlyph(bitmap, images));
}

// A string of the deliverable's own resources; empty when it has none under that number.
QString ownString(quint16 id)
{
    win::ModuleResources resources;
    if (!resources.open(GetModuleFilePath()) || !resources.hasString(id))
        return {};
    return resources.string(id);
}

void setCaptionFrom(QPushButton *button, quint16 id)
{
    const QString caption = ownString(id);
    if (!caption.isEmpty())
        button->setText(caption);
}

// The single button of a view-only dialog: centred on a narrow panel, else 10 pixels
// from the right edge and kept there.
void placeViewOnlyButton(TDlgBaseForm *dialog)
{
    const int p = dialog->Panel1->width();
    const int o = dialog->OkBtn->width();
    if (o * 2.5 >= p)
        dialog->OkBtn->move(RoundHalfEven((p - o) / 2.0), dialog->OkBtn->y());
    else
        dialog->OkBtn->move(p - o - 10, dialog->OkBtn->y());
}

class PanelResizeWatcher : public QObject
{
public:
    explicit PanelResizeWatcher(TDlgBaseForm *dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_dialog->DlgMode() == 1)
            placeViewOnlyButton(m_dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    TDlgBaseForm *m_dialog;
};

// It closes the dialog: the close picture of the resource module, else the deliverable's
// own, and the deliverable's close caption when it has one.
void setViewOnlyImage(TDlgBaseForm *dialog)
{
    QPixmap glyph = HZavResInst() != 0 ? ZavResBitmap(53) : QPixmap();
    if (glyph.isNull()) {
        win::ModuleResources resources;
        if (resources.open(GetModuleFilePath()))
            glyph.loadFromData(resources.bitmapFile(win::ResourceId(199)), "BMP");
    }
    setGlyph(dialog->OkBtn, glyph, 1);
    setCaptionFrom(dialog->OkBtn, 146);
}

} // namespace

void TDlgBaseForm::SetDlgMode(quint8 Mode)
{
    m_dlgMode = Mode;
    if (Mode != 1)
        return;
    m_keepButtons = true;
    CancelBtn->hide();
    placeViewOnlyButton(this);
    // The panel gets its width only when the dialog is laid out: the button follows it.
    Panel1->installEventFilter(new PanelResizeWatcher(this));
    OkBtn->show();
    // Esc closes a view-only dialog through its single button.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { reject(); });
    setViewOnlyImage(this);
}

// Runs only with the resource module loaded: the OK and Cancel pictures (two images
// each) and the deliverable's captions for them when it has some.
void TDlgBaseForm::InitImages()
{
    TBaseForm::InitImages();
    if (m_dlgMode != 1) {
        setGlyph(OkBtn, ZavResBitmap(51), 2);
        setCaptionFrom(OkBtn, 148);
    }
    setGlyph(CancelBtn, ZavResBitmap(52), 2);
    setCaptionFrom(CancelBtn, 147);
}
