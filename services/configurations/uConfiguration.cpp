/*
 * Shows the terminal configurations in a grid and runs the operator's commands on them: create,
 * copy, change, view, delete, change of template and work on a release. Both constructors go
 * through buildForm, which makes the query, grid, actions and bars; InitForm then opens the list
 * through openList. Opening, scrolling and marking lead to UpdateActionStates, which decides from
 * the current row, the marks and the rights what is enabled, so the command methods rely on it and
 * mostly do not test for a record themselves. Commands write through the form's shared session,
 * then refresh the query and look the record up again by its ID. LastConfigId and InEditDialog
 * settle which record a refresh asked for from outside returns to.
 */
#include "uConfiguration.h"

#include "uConfigEdit.h"
#include "uBuildBodyEdit.h"
#include "uSelectBuild_Delete.h"
#include "uSelectTemplate.h"

#include "GIF_frm.h"
#include "uComFunctions.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceCommandImages.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// For texts written in Cyrillic; the transliterated ones go through en().
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString en(const char *text)
{
    return TranslateEnText(QLatin1String(text));
}

// The wait after the last move in the list before the extra information is filled in, so that
// scrolling quickly through rows does not rebuild the text for each of them.
constexpr int s_basementDelayMs = 500;

// The load modes are shown in the operator's language; the texts are bound, so the
// list needs no translation after it opens.
const QStringList s_listSql{
    QStringLiteral("SELECT vtc.*,"),
    QStringLiteral("       CASE vtc.LoadMode WHEN 1 THEN :Mode1 WHEN 2 THEN :Mode2 WHEN 3 THEN :Mode3 ELSE '' END AS StrLoadMode,"),
    QStringLiteral("       CASE vtc.LastLoadMode WHEN 1 THEN :Mode1 WHEN 2 THEN :Mode2 WHEN 3 THEN :Mode3 ELSE '' END AS StrLastLoadMode,"),
    QStringLiteral("       '' AS NF1, '' AS NF3"),
    QStringLiteral("FROM   &shema.v_TerminalConfig vtc"),
    QStringLiteral("WHERE  (:SearchTerminal = 0 OR vtc.TerminalConfigID IN (SELECT g.TerminalConfigID"),
    QStringLiteral("        FROM &shema.v_TerminalGroup g WHERE g.TerminalID = :SearchTerminal))"),
    QStringLiteral("&ORDER &FIELD"),
};

// Kept untranslated, because it is set at program start; SearchTerminal translates it when it
// shows its message.
const QString s_groupCaption = QStringLiteral("Группа терминалов");

} // namespace

// The widgets are built in the constructor, after the base part exists, because FormCreate and
// InitForm already use the grid, the query and the actions.
TfmConfiguration::TfmConfiguration(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                                   TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    buildForm();
}

TfmConfiguration::TfmConfiguration(QWidget *AOwner, const QString &Schema, db::Session *Session,
                                   const QString &AccessMode)
    : TKivMainBaseForm(AOwner, Schema, Session, AccessMode)
{
    buildForm();
}

TfmConfiguration::~TfmConfiguration() = default;

// The grid goes together with the form's members, before the QWidget destructor deletes the
// remaining children. Deleting it takes it out of the splitter, so it is not deleted a second
// time. The pointer is not cleared if the grid goes earlier, so nothing else may delete the grid.
TfmConfiguration::GridGuard::~GridGuard()
{
    delete grid;
}

void TfmConfiguration::buildForm()
{
    setObjectName(QStringLiteral("fmConfiguration"));
    setWindowTitle(QStringLiteral("Konfiguratsii terminalov"));
    OraQuery1 = new TOraQuery(this, QStringLiteral("OraQuery1"));
    OraQuery1->setSql(s_listSql);
    // The two macros form the last line of the query, here ORDER BY TerminalConfigID.
    OraQuery1->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    OraQuery1->setMacro(QStringLiteral("FIELD"), QStringLiteral("TerminalConfigID"));
    m_source = std::make_unique<db::DataSource>(OraQuery1);

    // The base form must already have a vertical box layout at this point; the cast does not check
    // it, and the inserts at the end of the layout work depend on it.
    auto *box = static_cast<QVBoxLayout *>(layout());
    auto *splitter = new QSplitter(Qt::Vertical, this);
    pdbgConfig = new TPlusDBGrid(splitter);
    m_gridGuard.grid = pdbgConfig;
    pdbgConfig->setObjectName(QStringLiteral("pdbgConfig"));
    pdbgConfig->setReadOnly(true);
    // Marks use the same key field as LocateConfig.
    pdbgConfig->Mark()->setPrimaryField(QStringLiteral("TERMINALCONFIGID"));
    pdbgConfig->setDataSource(m_source.get());
    // A width of 0 leaves the column at its default width. NF1 and NF3 come from the query as
    // empty text, so these two columns have no text of their own to show.
    const std::tuple<const char *, const char *, int> columns[] = {
        {"TERMINALCONFIGID", "#", 30},          {"STRLOADMODE", "Rezhim zagruzki", 0},
        {"APPNAME", "Imja prilozhenija", 100},  {"APPVER", "Versija prilozhenija", 108},
        {"NF1", "PO", 30},                      {"APPBUILDNAME", "Reliz PO", 150},
        {"TERMINALCNT", "Kolichestvo terminalov", 0}, {"NF3", "Kesh", 30},
        {"TEMPLATECONFIGNAME", "SHablon", 0},
    };
    for (const auto &[field, caption, width] : columns) {
        TPlusDBColumn *column = pdbgConfig->addColumn(QLatin1String(field));
        column->setCaption(TranslateEnText(QLatin1String(caption)));
        if (width > 0)
            column->setWidth(width);
    }
    lblBasement = new QLabel(splitter);
    lblBasement->setObjectName(QStringLiteral("lblBasement"));
    lblBasement->setMinimumHeight(31);
    lblBasement->setWordWrap(true);
    lblBasement->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden until acViewBasement is switched on; recordChanged and ShowBasement take this
    // visibility as the sign whether the text is wanted.
    lblBasement->setVisible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(1, false);
    buildListPictures();
    buildLegend();
    // The bars take the actions as pointers, so the actions have to be made first, and the bars
    // before the row below is filled.
    createActions();
    createToolBars();
    // The four bars side by side in one row, as a dock would hold them.
    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    for (QToolBar *bar : {barNavigation, barEdit, barSettings, barExport})
        bars->addWidget(bar);
    bars->addStretch(1);
    // Positions 0, 1 and 2 put the bars, the splitter and the legend above whatever the base
    // form's layout already holds. Only the splitter has a stretch factor here.
    box->insertLayout(0, bars);
    box->insertWidget(1, splitter, 1);
    box->insertWidget(2, pnLegend);

    m_basementTimer = new QTimer(this);
    m_basementTimer->setSingleShot(true);
    m_basementTimer->setInterval(s_basementDelayMs);
    connect(m_basementTimer, &QTimer::timeout, this, [this] { guarded([this] { ShowBasement(); }); });
    // Stopping and starting restarts the countdown: moves at 0, 200 and 400 ms give a single
    // ShowBasement at 900 ms. isVisibleTo asks whether the label itself is switched on, even while
    // the form is not on screen. With the label off, the timer stays stopped.
    const auto recordChanged = [this](db::DataSet &) {
        UpdateActionStates();
        m_basementTimer->stop();
        if (lblBasement->isVisibleTo(this))
            m_basementTimer->start();
    };
    OraQuery1->setAfterScroll(recordChanged);
    OraQuery1->setAfterOpen(recordChanged);
    // Marking does not move the current row, so the marks need their own way to
    // UpdateActionStates.
    pdbgConfig->Mark()->OnAfterMark = [this](QObject *) { UpdateActionStates(); };

    m_window = new win::WindowHandle(QStringLiteral("TfmConfiguration"), this);
    m_window->setTopLevel(true);
    m_window->setHandler([this](quint32 msg, quintptr wParam, qintptr lParam) { return handleMessage(msg, wParam, lParam); });
}

void TfmConfiguration::createActions()
{
    // The common part of both helpers below. Adding the action to the form lets its shortcut work
    // even where no bar or menu shows it.
    const auto newAction = [this](const char *name, const char *caption, const QKeySequence &key) {
        auto *action = new QAction(en(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        addAction(action);
        return action;
    };
    const auto make = [this, &newAction](const char *name, const char *caption, const QKeySequence &key,
                                         void (TfmConfiguration::*run)()) {
        QAction *action = newAction(name, caption, key);
        // The method pointer is captured by value, because the connection outlives this helper's
        // parameters; the same holds for the mode in the next helper.
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    // Four commands share EditConfig and differ only in the mode bound here.
    const auto edit = [this, &newAction](const char *name, const char *caption, const QKeySequence &key, int mode) {
        QAction *action = newAction(name, caption, key);
        connect(action, &QAction::triggered, this, [this, mode] { guarded([this, mode] { EditConfig(mode); }); });
        return action;
    };
    acInsert = edit("acInsert", "Sozdat' konfiguratsiju", QKeySequence(Qt::Key_Insert), ModeCreate);
    acCopy = edit("acCopy", "Skopirovat' konfiguratsiju", QKeySequence(Qt::CTRL | Qt::Key_C), ModeCopy);
    acUpdate = edit("acUpdate", "Izmenit' konfiguratsiju", QKeySequence(Qt::Key_F4), ModeChange);
    acEditReadOnly = edit("acEditReadOnly", "Prosmotret' konfiguratsiju", QKeySequence(Qt::Key_F3), ModeView);
    acDelete = make("acDelete", "Udalit' konfiguratsiju(ii)", QKeySequence(Qt::Key_Delete), &TfmConfiguration::acDeleteExecute);
    // The caption is the number of marked rows; UpdateActionStates rewrites it after each change.
    acMarked = make("acMarked", "0", {}, &TfmConfiguration::acMarkedExecute);
    acChangeTemplate = make("acChangeTemplate", "Smena shablona", {}, &TfmConfiguration::acChangeTemplateExecute);
    acEditBuildBody = make("acEditBuildBody", "Soderzhimoe reliza PO", {}, &TfmConfiguration::acEditBuildBodyExecute);
    acViewBasement = new QAction(en("Dopolnitel'naja informatsija"), this);
    acViewBasement->setObjectName(QStringLiteral("acViewBasement"));
    acViewBasement->setCheckable(true);
    // Switching on starts the same delayed path as a move in the list, so the text appears half a
    // second later. A countdown still running when the label is switched off ends in ShowBasement,
    // which then only clears the label.
    connect(acViewBasement, &QAction::toggled, this, [this](bool on) {
        lblBasement->setVisible(on);
        if (on && OraQuery1->isActive())
            m_basementTimer->start();
    });
    // These two come before the menu below and before the bars, which need the remaining actions
    // to exist.
    createCommandActions();
    createBodyActions();
    // With this policy Qt builds the context menu from the grid's own action list, in the order
    // given here.
    pdbgConfig->setContextMenuPolicy(Qt::ActionsContextMenu);
    pdbgConfig->addActions({acUpdate, acEditReadOnly, acEditBody, acEditBuildBody, acViewTerminalGroup, acSearch, acCacheAdd, acGroupCacheAdd, acCacheDel,
                            acDeleteGroupCash, acChangeTemplate});
}

void TfmConfiguration::createToolBars()
{
    SetServiceCommandImages({{acInsert, TServiceCommand::Add},
                             {acCopy, TServiceCommand::Copy},
                             {acUpdate, TServiceCommand::Edit},
                             {acDelete, TServiceCommand::Delete},
                             {acEditReadOnly, TServiceCommand::View},
                             {acEditBody, TServiceCommand::Body},
                             {acEditBuildBody, TServiceCommand::Releases},
                             {acViewTerminalGroup, TServiceCommand::TerminalList},
                             {acSearch, TServiceCommand::Find},
                             {acViewBasement, TServiceCommand::Info},
                             {acViewLegend, TServiceCommand::Legend},
                             {acExportXML, TServiceCommand::Export},
                             {acCache, TServiceCommand::Cache},
                             {acChangeTemplate, TServiceCommand::ChangeTemplate}});
    const auto bar = [this](const char *name, const char *title, const QList<QAction *> &actions) {
        auto *toolBar = new QToolBar(this);
        toolBar->setObjectName(QLatin1String(name));
        // Stored in transliteration and translated as an English-source text when created.
        toolBar->setWindowTitle(QLatin1String(title));
        ShowBarPictures(toolBar);
        toolBar->addActions(actions);
        return toolBar;
    };
    barNavigation = bar("barNavigation", "Navigatsija", {acMarked, pFirst, pPrev, pNext, pLast, pRefresh});
    barEdit = bar("barEdit", "Redaktirovanie",
                  {acInsert, acCopy, acUpdate, acDelete, acEditReadOnly, acEditBody, acEditBuildBody, acViewTerminalGroup,
                   acSearch});
    barSettings = bar("barSettings", "Nastrojki", {acViewBasement, acViewLegend});
    barExport = bar("barExport", "Vygruzka", {acExportXML, acCache, acChangeTemplate});
    // The listed actions hang under the button of the second argument, so they need no place of
    // their own in the bar.
    AddBarDropDown(barExport, acExportXML, {acExportXMLParam, acExportXMLSoft});
    AddBarDropDown(barExport, acCache, {acCacheAdd, acGroupCacheAdd, acCacheDel, acDeleteGroupCash});
}

void TfmConfiguration::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    SetAplTranslation(true);
    // handleMessage compares incoming messages with this number.
    m_updateMessage = win::WindowRegistry::instance().registerWindowMessage(QStringLiteral("UpdateConfigs broadcast message"));
    // 0 means that no record is remembered; LocateConfig refuses it.
    LastConfigId = 0;
    TranslateServiceBars(this);
    SetupServiceGrid(pdbgConfig, actEventKeyDownEsc);
}

void TfmConfiguration::InitAccessList()
{
    // Add receives only a setter and no name, so a right is tied to its flag by position alone:
    // inserting or moving a flag shifts the ones after it. The pointer is captured by value, since
    // the loop variable is gone when the setter runs.
    for (bool *flag : {&CanCreate, &CanChange, &CanCopy, &CanDelete, &CanEditBody, &CanEditBuild, &CanExport,
                       &CanDeleteCache, &CanChangeTemplate})
        FuncAccessList()->Add([flag](bool on) { *flag = on; });
}

void TfmConfiguration::InitForm()
{
    TKivMainBaseForm::InitForm();
    setWindowTitle(tr_(u"Группы конфигураций"));
    // A reopened form starts without an open dialog, so that RefreshList remembers the current
    // record again.
    InEditDialog = false;
    acSearch->setChecked(false);
    // The list is opened before the action states are worked out, because they read the current
    // row.
    openList();
    SetCurrentQuery(OraQuery1);
    UpdateActionStates();
}

void TfmConfiguration::FormClose(TCloseAction &Action)
{
    TKivMainBaseForm::FormClose(Action);
    // From here until the next InitForm hasRecords is false, and CurrentConfigId gives 0.
    OraQuery1->close();
}

quintptr TfmConfiguration::WindowHandle() const
{
    return m_window->handle();
}

// The announcement of the template service refreshes the list; the window's own
// handle as sender marks a message this window sent itself.
qintptr TfmConfiguration::handleMessage(quint32 Msg, quintptr WParam, qintptr)
{
    // The test for 0 keeps an unregistered message number from matching a message numbered 0.
    if (Msg != m_updateMessage || m_updateMessage == 0 || WParam == m_window->handle())
        return 0;
    guarded([this] { RefreshList(); });
    return 0;
}

void TfmConfiguration::openList()
{
    // The query is closed first, so the new parameter values take effect in a fresh run. LoadMode
    // 3, for example, is shown as the translation of "Parametry+PO"; a mode outside 1 to 3 is
    // shown empty.
    OraQuery1->close();
    OraQuery1->setParamValue(QStringLiteral("Mode1"), en("Parametry"));
    OraQuery1->setParamValue(QStringLiteral("Mode2"), en("PO"));
    OraQuery1->setParamValue(QStringLiteral("Mode3"), en("Parametry+PO"));
    // 0 switches the filter off. Another value keeps only the configurations that have a group
    // containing that terminal.
    OraQuery1->setParamValue(QStringLiteral("SearchTerminal"), m_searchTerminal);
    OraQuery1->open();
}

bool TfmConfiguration::hasRecords() const
{
    // The order matters: a closed query is not asked whether it is empty.
    return OraQuery1->isActive() && !OraQuery1->isEmpty();
}

int TfmConfiguration::markCount() const
{
    return pdbgConfig->GetCount();
}

// Gives 0 when the list is closed or empty, the value LocateConfig treats as no record.
int TfmConfiguration::CurrentConfigId() const
{
    return hasRecords() ? OraQuery1->value(QStringLiteral("TERMINALCONFIGID")).toInt() : 0;
}

// False for 0 without searching, and false when the record is not in the list, for instance
// because the terminal filter leaves it out.
bool TfmConfiguration::LocateConfig(int ConfigId)
{
    return ConfigId != 0 && OraQuery1->locate(QStringLiteral("TERMINALCONFIGID"), ConfigId);
}

void TfmConfiguration::RefreshList()
{
    // An announcement can arrive while EditConfig has its dialog open. LastConfigId then keeps its
    // earlier value instead of taking the current row.
    if (!InEditDialog)
        LastConfigId = CurrentConfigId();
    OraQuery1->refresh();
    // The result is not used: if the record has gone, the list stays on the row where the refresh
    // left it.
    LocateConfig(LastConfigId);
    UpdateActionStates();
}

// Which commands the current record, the marks and the rights allow.
void TfmConfiguration::UpdateActionStates()
{
    // Commands for a single record need an unmarked list, because with marks it would be unclear
    // which record is meant. Deleting is allowed with marks and then works on the marked rows.
    const bool records = hasRecords();
    const int marks = markCount();
    const bool noMarks = marks == 0;
    acInsert->setEnabled(CanCreate);
    acMarked->setEnabled(records);
    acMarked->setText(QString::number(marks));
    lblMarkSample->setVisible(marks > 0);
    acEditReadOnly->setEnabled(records && noMarks);
    acCopy->setEnabled(records && noMarks && CanCopy);
    acUpdate->setEnabled(records && noMarks && CanChange);
    acDelete->setEnabled(records && CanDelete);
    acChangeTemplate->setEnabled(records && noMarks && CanChangeTemplate);
    // Works on the current record without marks or on several marked ones: 0 marks enable it, 1
    // disables it, 2 or more enable it again.
    acEditBody->setEnabled(records && CanEditBody && marks != 1);
    acSearch->setEnabled(noMarks);
    // The release ID is read only when there is a record. A null must not get through, because
    // acEditBuildBodyExecute converts the ID to a number and a null would become 0.
    acEditBuildBody->setEnabled(records && noMarks && CanEditBuild
                                && !OraQuery1->value(QStringLiteral("APPBUILDID")).isNull());
    // The actions not handled above get their state from the same two facts.
    updateCommandStates(records, noMarks);
}

void TfmConfiguration::ShowBasement()
{
    // The timer may fire after the list was closed or emptied or the label switched off; old text
    // is removed then.
    if (!hasRecords() || !lblBasement->isVisibleTo(this)) {
        lblBasement->clear();
        return;
    }
    // One line per field in this order. An empty field still gives an empty line, so the seven
    // values keep their places.
    QStringList lines;
    for (const char *field : {"DATECREATE", "APPDESC", "TEMPLATECONFIGNAME", "TEMPLATECONFIGDESC", "TERMINALCONFIGDESC",
                              "ABDATELOAD", "APPBUILDDESC"})
        lines << OraQuery1->fieldByName(QLatin1String(field))->asString();
    lblBasement->setText(lines.join(QLatin1Char('\n')));
}

// Picks the Russian noun form for a count. 1 and 21 give One, 3 and 34 give Few, 5 and 20 give
// Many. The tens digit handles the teens: 11 ends in 1 and 12 in 2, but their tens digit is 1, so
// both fall through to Many, as does 111. Meant for counts of 0 and above; a negative remainder
// also ends in Many.
QString TfmConfiguration::GetPluralForm(int N, const QString &One, const QString &Few, const QString &Many)
{
    const int last = N % 10;
    const int tens = (N / 10) % 10;
    if (last == 1 && tens != 1)
        return One;
    if (last >= 2 && last <= 4 && tens != 1)
        return Few;
    return Many;
}

void TfmConfiguration::EditConfig(int Mode)
{
    std::unique_ptr<TfmConfigEdit> dialog(CreateForm<TfmConfigEdit>(this, FormShema(), FormSession()));
    // Set for as long as the dialog may run and reset by the guard on each way out, exceptions
    // included.
    InEditDialog = true;
    const auto done = qScopeGuard([this] { InEditDialog = false; });
    // The row's values are copied before the dialog runs, so a refresh of the list behind it does
    // not change what it works on. Create mode copies nothing.
    if (Mode != ModeCreate) {
        const auto v = [this](const char *field) { return OraQuery1->value(QLatin1String(field)); };
        TConfigEditInput &in = dialog->Input;
        in.TerminalConfigID = v("TERMINALCONFIGID");
        in.AppID = v("APPID");
        in.AppName = v("APPNAME");
        in.AppVer = v("APPVER");
        in.AppDesc = v("APPDESC");
        in.DateCreate = v("DATECREATE");
        in.TemplateConfigID = v("TEMPLATECONFIGID");
        in.TemplateConfigName = v("TEMPLATECONFIGNAME");
        in.TemplateConfigDesc = v("TEMPLATECONFIGDESC");
        in.TerminalConfigDesc = v("TERMINALCONFIGDESC");
        in.LoadMode = v("LOADMODE");
        in.IsFullLoadParam = v("ISFULLLOADPARAM");
        in.ApplicationVersionID = v("APPLICATIONVERSIONID");
        in.AppType = v("APPTYPE");
        in.ExistFile = v("EXISTFILE");
        in.AppBuildID = v("APPBUILDID");
        in.AppBuildName = v("APPBUILDNAME");
        in.AppBuildDesc = v("APPBUILDDESC");
        in.ABDateLoad = v("ABDATELOAD");
        // Change mode sets neither IsView nor IsCopy below, so this flag alone tells it apart from
        // create mode.
        dialog->HasInput = true;
    }
    dialog->IsView = Mode == ModeView;
    dialog->IsCopy = Mode == ModeCopy;
    // After OK the list moves to the dialog's ConfigId, which for create and copy is the new
    // record and not the row the command started from. Without OK the list is not refreshed.
    if (win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted) {
        OraQuery1->refresh();
        LocateConfig(dialog->ConfigId);
    }
    UpdateActionStates();
}

// Deletes one configuration in the database only. The row stays in the open list until the caller
// refreshes it.
void TfmConfiguration::deleteConfig(int ConfigId)
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINALCONFIG.P_DELCONFIG"),
                         QVariantMap{{QStringLiteral("ACONFIG"), ConfigId}});
}

// Deletion is not committed here: the next commit of the shared session keeps it.
void TfmConfiguration::acDeleteExecute()
{
    const int marks = markCount();
    // Without marks the question names no number. With 3 marks it reads "Удалить 3 конфигурации?",
    // with 5 it ends in "конфигураций?".
    QString text = tr_(u"Удалить") + QLatin1Char(' ');
    if (marks > 0)
        text += QString::number(marks) + QLatin1Char(' ')
            + GetPluralForm(marks, tr_(u"конфигурацию?"), tr_(u"конфигурации?"), tr_(u"конфигураций?"));
    else
        text += tr_(u"конфигурацию?");
    if (win::Dialogs::instance().messageBox(this, text, tr_(u"Удаление записи"),
                                            win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Yes))
        return;
    // Without marks the current row is the one to delete.
    if (marks == 0) {
        deleteConfig(CurrentConfigId());
    } else {
        // Runs from the last mark down, because removing mark n would shift the indexes of those
        // after it; the ones still to come keep theirs. GoToMark makes the marked row current,
        // which is where CurrentConfigId reads the ID. A mark is dropped only after its
        // configuration was deleted, so if a call throws, that mark and the ones not yet reached
        // remain.
        for (int n = marks - 1; n >= 0; --n) {
            pdbgConfig->GoToMark(n);
            deleteConfig(CurrentConfigId());
            pdbgConfig->DeleteMark(n);
        }
    }
    // Refreshed once at the end, so that the rows the marks point to stay in the list during the
    // loop.
    OraQuery1->refresh();
    UpdateActionStates();
}

// Inverts the marks over the whole list: with 2 of 5 rows marked, the other 3 are marked
// afterwards. On an unmarked list this marks each row, on a fully marked one it clears them.
void TfmConfiguration::acMarkedExecute()
{
    if (!hasRecords())
        return;
    // Keeps the grid from following each step of the loop; the guard switches the controls on
    // again even if a step throws.
    OraQuery1->disableControls();
    const auto enable = qScopeGuard([this] { OraQuery1->enableControls(); });
    // IndexMark speaks for the current row, and a negative index means that it is not marked.
    for (OraQuery1->first(); !OraQuery1->isEof(); OraQuery1->next()) {
        const int index = pdbgConfig->IndexMark();
        if (index >= 0)
            pdbgConfig->DeleteMark(index);
        else
            pdbgConfig->AddMark();
    }
    // The former position is not restored; the list ends on its first row.
    OraQuery1->first();
    UpdateActionStates();
}

// The release of the new template's version: the only one without asking, none when the
// version has none, else the operator's choice (none when the choice is cancelled).
QVariant TfmConfiguration::chooseReleaseFor(int VersionId)
{
    std::unique_ptr<TfmSelectBuild_Delete> picker(CreateForm<TfmSelectBuild_Delete>(nullptr, FormShema(), FormSession()));
    picker->Mode = TfmSelectBuild_Delete::ModePick;
    // The version goes in second place. After OK the first place holds the chosen release, which
    // is what is returned below.
    picker->Param = {QString(), VersionId, QString(), QString(), 0};
    picker->SetListFilter(VersionId, 0);
    picker->qBuilds->open();
    // The rows are counted only after they have been fetched to the end, so that a partly fetched
    // list is not taken for one with a single release.
    picker->qBuilds->fetchAll();
    switch (picker->BuildCount()) {
    case 0:
        return {};
    case 1:
        // The picker is never shown in this case; the only row is the current one once the list is
        // open.
        return picker->CurrentBuildId();
    default:
        // A cancelled choice gives an empty QVariant, which the caller passes on as the release
        // and does not treat as an abort.
        return win::Dialogs::instance().exec(picker.get()) == QDialog::Accepted ? picker->Param.value(0) : QVariant();
    }
}

void TfmConfiguration::acEditBuildBodyExecute()
{
    // Remembered before the dialog opens. RefreshList returns to whatever row is current by then,
    // so the second locate brings back the record the command started from.
    const int config = CurrentConfigId();
    if (ShowBuildBody(FormSession(), FormShema(), OraQuery1->value(QStringLiteral("APPBUILDID")).toInt(), config,
                      OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")).toInt())) {
        RefreshList();
        LocateConfig(config);
    }
}

void TfmConfiguration::acChangeTemplateExecute()
{
    // Both IDs are read before the picker runs, because an announcement arriving meanwhile can
    // refresh the list and move the current row.
    const int config = CurrentConfigId();
    const int templ = OraQuery1->value(QStringLiteral("TEMPLATECONFIGID")).toInt();
    std::unique_ptr<TfmSelectTemplate> picker(CreateForm<TfmSelectTemplate>(nullptr, FormShema(), FormSession()));
    picker->RestrictToApplication(OraQuery1->value(QStringLiteral("APPNAME")).toString(), templ);
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return;
    // The waiting picture is held by a pointer so that it can be removed before a message box
    // appears, and goes by itself if the method is left in another way.
    std::unique_ptr<TGIFFrm> wait(ShowGIF(tr_(u"Идет обновление шаблона.")));
    const QString caption = tr_(u"Обновление шаблона приложения");
    // The choice of release is inside the block too, so an error while listing the releases is
    // reported in the same way as a failed change.
    try {
        const QVariant build = chooseReleaseFor(picker->Result.value(TfmSelectTemplate::rAppVerId).toInt());
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINALCONFIG.P_TEMPLATECHANGE"),
                             QVariantMap{{QStringLiteral("TERMCONFID"), config},
                                         {QStringLiteral("NEW_TEMPLID"), picker->Result.value(TfmSelectTemplate::rTemplateId)},
                                         {QStringLiteral("ABUILDID"), build}});
        // The commit comes last: if the procedure or the refresh throws, control goes to the catch
        // block without it.
        RefreshList();
        FormSession()->commit();
    } catch (const std::exception &e) {
        // The exception's own text goes to the log; the operator sees only the general message.
        writeLog(QStringLiteral("TfmConfiguration.acChangeTemplateExecute: ") + ExceptionText(e));
        wait.reset();
        win::Dialogs::instance().messageBox(this, tr_(u"Сменить шаблон конфигурации не удалось."), caption,
                                            win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconError);
        return;
    }
    wait.reset();
    win::Dialogs::instance().messageBox(this, tr_(u"Обновление шаблона успешно завершено."), caption,
                                        win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
}

bool TfmConfiguration::SearchTerminal(int TerminalId)
{
    // The filter stays in force for later openings of the list until another value is set.
    m_searchTerminal = TerminalId;
    openList();
    // True means that a filter is on and found something. 0 ends here with false, even when the
    // list is empty.
    if (TerminalId == 0 || hasRecords()) {
        UpdateActionStates();
        return TerminalId != 0;
    }
    // The number is put in after the translation, so the lookup sees the text with its
    // placeholder.
    win::Dialogs::instance().messageBox(
        this, tr_(u"Конфигурации для терминала №%s не найдено").replace(QStringLiteral("%s"), QString::number(TerminalId)),
        TranslatedOrSame(s_groupCaption), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
    // Goes back to the full list. For terminal 17 without a configuration, the empty list is
    // opened, the message shown, then the list reopened with 0 and false returned. The call cannot
    // repeat itself, since 0 returns above.
    return SearchTerminal(0);
}
