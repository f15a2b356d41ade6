/*
 * Runs the main window for points of sale: a query on V_POS, a grid with marks, a text with
 * details and the commands to add, change, view and delete. The access rights arrive as flags
 * through InitAccessList and must be known before InitForm, which uses them to choose the rows and
 * then opens the query. Scrolling, opening and marking lead back to UpdateActions, which enables
 * the commands from the rights, the records and the marks. Editors read the current row of qPos,
 * and after an accepted addition or change RefreshAt rereads the query and returns to that record.
 */
#include "ufrmPos.h"

#include "ufrmPosInsUpd.h"
#include "uPosControls.h"
#include "uPosDeletion.h"

#include "uKivDataModule.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridTypes.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uServiceStateColumn.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Position of ISACTIVE in the column table of the constructor, counted from 0: TRADEMARKNAME 0,
// LEGALENTITYNAME 1, STRUCTURALCLASSNAME 2, ISACTIVE 3. Reordering the columns means changing this
// number too.
constexpr int StateColumn = 3;
constexpr int DetailsDelayMs = 400;
constexpr int DetailsMinHeight = 31;

} // namespace

TfrmPos::TfrmPos(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID, TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    setObjectName(QStringLiteral("frmPos"));
    qPos = new TOraQuery(this, QStringLiteral("qPos"));
    // The sort clause is split into two macros, so the keyword and the field can be replaced
    // without rewriting the statement.
    qPos->setSql(QStringLiteral("SELECT * FROM &shema.V_POS WHERE ISACTIVE >= :p_IsActive &ORDER &FIELD"));
    qPos->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qPos->setMacro(QStringLiteral("FIELD"), QStringLiteral("TRADEMARKNAME"));
    qPos->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qPos);

    barPos = new QToolBar(this);
    barPos->setObjectName(QStringLiteral("barPos"));
    // Stored in transliteration and translated as an English-source text when created.
    barPos->setWindowTitle(QStringLiteral("Tochki obsluzhivanija"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    grdPos = new TPlusDBGrid(m_splitter);
    m_gridGuard.grid = grdPos;
    grdPos->setObjectName(QStringLiteral("grdPos"));
    grdPos->Mark()->setPrimaryField(QStringLiteral("POSID"));
    grdPos->Mark()->setShortCut(ShortCut(vk::Space, Qt::ControlModifier));
    grdPos->setDataSource(m_source.get());
    const std::pair<const char *, const char16_t *> columns[] = {
        {"TRADEMARKNAME", u"Название"},    {"LEGALENTITYNAME", u"Юридическое лицо"},
        {"STRUCTURALCLASSNAME", u"Род деятельности"}, {"ISACTIVE", u"Состояние"},
        {"DATECREATE", u"Дата регистрации"}, {"LOCATION", u"Адрес"}};
    for (const auto &[field, title] : columns)
        grdPos->addColumn(QLatin1String(field))->setCaption(PosText(title));
    lblDetails = new QLabel(m_splitter);
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    lblDetails->setMinimumHeight(DetailsMinHeight);
    lblDetails->setWordWrap(true);
    lblDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The grid takes the extra height when the window grows, and the details pane cannot be
    // dragged shut.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setCollapsible(1, false);
    lblLegend = new QLabel(this);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barPos);
    box->insertWidget(1, m_splitter, 1);
    box->insertWidget(2, lblLegend);
    // Comes after the columns and the legend label, since it is given the index of the one and a
    // pointer to the other.
    m_state = std::make_unique<TServiceStateColumn>(grdPos, StateColumn, lblLegend);

    // The actions must exist before the lines below, which hand their pointers to the images and
    // the tool bar.
    createActions();
    m_detailsTimer = new QTimer(this);
    m_detailsTimer->setSingleShot(true);
    m_detailsTimer->setInterval(DetailsDelayMs);
    connect(m_detailsTimer, &QTimer::timeout, this, [this] { guarded([this] { ShowDetails(); }); });
    // The details follow the current record once it has stayed put for a moment.
    const auto recordChanged = [this](db::DataSet &) {
        UpdateActions();
        if (actShowAdditionalInfo->isChecked())
            m_detailsTimer->start();
    };
    qPos->setAfterScroll(recordChanged);
    qPos->setAfterOpen(recordChanged);
    grdPos->Mark()->OnAfterMark = [this](QObject *) { UpdateActions(); };
    // Goes through the action so that its enabled state counts: with marked records the action is
    // disabled and the double click has no effect.
    connect(grdPos, &QAbstractItemView::doubleClicked, this, [this] { actPosReadOnly->trigger(); });
    SetServiceCommandImages({{actPosIns, TServiceCommand::Add},
                             {actPosUpd, TServiceCommand::Edit},
                             {actPosDel, TServiceCommand::Delete},
                             {actPosReadOnly, TServiceCommand::View},
                             {actShowAdditionalInfo, TServiceCommand::Info}});
    ShowBarPictures(barPos);
    barPos->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barPos->addSeparator();
    barPos->addActions({actPosIns, actPosUpd, actPosDel, actPosReadOnly, actShowAdditionalInfo});
}

TfrmPos::~TfrmPos() = default;

// The guard deletes the grid while the form's members are being destroyed, ahead of the base class
// destructor that deletes the remaining child widgets. A deleted child leaves its parent's list,
// so the splitter does not delete it a second time.
TfrmPos::GridGuard::~GridGuard()
{
    delete grid;
}

void TfrmPos::createActions()
{
    // Builds one command: the method to run is passed as a member pointer and called inside
    // guarded, so each of the four commands gets the same wrapping.
    const auto make = [this](const char *name, const char16_t *text, const QKeySequence &key, void (TfrmPos::*run)()) {
        auto *action = new QAction(PosText(text), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // Adding the action to the form itself makes its shortcut work in the window,
        // independently of the tool bar.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    actPosIns = make("actPosIns", u"Добавить", QKeySequence(Qt::Key_Insert), &TfrmPos::actPosInsExecute);
    actPosUpd = make("actPosUpd", u"Изменить", QKeySequence(Qt::Key_F4), &TfrmPos::actPosUpdExecute);
    actPosDel = make("actPosDel", u"Удалить", QKeySequence(Qt::Key_Delete), &TfrmPos::actPosDelExecute);
    actPosReadOnly = make("actPosReadOnly", u"Просмотр", QKeySequence(Qt::Key_F3), &TfrmPos::actPosReadOnlyExecute);
    actShowAdditionalInfo = new QAction(PosText(u"Дополнительная информация"), this);
    actShowAdditionalInfo->setObjectName(QStringLiteral("actShowAdditionalInfo"));
    actShowAdditionalInfo->setCheckable(true);
    // Set before the connection below is made, so the initial check does not run the handler.
    actShowAdditionalInfo->setChecked(true);
    connect(actShowAdditionalInfo, &QAction::toggled, this, [this](bool on) {
        lblDetails->setVisible(on);
        // A timer still running from the last move would otherwise fill the label after it has
        // been hidden.
        if (!on)
            m_detailsTimer->stop();
    });
}

void TfrmPos::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetupServiceGrid(grdPos, actEventKeyDownEsc);
}

void TfrmPos::InitAccessList()
{
    FuncAccessList()->Add([this](bool on) { FAdd = on; });
    FuncAccessList()->Add([this](bool on) { FEdit = on; });
    FuncAccessList()->Add([this](bool on) { FDelete = on; });
    // This right and the next enable no button. FInactive decides which rows the query returns and
    // whether the state column applies, FNoInnCheck is handed on to the editor, and the editor
    // receives FInactive as well.
    FuncAccessList()->Add([this](bool on) { FInactive = on; });
    FuncAccessList()->Add([this](bool on) { FNoInnCheck = on; });
}

void TfrmPos::InitForm()
{
    TKivMainBaseForm::InitForm();
    setWindowTitle(PosText(u"Точки обслуживания"));
    // Has to be set before the query opens. The query keeps rows with ISACTIVE >= the parameter: 0
    // lets inactive points (0) and active ones (1) through, while 1 leaves the active ones.
    qPos->setParamValue(QStringLiteral("p_IsActive"), FInactive ? 0 : 1);
    qPos->open();
    SetCurrentQuery(qPos);
    m_state->Apply(FInactive, PosText(u"Состояние"), PosText(u"Состояние:"), PosText(u"активная"), PosText(u"неактивная"));
    grdPos->setFocus();
    UpdateActions();
}

// The operator's saved layout shows every column it knew; the state column stays hidden
// without the right to work with inactive points of sale.
void TfrmPos::FormShow()
{
    TKivMainBaseForm::FormShow();
    // Must follow the base call, which is where the saved layout can bring the column back.
    m_state->KeepHidden();
}

void TfrmPos::FormClose(TCloseAction &Action)
{
    TKivMainBaseForm::FormClose(Action);
    qPos->close();
}

void TfrmPos::UpdateActions()
{
    const bool hasRecords = qPos->isActive() && !qPos->isEmpty();
    const int marks = grdPos->GetCount();
    actPosIns->setEnabled(FAdd);
    // Editing handles one record: the current one with no mark, or the marked one with a single
    // mark. From two marks on it is disabled, whereas deletion stays available for several.
    actPosUpd->setEnabled(FEdit && hasRecords && marks < 2);
    actPosDel->setEnabled(FDelete && hasRecords);
    // Does not depend on there being records; actPosReadOnlyExecute returns by itself when the
    // list is empty.
    actPosReadOnly->setEnabled(marks == 0);
}

int TfrmPos::CurrentPosId() const
{
    return qPos->value(QStringLiteral("POSID")).toInt();
}

void TfrmPos::ShowDetails()
{
    // Clears the text so that the details of an earlier record do not remain beside an empty list.
    if (!qPos->isActive() || qPos->isEmpty()) {
        lblDetails->clear();
        return;
    }
    lblDetails->setText(qPos->value(QStringLiteral("LOCATION")).toString() + QLatin1Char('\n')
                        + qPos->value(QStringLiteral("POSDESC")).toString());
}

bool TfrmPos::RunEditor(int Mode, int &PosId)
{
    // The editor is given qPos and not an id, so callers must have the query on the right row
    // before editing or viewing.
    std::unique_ptr<TfrmPosInsUpd> editor(
        CreateForm<TfrmPosInsUpd>(this, FormShema(), FormSession(), Mode, qPos, FNoInnCheck, FInactive));
    editor->setWindowTitle(Mode == TPosEditorBase::ModeAdd    ? PosText(u"Добавление точки обслуживания")
                           : Mode == TPosEditorBase::ModeEdit ? PosText(u"Редактирование точки обслуживания")
                                                              : PosText(u"Просмотр точки обслуживания"));
    const bool accepted = win::Dialogs::instance().exec(editor.get()) == QDialog::Accepted;
    // Overwrites the caller's id even when the dialog was cancelled, so the id is to be used only
    // if the result is true.
    PosId = editor->PosId();
    return accepted;
}

void TfrmPos::RefreshAt(int PosId)
{
    qPos->refresh();
    // Rereading may lose the position, so the record is looked up again by its key. The result is
    // not checked: a point that the ISACTIVE condition leaves out is simply not found.
    qPos->locate(QStringLiteral("POSID"), PosId);
    RefreshLayout();
    UpdateActions();
}

void TfrmPos::actPosInsExecute()
{
    int id = 0;
    if (RunEditor(TPosEditorBase::ModeAdd, id))
        RefreshAt(id);
    // Runs after a cancelled dialog too, unlike the reread above.
    RefreshLayout();
}

void TfrmPos::actPosUpdExecute()
{
    // Moves the query to the marked record before the editor reads the row. UpdateActions permits
    // at most one mark here, so mark 0 is the one meant.
    if (grdPos->GetCount() > 0)
        grdPos->GoToMark(0);
    int id = CurrentPosId();
    if (RunEditor(TPosEditorBase::ModeEdit, id))
        RefreshAt(id);
    RefreshLayout();
}

void TfrmPos::actPosReadOnlyExecute()
{
    // Repeats the mark rule of UpdateActions and adds the check for records, which that rule
    // leaves out.
    if (!qPos->isActive() || qPos->isEmpty() || grdPos->GetCount() > 0)
        return;
    int id = CurrentPosId();
    // The result is ignored because viewing changes nothing that the list would have to reread.
    RunEditor(TPosEditorBase::ModeView, id);
}

int TfrmPos::TerminalCount(int PosId)
{
    db::Query query(FormSession());
    query.setSql(QStringLiteral("SELECT COUNT(*) AS record_count FROM &shema.V_TERMINAL WHERE POSID = :p_PosId"));
    query.setMacro(QStringLiteral("shema"), FormShema());
    query.setParamValue(QStringLiteral("p_PosId"), PosId);
    query.open();
    // COUNT(*) without grouping returns exactly one row, even for a point with no terminals, so
    // the field can be read without testing for an empty result.
    return query.field(0)->value().toInt();
}

void TfrmPos::actPosDelExecute()
{
    const auto askYesNo = [this](const QString &text) {
        return win::Dialogs::instance().messageBox(this, text, PosText(u"Удаление записи"),
                                                   win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
            == int(win::DialogAnswer::Yes);
    };
    TDeleteSteps steps;
    // An unmarked record gets one plain question. A marked one gets two that name it, and the
    // second appears only if the first was answered with Yes; both are needed to go on.
    steps.Confirm = [this, askYesNo](bool Marked) {
        const QString name = qPos->value(QStringLiteral("TRADEMARKNAME")).toString();
        if (!Marked)
            return askYesNo(PosText(u"Удалить запись?"));
        return AskDeleteRecord(this, PosText(u"Удалить ТО ") + Quoted(name), QStringLiteral("Удаление"),
                               win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
                == int(win::DialogAnswer::Yes)
            && askYesNo(PosText(u"Удалить") + name);
    };
    steps.Refusal = [this](bool) {
        // The empty string reports no objection. From one terminal on, the text naming the point
        // is returned instead.
        if (TerminalCount(CurrentPosId()) == 0)
            return QString();
        return PosText(u"Невозможно удалить ТО ") + Quoted(qPos->value(QStringLiteral("TRADEMARKNAME")).toString())
            + PosText(u"!\r\nСуществует терминал, закреплённый за ней.");
    };
    // CurrentPosId is evaluated when the step runs, so the query must stand on the point to be
    // deleted at that moment.
    steps.Remove = [this] {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_POS.DELETE_POS"),
                             QVariantMap{{QStringLiteral("P_POSID"), CurrentPosId()}});
        // Committed at once, as the editor's saves are: another window's undo of the
        // shared transaction must not bring the point back.
        FormSession()->commit();
    };
    RunDeletion(this, grdPos, qPos, steps);
    // Both calls run whatever the outcome, since RunDeletion returns here after a refusal or a
    // declined question as well.
    RefreshLayout();
    UpdateActions();
}
