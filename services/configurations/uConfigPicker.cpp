#include "uConfigPicker.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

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

constexpr int s_detailDelayMs = 500;
// The splitter keeps the details panel at least this high.
constexpr int s_minDetailHeight = 31;

} // namespace

TConfigPicker::TConfigPicker(QWidget *AOwner, const QString &Schema, db::Session *Session)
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
    // Stored in transliteration and translated as an English-source text when created.
    barList->setWindowTitle(QStringLiteral("Navigatsija"));
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barList);
    box->insertWidget(1, splitter, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(s_detailDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { ShowDetail(); }); });
    const auto recordChanged = [this](db::DataSet &) {
        UpdateOk();
        m_timer->stop();
        if (lblDetail->isVisibleTo(this))
            m_timer->start();
    };
    qList->setAfterScroll(recordChanged);
    qList->setAfterOpen(recordChanged);

    acViewBasement = new QAction(QStringLiteral("Dopolnitel'naja informatsija"), this);
    acViewBasement->setObjectName(QStringLiteral("acViewBasement"));
    acViewBasement->setCheckable(true);
    acViewBasement->setChecked(true);
    connect(acViewBasement, &QAction::toggled, this, [this](bool on) {
        lblDetail->setVisible(on);
        if (on)
            m_timer->start();
    });
    addAction(acViewBasement);
    barList->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barList->addSeparator();
    barList->addAction(acViewBasement);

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

TConfigPicker::~TConfigPicker() = default;

TConfigPicker::GridGuard::~GridGuard()
{
    delete grid;
}

void TConfigPicker::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    SetAplTranslation(true);
    TranslateServiceBars(this);
    SetServiceGridTexts(grdList);
}

void TConfigPicker::FormShow()
{
    TKivDlgBaseForm::FormShow();
    qList->close();
    PrepareList();
    // A list text set here has its schema macro again.
    qList->setMacro(QStringLiteral("shema"), FormShema());
    qList->open();
    SetCurrentQuery(qList);
    const auto [field, value] = StartRecord();
    // A record that is not listed leaves the list on its first row.
    if (!field.isEmpty() && !value.isNull() && !qList->locate(field, value))
        qList->first();
    UpdateOk();
    grdList->setFocus();
}

bool TConfigPicker::CanAccept() const
{
    return qList->isActive() && !qList->isEmpty();
}

void TConfigPicker::UpdateOk()
{
    OkBtn->setEnabled(CanAccept());
    UpdateActions();
}

void TConfigPicker::ShowDetail()
{
    lblDetail->setText(CanAccept() ? DetailText() : QString());
}

void TConfigPicker::OkBtnClick()
{
    if (!CanAccept())
        return;
    TakeResult();
    accept();
}
