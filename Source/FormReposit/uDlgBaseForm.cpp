#include "uDlgBaseForm.h"

#include "delphiformat.h"
#include "uTranslationModule.h"

#include <QtGui/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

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
    if (!m_keepButtons)
        CenterButtons();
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

void TDlgBaseForm::SetDlgMode(quint8 Mode)
{
    m_dlgMode = Mode;
    if (Mode != 1)
        return;
    m_keepButtons = true;
    CancelBtn->hide();
    const int p = Panel1->width();
    const int o = OkBtn->width();
    if (o * 2.5 >= p)
        OkBtn->move(RoundHalfEven((p - o) / 2.0), OkBtn->y());
    else
        OkBtn->move(p - o - 10, OkBtn->y());
    OkBtn->show();
    // Esc closes a view-only dialog through its single button.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TDlgBaseForm::InitImages()
{
    TBaseForm::InitImages();
}
