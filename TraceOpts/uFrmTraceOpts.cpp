#include "uFrmTraceOpts.h"
#include "uTraceOptsTexts.h"

#include "columnfit.h"
#include "dialogs.h"
#include "error.h"
#include "query.h"
#include "sqlmonitor.h"
#include "storedproc.h"
#include "uFrmFileVerInfo.h"
#include "uFrmGridSettings.h"
#include "uFrmODACSettings.h"
#include "uThreadFetchLastPage.h"
#include "uWorkDSDelegate.h"
#include "uWorkDSModel.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int NumberColumn = 0;
constexpr int FirstFieldColumn = 1;
constexpr int MinimumStatementHeight = 96;
const QColor ErrorTextColour(255, 0, 0);

// The windows whose monitor is on; every traced call of the user-interface thread goes
// to them. Calls of other threads are not stopped: a window cannot wait there.
QList<QPointer<TFrmTraceOpts>> &monitoringWindows()
{
    static QList<QPointer<TFrmTraceOpts>> windows;
    return windows;
}

void dispatch(const db::MonitorEvent &event)
{
    if (!qApp || QThread::currentThread() != qApp->thread() || event.elapsedMicroseconds != -1 || IsTranslatingTraceText())
        return;
    const QList<QPointer<TFrmTraceOpts>> windows = monitoringWindows();
    for (const QPointer<TFrmTraceOpts> &window : windows)
        if (window && window->IsMonitorActive())
            window->SQLMonitorSQL(event);
}

void ensureListener()
{
    static const int id = db::SqlMonitor::instance().addListener(dispatch);
    Q_UNUSED(id);
}

QString withoutAmpersand(const QString &caption)
{
    return QString(caption).remove(u'&');
}

// A copy of a traced query or routine call: its statement or routine, parameters and
// session, not its rows. Null for data sets of other kinds.
std::unique_ptr<db::DataSet> workCopy(const db::DataSet *source)
{
    if (const auto *query = dynamic_cast<const db::Query *>(source)) {
        auto copy = std::make_unique<db::Query>();
        copy->assign(*query);
        return copy;
    }
    if (const auto *proc = dynamic_cast<const db::StoredProc *>(source)) {
        auto copy = std::make_unique<db::StoredProc>(proc->session());
        copy->setStoredProcName(proc->storedProcName());
        auto &from = const_cast<db::StoredProc &>(*proc);
        for (int i = 0; i < from.paramCount(); ++i)
            if ((from.param(i).direction() == db::ParamDirection::In || from.param(i).direction() == db::ParamDirection::InOut)
                && !from.param(i).isNull())
                copy->setParamValue(from.param(i).name(), from.param(i).value());
        return copy;
    }
    return nullptr;
}

// Prepares the copy; true when running it gives rows (a query's rows or a cursor).
bool prepareCopy(db::DataSet *copy)
{
    if (auto *query = dynamic_cast<db::Query *>(copy)) {
        if (!query->isPrepared())
            query->prepare();
        return query->returnsRows();
    }
    auto *proc = dynamic_cast<db::StoredProc *>(copy);
    if (!proc)
        return true;
    if (!proc->isPrepared())
        proc->prepare();
    for (int i = 0; i < proc->paramCount(); ++i)
        if (proc->param(i).dataType() == db::FieldType::Cursor)
            return true;
    return false;
}

QString copyKind(const db::DataSet *copy)
{
    return dynamic_cast<const db::StoredProc *>(copy) ? QStringLiteral("StoredProc") : QStringLiteral("Query");
}

QString pageHint(const char *format, int n)
{
    return TraceText(QString::fromUtf8(format)).arg(n);
}

} // namespace

TFrmTraceOpts::TFrmTraceOpts(QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmTraceOpts"));
    setMinimumSize(265, 176);
    resize(640, 420);
    createControls();
    RestoreBounds();
    if (auto *parentMonitor = qobject_cast<TFrmTraceOpts *>(owner))
        m_level = parentMonitor->m_level + 1;
    ReloadTraceFlags();
    ApplyTraceEnable();
    m_normalTextColour = memInfo1->palette().color(QPalette::Text);
}

TFrmTraceOpts::~TFrmTraceOpts()
{
    if (m_fetch)
        m_fetch->Stop();
    SetMonitorActive(false);
    DBGRD->setModel(nullptr);
    m_workDS.reset();
}

void TFrmTraceOpts::createControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnClose = new QToolButton(this);
    btnClose->setText(TraceText(QStringLiteral("Закрыть")));
    imgKind = new QLabel(this);
    pnlTxt = new QLabel(this);
    top->addWidget(btnClose);
    top->addWidget(imgKind);
    top->addWidget(pnlTxt, 1);
    layout->addLayout(top);
    // With the rows open, the statement keeps a third of the height (some lines at least)
    // and the rows take the rest.
    layout->addWidget(createStatementArea(), 1);
    layout->addWidget(createResultArea(), 2);
    chkDebugOn = new QCheckBox(TraceText(QStringLiteral("Вкл.")), this);
    chkDebugOn->setToolTip(QStringLiteral("Debug"));
    layout->addWidget(chkDebugOn);
    actVerInfo = new QAction(this);
    actVerInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addAction(actVerInfo);

    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(chkDebugOn, &QCheckBox::toggled, this, &TFrmTraceOpts::chkDebugOnClick);
    connect(actVerInfo, &QAction::triggered, this, [this] { ShowFileVerInfo(this); });
}

QWidget *TFrmTraceOpts::createStatementArea()
{
    auto *area = new QWidget(this);
    auto *l = new QHBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    memInfo1 = new QPlainTextEdit(area);
    memInfo1->setObjectName(QStringLiteral("memInfo1"));
    memInfo1->setReadOnly(true);
    memInfo1->setFont(QFont(QStringLiteral("Courier New")));
    memInfo1->setMinimumHeight(MinimumStatementHeight);
    auto *bar = new QToolBar(area);
    bar->setOrientation(Qt::Vertical);
    actODACSettings = bar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString());
    actODACSettings->setToolTip(TraceText(QStringLiteral("Настройки Debug")));
    actOpenWorkDS = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString());
    actOpenWorkDS->setObjectName(QStringLiteral("actOpenWorkDS"));
    actOpenWorkDS->setToolTip(TraceText(QStringLiteral("Открыть таблицу")));
    l->addWidget(memInfo1, 1);
    l->addWidget(bar);
    connect(actODACSettings, &QAction::triggered, this, [this] {
        EditTraceFlags(this);
        ReloadTraceFlags();
    });
    connect(actOpenWorkDS, &QAction::triggered, this, [this] {
        if (OpenWorkDS())
            AfterOpenWorkDS();
    });
    return area;
}

QWidget *TFrmTraceOpts::createResultArea()
{
    pnlClient2 = new QFrame(this);
    auto *l = new QVBoxLayout(pnlClient2);
    l->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(pnlClient2);
    createAlignMenu();
    tlbtnClmnAlign = new QToolButton(bar);
    tlbtnClmnAlign->setDefaultAction(actGrdResultAlign);
    tlbtnClmnAlign->setMenu(pmenuGrdResultAlign);
    tlbtnClmnAlign->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addWidget(tlbtnClmnAlign);
    actPriorPage = bar->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString());
    actNextPage = bar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    actCreateThreadFetch = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekForward), QString());
    actCancelThreadFetch = bar->addAction(style()->standardIcon(QStyle::SP_MediaStop), QString());
    actCancelThreadFetch->setToolTip(TraceText(QStringLiteral("Остановить")));
    spnedtRecCountOfFixed = new QSpinBox(bar);
    spnedtRecCountOfFixed->setRange(1, 10000);
    spnedtRecCountOfFixed->setSingleStep(5);
    spnedtRecCountOfFixed->setToolTip(TraceText(QStringLiteral("Кол-во записей для перехода")));
    bar->addWidget(spnedtRecCountOfFixed);
    spdbtnGrdSettings = new QToolButton(bar);
    spdbtnGrdSettings->setToolTip(TraceText(QStringLiteral("Настройки")));
    spdbtnGrdSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bar->addWidget(spdbtnGrdSettings);
    DBGRD = new QTableView(pnlClient2);
    DBGRD->setObjectName(QStringLiteral("DBGRD"));
    m_model = new TWorkDSModel(this);
    DBGRD->setModel(m_model);
    DBGRD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGRD->setItemDelegate(new TWorkDSDelegate(DBGRD));
    DBGRD->setAlternatingRowColors(true);
    QPalette grid = DBGRD->palette();
    grid.setColor(QPalette::Base, Qt::white);
    grid.setColor(QPalette::AlternateBase, grid.color(QPalette::ToolTipBase));
    grid.setColor(QPalette::Highlight, QColor(198, 244, 204));
    grid.setColor(QPalette::HighlightedText, grid.color(QPalette::Text));
    DBGRD->setPalette(grid);
    DBGRD->horizontalHeader()->setFont(QFont(QStringLiteral("Courier New")));
    DBGRD->verticalHeader()->hide();
    DBGRD->installEventFilter(this);
    DBGRD->viewport()->installEventFilter(this);
    StatusBar = new QStatusBar(pnlClient2);
    const int widths[3] = {70, 150, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    l->addWidget(bar);
    l->addWidget(DBGRD, 1);
    l->addWidget(StatusBar);
    pnlClient2->hide();
    UpdatePageHints();

    connect(actPriorPage, &QAction::triggered, this, [this] { MoveWorkDS(-GetRecCount()); });
    connect(actNextPage, &QAction::triggered, this, [this] {
        const int column = DBGRD->currentIndex().column();
        MoveWorkDS(GetRecCount());
        RestorePosition(column);
    });
    connect(actCreateThreadFetch, &QAction::triggered, this, &TFrmTraceOpts::actCreateThreadFetchExecute);
    connect(actCancelThreadFetch, &QAction::triggered, this, &TFrmTraceOpts::actCancelThreadFetchExecute);
    connect(spnedtRecCountOfFixed, &QSpinBox::valueChanged, this, [this](int n) { SetRecCount(n); });
    connect(spdbtnGrdSettings, &QToolButton::clicked, this, [this] { EditGridSettings([this] { ApplyGridSettings(); }, this); });
    // The grid holds the rows fetched so far: its bottom is the copy's last page.
    connect(DBGRD->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderToMaximum)
            ShowLastPage();
        UpdateEndState();
    });
    connect(DBGRD->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_workDS && m_workDS->isActive() && current.isValid() && !m_workDS->controlsDisabled()
            && m_workDS->recNo() != current.row() + 1)
            m_workDS->setRecNo(current.row() + 1);
    });
    return pnlClient2;
}

void TFrmTraceOpts::createAlignMenu()
{
    pmenuGrdResultAlign = new QMenu(this);
    actGrdResultAlign = new QAction(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), QString(), this);
    actGrdResultAlign->setToolTip(TraceText(QStringLiteral("Выровнять столбцы")));
    auto *modes = new QActionGroup(this);
    for (const char *caption : {"Ширина по заголовку и содержимому", "Ширина по заголовку", "Ширина по содержимому"}) {
        QAction *mode = pmenuGrdResultAlign->addAction(TraceText(QString::fromUtf8(caption)));
        mode->setCheckable(true);
        modes->addAction(mode);
        AlignModes.append(mode);
    }
    QMenu *fixed = pmenuGrdResultAlign->addMenu(TraceText(QStringLiteral("Ширина заданная")));
    QAction *fixedMode = fixed->menuAction();
    fixedMode->setCheckable(true);
    modes->addAction(fixedMode);
    AlignModes.append(fixedMode);
    auto *widths = new QActionGroup(this);
    for (const char *width : {"20", "60", "100", "120", "160", "180"}) {
        QAction *item = fixed->addAction(QString::fromLatin1(width));
        item->setCheckable(true);
        widths->addAction(item);
        FixedWidths.append(item);
    }
    FixedWidths[2]->setChecked(true);
    AlignModes[0]->setChecked(true);
    for (QAction *item : AlignModes.mid(0, 3) + FixedWidths)
        connect(item, &QAction::triggered, this, [this, item] { menuitemGrdResultAlignClick(item); });
    connect(actGrdResultAlign, &QAction::triggered, this, &TFrmTraceOpts::AlignColumns);
}

// ---- trace state -------------------------------------------------------------------

void TFrmTraceOpts::SetMonitorActive(bool active)
{
    if (active == m_monitorActive)
        return;
    m_monitorActive = active;
    QList<QPointer<TFrmTraceOpts>> &windows = monitoringWindows();
    windows.removeAll(QPointer<TFrmTraceOpts>(this));
    windows.removeAll(QPointer<TFrmTraceOpts>());
    if (active) {
        ensureListener();
        windows.append(this);
    }
    db::SqlMonitor::instance().setActive(!windows.isEmpty());
}

bool TFrmTraceOpts::MayTrace() const
{
    return isHidden() || isActiveWindow();
}

void TFrmTraceOpts::SetTraceEnabled(bool On)
{
    m_traceEnabled = On;
    SetMonitorActive(On && m_pauseCount == 0 && MayTrace());
    chkDebugOn->setChecked(On);
}

void TFrmTraceOpts::ApplyTraceEnable()
{
    if (!MayTrace())
        applyTraceChain();
    SetTraceEnabled(TraceSettings::IsTraceEnable());
}

void TFrmTraceOpts::applyTraceChain()
{
    QList<TFrmTraceOpts *> chain;
    for (TFrmTraceOpts *window = this;;) {
        const QList<TFrmTraceOpts *> nested = window->findChildren<TFrmTraceOpts *>(Qt::FindDirectChildrenOnly);
        if (nested.isEmpty())
            break;
        window = nested.last();
        chain.append(window);
    }
    const bool enabled = TraceSettings::IsTraceEnable();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->SetTraceEnabled(enabled);
}

void TFrmTraceOpts::PauseMonitor()
{
    ++m_pauseCount;
    SetMonitorActive(false);
}

void TFrmTraceOpts::ResumeMonitor()
{
    m_pauseCount = qMax(0, m_pauseCount - 1);
    if (m_pauseCount == 0 && m_traceEnabled && MayTrace())
        SetMonitorActive(true);
}

void TFrmTraceOpts::ReloadTraceFlags()
{
    m_traceSet = TraceSettings::ReadTraceFlags();
}

void TFrmTraceOpts::chkDebugOnClick(bool checked)
{
    TraceSettings::SetTraceEnable(checked);
    if (auto *owner = qobject_cast<TFrmTraceOpts *>(parent()))
        owner->chkDebugOn->setChecked(checked);
}

// ---- a traced call -------------------------------------------------------------------

QString TFrmTraceOpts::CaptionFor(const db::MonitorEvent &event, int level)
{
    QString caption = QStringLiteral("ODAC Debug");
    // Data sets placed on forms are named objects in the form's tree.
    if (const auto *component = event.dataSet ? dynamic_cast<const QObject *>(event.dataSet) : nullptr) {
        const QObject *owner = component->parent();
        caption += QStringLiteral(": (") + QString::fromLatin1(component->metaObject()->className()) + QStringLiteral(") ")
            + (owner ? owner->objectName() : QStringLiteral("nil")) + u'.' + component->objectName();
    }
    if (level > 1)
        caption = u'[' + QString::number(level) + QStringLiteral("] ") + caption;
    return caption;
}

void TFrmTraceOpts::SQLMonitorSQL(const db::MonitorEvent &event)
{
    const int kind = int(event.kind);
    if (kind < 0 || kind > 15 || !(m_traceSet & (1u << kind)))
        return;
    if (!m_globLock) {
        SQLMonitorExecute(event);
        return;
    }
    SetMonitorActive(false);
    auto *nested = new TFrmTraceOpts(this);
    const int offset = frameGeometry().height() - height();
    nested->move(x() + offset, y() + offset);
    nested->SetTraceEnabled(true);
    nested->SQLMonitorExecute(event);
    delete nested;
    ApplyTraceEnable();
}

void TFrmTraceOpts::SQLMonitorExecute(const db::MonitorEvent &event)
{
    const bool error = event.kind == db::TraceKind::Error;
    imgKind->setPixmap(style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation).pixmap(16));
    QPalette p = memInfo1->palette();
    p.setColor(QPalette::Text, error ? ErrorTextColour : m_normalTextColour);
    memInfo1->setPalette(p);
    setWindowTitle(CaptionFor(event, m_level));
    pnlTxt->setText(TraceText(QStringLiteral("  Перед исполнением [")) + TraceSettings::TraceKindName(int(event.kind)) + u']');
    memInfo1->setPlainText(event.text);
    if (event.dataSet) {
        PauseMonitor();
        try {
            m_workDS = workCopy(event.dataSet);
        } catch (const db::Error &) {
            // A call whose routine cannot be copied is shown without its rows.
            m_workDS.reset();
        }
        ResumeMonitor();
    }
    if (m_workDS) {
        m_workDS->setName(event.dataSet->name());
        m_workDS->setFetchRows(TraceSettings::DefaultFixedBlock);
        if (PrepareWorkDS()) {
            m_resultBound = true;
            m_workDS->setAfterScroll([this](db::DataSet &copy) {
                if (copy.controlsDisabled())
                    return;
                m_model->SyncRows();
                UpdateRecordCount();
                if (copy.recNo() > 0)
                    DBGRD->setCurrentIndex(m_model->index(copy.recNo() - 1, qMax(DBGRD->currentIndex().column(), 0)));
            });
        }
    }
    actListUpdate();
    // FormShow's steps, run here so that they hold however the window is shown.
    pnlClient2->hide();
    m_stopFetch = false;
    m_endReached = false;
    m_pauseCount = 0;
    StatusPanels[2]->clear();
    chkDebugOn->setChecked(true);
    btnClose->setFocus();
    // The one window of the run comes back in front of the windows opened since it last
    // showed a statement: the program waits on it.
    raise();
    m_globLock = true;
    win::Dialogs::instance().exec(this);
    m_globLock = false;
    saveBounds();
    CloseStatement();
    ApplyTraceEnable();
}

bool TFrmTraceOpts::PrepareWorkDS()
{
    PauseMonitor();
    bool rows = false;
    try {
        rows = prepareCopy(m_workDS.get());
    } catch (const db::Error &) {
        // A statement that does not prepare is shown in red, with nothing to open.
        imgKind->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16));
        QPalette p = memInfo1->palette();
        p.setColor(QPalette::Text, ErrorTextColour);
        memInfo1->setPalette(p);
        ResumeMonitor();
        return false;
    }
    ResumeMonitor();
    return rows;
}

bool TFrmTraceOpts::OpenWorkDS()
{
    if (!m_workDS || !m_resultBound)
        return false;
    PauseMonitor();
    try {
        if (!m_workDS->isActive())
            m_workDS->open();
    } catch (const std::exception &e) {
        ResumeMonitor();
        m_resultBound = false;
        win::Dialogs::instance().messageDlg(QStringLiteral("Ошибка при попытке открытия набора данных ") + m_workDS->name()
                                                + QStringLiteral(" (") + copyKind(m_workDS.get()) + QStringLiteral(")\n") + QString::fromUtf8(e.what())
                                                + QStringLiteral("\nНеобходим анализ для исправления ошибки."),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
        actListUpdate();
        return false;
    }
    ResumeMonitor();
    return m_workDS->isActive();
}

void TFrmTraceOpts::AfterOpenWorkDS()
{
    m_model->SetLookAhead(VisibleRows());
    m_model->SetDataSet(m_workDS.get());
    DBGRD->setColumnWidth(NumberColumn, 20);
    pnlClient2->show();
    ApplyGridSettings();
    AlignColumns();
    if (m_model->rowCount() > 0)
        DBGRD->setCurrentIndex(m_model->index(0, FirstFieldColumn));
    DBGRD->setFocus();
    UpdateRecordCount();
    actListUpdate();
}

void TFrmTraceOpts::CloseStatement()
{
    WaitThreadEnd();
    pnlTxt->setText(QStringLiteral("  "));
    setWindowTitle(QString());
    memInfo1->clear();
    m_resultBound = false;
    m_model->SetDataSet(nullptr);
    if (m_workDS) {
        PauseMonitor();
        m_workDS->close();
        ResumeMonitor();
    }
    m_workDS.reset();
    pnlClient2->hide();
    actListUpdate();
}

// ---- bounds ---------------------------------------------------------------------------

void TFrmTraceOpts::RestoreBounds()
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    QRect saved;
    if (TraceSettings::ReadWindowRect(saved) && saved.width() > 0 && saved.height() > 0 && saved.left() >= 0
        && saved.left() < screen.width() - 1 && saved.top() >= 0 && saved.top() < screen.height() - 1) {
        setGeometry(saved);
        return;
    }
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
}

void TFrmTraceOpts::saveBounds()
{
    const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    TraceSettings::WriteWindowRect(bounds);
}

void TFrmTraceOpts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetMonitorActive(m_traceEnabled && m_pauseCount == 0 && MayTrace());
}

void TFrmTraceOpts::closeEvent(QCloseEvent *event)
{
    WaitThreadEnd();
    QDialog::closeEvent(event);
}

void TFrmTraceOpts::done(int result)
{
    WaitThreadEnd();
    QDialog::done(result);
}

// ---- result grid ------------------------------------------------------------------------

int TFrmTraceOpts::VisibleRows() const
{
    const int rowHeight = qMax(1, DBGRD->verticalHeader()->defaultSectionSize());
    return qMax(1, DBGRD->viewport()->height() / rowHeight);
}

void TFrmTraceOpts::ApplyGridSettings()
{
    const TraceSettings::GridSettings g = TraceSettings::ReadGridSettings();
    m_stepPause = g.TmOutALst;
    m_stepRule = g.StepRule;
    RefreshRecCount(m_stepRule);
}

void TFrmTraceOpts::RefreshRecCount(int Rule)
{
    if (!m_workDS || !m_workDS->isActive() || m_model->DataSet() != m_workDS.get() || Rule != m_stepRule)
        return;
    SetRecCount(Rule == 0 ? VisibleRows() : TraceSettings::FixedBlock(TraceSettings::ReadGridSettings()));
}

void TFrmTraceOpts::SetRecCount(int N)
{
    if (spnedtRecCountOfFixed->value() != N)
        spnedtRecCountOfFixed->setValue(N);
    UpdatePageHints();
}

int TFrmTraceOpts::GetRecCount()
{
    if (spnedtRecCountOfFixed->text().isEmpty())
        RefreshRecCount(m_stepRule);
    return spnedtRecCountOfFixed->value();
}

void TFrmTraceOpts::UpdatePageHints()
{
    const int n = spnedtRecCountOfFixed->value();
    actPriorPage->setToolTip(pageHint("Перейти: -%1 зп.", n));
    actNextPage->setToolTip(pageHint("Перейти: +%1 зп.", n));
    QString repeated = pageHint("Перейти: +%1*n зп.", n);
    if (m_stepPause > 0)
        repeated += TraceText(QStringLiteral("\nделать паузу: ")) + QString::number(m_stepPause) + TraceText(QStringLiteral(" млсек."));
    actCreateThreadFetch->setToolTip(repeated);
}

void TFrmTraceOpts::MoveWorkDS(int Distance)
{
    if (!m_workDS || !m_workDS->isActive())
        return;
    m_workDS->moveBy(Distance);
    if (CopyAtEnd())
        m_endReached = true;
    m_model->SyncRows();
    actListUpdate();
}

void TFrmTraceOpts::ShowLastPage()
{
    if (!m_workDS || !m_workDS->isActive())
        return;
    m_workDS->moveBy(m_workDS->recordCount() - m_workDS->recNo());
    m_model->SyncRows();
    RestorePosition();
}

void TFrmTraceOpts::RestorePosition(int Column)
{
    if (!m_workDS || !m_workDS->isActive() || m_workDS->recNo() <= 0)
        return;
    m_model->SyncRows();
    const int column = Column >= 0 ? Column : qMax(DBGRD->currentIndex().column(), FirstFieldColumn);
    DBGRD->setCurrentIndex(m_model->index(m_workDS->recNo() - 1, column));
    DBGRD->viewport()->update();
}

void TFrmTraceOpts::SetEOFState(bool Flag)
{
    if (m_workDS)
        m_endReached = Flag;
    UpdateRecordCount();
}

bool TFrmTraceOpts::CopyAtEnd() const
{
    return m_workDS && m_workDS->isActive()
        && (m_workDS->isEof() || (m_workDS->isAllFetched() && m_workDS->recNo() == m_workDS->recordCount()));
}

void TFrmTraceOpts::UpdateEndState()
{
    if (!m_endReached && CopyAtEnd())
        m_endReached = true;
}

void TFrmTraceOpts::UpdateRecordCount()
{
    m_model->SyncRows();
    FitNumberColumn();
    StatusPanels[1]->setText(m_workDS && m_workDS->isActive()
                                 ? TraceText(QStringLiteral(" Кол-во записей: ")) + QString::number(m_model->KnownRows())
                                 : QString());
}

int TFrmTraceOpts::GetFixedAlignValue(bool *ok) const
{
    QAction *checked = nullptr;
    for (QAction *item : FixedWidths)
        if (item->isChecked())
            checked = item;
    const QString caption = checked ? withoutAmpersand(checked->text()) : QString();
    bool number = false;
    const int width = caption.toInt(&number);
    if (ok)
        *ok = number;
    if (!number)
        win::Dialogs::instance().messageDlg(QStringLiteral("TFrmTraceOpts.GetFixedAlignValue: неверное название меню \"")
                                                + caption + QStringLiteral("\"!"),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, const_cast<TFrmTraceOpts *>(this));
    return number ? width : -1;
}

// The record numbers' column as wide as the largest number fetched so far, whatever the
// alignment: it grows as the walk brings more rows.
void TFrmTraceOpts::FitNumberColumn()
{
    const int rows = m_model->KnownRows();
    if (rows <= 0)
        return;
    const int width = DBGRD->sizeHintForIndex(m_model->index(rows - 1, NumberColumn)).width();
    if (DBGRD->columnWidth(NumberColumn) < width)
        DBGRD->setColumnWidth(NumberColumn, width);
}

// The columns of the rows as the alignment chosen sets them: to their titles and texts,
// their titles, their texts (those in sight), or all to one fixed width.
void TFrmTraceOpts::AlignColumns()
{
    if (m_alignMode == 3) {
        bool ok = false;
        const int width = GetFixedAlignValue(&ok);
        if (!ok)
            return;
        for (int c = FirstFieldColumn; c < m_model->columnCount(); ++c)
            DBGRD->setColumnWidth(c, width);
    } else {
        static const win::ColumnFit fits[] = {win::ColumnFit::TitleAndTexts, win::ColumnFit::Title, win::ColumnFit::Texts};
        win::fitColumns(DBGRD, fits[qBound(0, m_alignMode, 2)], FirstFieldColumn);
    }
    FitNumberColumn();
    RestorePosition();
}

void TFrmTraceOpts::menuitemGrdResultAlignClick(QAction *item)
{
    item->setChecked(true);
    if (FixedWidths.contains(item))
        AlignModes[3]->setChecked(true);
    actGrdResultAlign->setToolTip(TraceText(QStringLiteral("Выровнять: ")) + withoutAmpersand(item->text()));
    for (int i = 0; i < AlignModes.size(); ++i)
        if (AlignModes[i]->isChecked())
            m_alignMode = i;
    AlignColumns();
}

void TFrmTraceOpts::actListUpdate()
{
    const bool open = m_workDS && m_workDS->isActive();
    const bool sequenced = open;
    const bool idle = !m_fetch;
    actOpenWorkDS->setEnabled(m_workDS && m_resultBound && !open);
    actPriorPage->setEnabled(idle && open && !m_workDS->isBof() && !(sequenced && m_workDS->recNo() == 1));
    const bool canMoveOn = idle && open && !m_workDS->isEof()
        && !(m_endReached && m_workDS->isAllFetched() && m_workDS->recNo() == m_workDS->recordCount());
    actNextPage->setEnabled(canMoveOn);
    actCreateThreadFetch->setEnabled(canMoveOn);
    actCreateThreadFetch->setVisible(idle);
    actCancelThreadFetch->setVisible(!idle);
}

void TFrmTraceOpts::actCreateThreadFetchExecute()
{
    if (m_fetch || !m_workDS || !m_workDS->isActive())
        return;
    m_stopFetch = false;
    m_fetch = new TThreadFetchLastPage(this);
    actListUpdate();
}

void TFrmTraceOpts::actCancelThreadFetchExecute()
{
    WaitThreadEnd();
}

void TFrmTraceOpts::WaitThreadEnd()
{
    if (!m_fetch)
        return;
    m_stopFetch = true;
    m_fetch->Stop();
}

bool TFrmTraceOpts::handleGridKey(QKeyEvent *key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Home:
        if (m_workDS && m_workDS->isActive()) {
            m_workDS->first();
            RestorePosition(FirstFieldColumn);
        }
        return true;
    case Qt::Key_End:
        if (ctrl) {
            ShowLastPage();
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (ctrl) {
            RestorePosition(FirstFieldColumn);
            return true;
        }
        return DBGRD->currentIndex().column() <= FirstFieldColumn;
    default:
        return false;
    }
}

bool TFrmTraceOpts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGRD || watched == DBGRD->viewport()) {
        if (event->type() == QEvent::KeyPress && handleGridKey(static_cast<QKeyEvent *>(event))) {
            UpdateEndState();
            return true;
        }
        if (event->type() == QEvent::Wheel && m_workDS && m_workDS->isActive()) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            MoveWorkDS(wheel->angleDelta().y() > 0 ? -1 : 1);
            RestorePosition();
            UpdateEndState();
            return true;
        }
        if (event->type() == QEvent::Resize) {
            m_model->SetLookAhead(VisibleRows());
            UpdateEndState();
            RefreshRecCount(0);
        }
    }
    return QDialog::eventFilter(watched, event);
}
