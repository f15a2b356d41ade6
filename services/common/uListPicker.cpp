#include "uListPicker.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"

#include "datasource.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The splitter keeps the details panel at least this high.
constexpr int s_minDetailHeight = 31;

} // namespace

TListPicker::TListPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const Design &Design)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    qList = new TOraQuery(this, QStringLiteral("qList"));
    m_source = std::make_unique<db::DataSource>(qList);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    grdList = new TPlusDBGrid(splitter);
    m_gridGuard.grid = grdList;
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setDataSource(m_source.get());
    lblDetail = new QLabel(splitter);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setMinimumHeight(s_minDetailHeight);
    lblDetail->setWordWrap(true);
    lblDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(1, false);
    barList = new QToolBar(this);
    barList->setObjectName(QStringLiteral("barList"));
    barList->setWindowTitle(QLatin1String(Design.barTitle));
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barList);
    box->insertWidget(1, splitter, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(Design.detailDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { ShowDetail(); }); });
    const auto recordChanged = [this](db::DataSet &) {
        UpdateOk();
        m_timer->stop();
        if (actDetail->isChecked())
            m_timer->start();
    };
    qList->setAfterScroll(recordChanged);
    qList->setAfterOpen(recordChanged);

    actDetail = new QAction(Design.detailCaption, this);
    actDetail->setObjectName(QLatin1String(Design.detailName));
    actDetail->setCheckable(true);
    actDetail->setChecked(true);
    connect(actDetail, &QAction::toggled, this, [this](bool on) {
        lblDetail->setVisible(on);
        if (on)
            m_timer->start();
        else
            m_timer->stop();
    });
    addAction(actDetail);
    barList->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barList->addSeparator();
    barList->addAction(actDetail);

    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] {
        if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            guarded([this] { OkBtnClick(); });
    });
    auto *ctrlEnter = new QAction(this);
    ctrlEnter->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    ctrlEnter->setShortcutContext(Qt::WidgetShortcut);
    grdList->addAction(ctrlEnter);
    connect(ctrlEnter, &QAction::triggered, this, [this] { guarded([this] { OkBtnClick(); }); });
}

TListPicker::~TListPicker() = default;

TListPicker::GridGuard::~GridGuard()
{
    delete grid;
}

void TListPicker::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetServiceGridTexts(grdList);
}

bool TListPicker::CanAccept() const
{
    return qList->isActive() && !qList->isEmpty();
}

void TListPicker::UpdateOk()
{
    OkBtn->setEnabled(CanAccept());
    UpdateActions();
}

void TListPicker::ShowDetail()
{
    lblDetail->setText(CanAccept() ? DetailText() : QString());
}

void TListPicker::OkBtnClick()
{
    if (!CanAccept())
        return;
    TakeResult();
    accept();
}
