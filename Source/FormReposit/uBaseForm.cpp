/*
 * Gives database forms a common base: a window with find, sort, filter, report and navigation
 * commands over its grids, check marks on rows, access rights and a remembered sort order.
 * Creation runs in stages: the constructor makes the query and the actions, CreationSteps builds
 * the shared lists, and AfterCreationSteps fills in macros and then makes one pass over the
 * components. That pass wraps the grids and stores the wrappers in m_gridInterfaces, through which
 * commands later get from the active grid to its data set. Query macros must be set before the
 * pass, because wrapping a grid may prepare its query. Closing writes changed sort orders back to
 * the store, and the destructor does so if closing did not.
 */
#include "uBaseForm.h"

#include "dbnavigator.h"
#include "FrmQSearch.h"
#include "REdit.h"
#include "uZavComFunctions.h"
#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uINIConfig.h"
#include "uComponentTag.h"
#include "uGridDialogsInt.h"
#include "uLanguagesDM.h"
#include "uOraFunctions.h"
#include "uOraQuery.h"
#include "uOraStoredProc.h"
#include "uScrollComponents.h"
#include "uTranslationCore.h"
#include "uTDBGridInterface_IMPL.h"
#include "uFormImages.h"
#include "uTranslationModule.h"

#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "session.h"
#include "delphiformat.h"
#include "textcodec.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

namespace {

// Takes a UTF-16 literal, so the Russian texts in the code serve both as the lookup key and as the
// text handed to the translation.
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// Maps the small numbers used by the ShowText calls to dialog types: 1 is an error, 2 information,
// 3 a confirmation. Any other number, including the common 0, gives a warning.
TMsgDlgType kindToType(int kind)
{
    switch (kind) {
    case 1:
        return mtError;
    case 2:
        return mtInformation;
    case 3:
        return mtConfirmation;
    default:
        return mtWarning;
    }
}

// True as soon as one Cyrillic letter is found, so "Дата ID" passes while "ID" and an empty text
// do not. SetFieldTags uses it to tell a written title from a plain field name.
bool hasCyrillic(const QString &s)
{
    for (QChar c : s)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

bool taggableType(db::FieldType type)
{
    return type != db::FieldType::Unknown && type != db::FieldType::Cursor;
}

// The ORDER BY list of a saved order: every word a field of the query or ASC/DESC.
QStringList orderWords(const QString &saved)
{
    // Splits on runs of commas and white space and drops empty parts, so "NAME DESC, ID" gives
    // NAME, DESC and ID. An empty text gives an empty list.
    return saved.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
}

// The commands' menu over a grid; a grid with entries of its own gets a menu of the
// commands followed by those entries.
void popupGridMenu(QMenu *Commands, QWidget *Grid, const QPoint &At)
{
    const QList<QAction *> own = Grid->actions();
    if (own.isEmpty()) {
        Commands->popup(At);
        return;
    }
    // The menu does not own the actions added to it, so deleting it on close removes neither the
    // shared commands nor the grid's own entries. A new menu is built at each opening and
    // therefore reflects the grid's current actions.
    auto *menu = new QMenu(Grid);
    menu->setObjectName(QStringLiteral("GridPopupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(Commands->actions());
    menu->addSeparator();
    menu->addActions(own);
    menu->popup(At);
}

} // namespace

namespace {

// A form given no schema works in its session's: the login's own schema, which is what
// the user name stood for where every user was a schema.
QString defaultSchemaOf(db::Session *Session)
{
    if (!Session)
        return {};
    return Session->schema().isEmpty() ? Session->userName() : Session->schema();
}

} // namespace

// Stores the session and schema and builds the default query, but sends nothing to the components
// yet. Binding waits for CreationSteps and is repeated in AfterCreationSteps.
TBaseForm::TBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode)
    : TComBaseForm(AOwner)
    , m_session(Session)
    , m_accessMode(AccessMode)
{
    m_schema = (Schema.isEmpty() ? defaultSchemaOf(Session) : Schema).trimmed();
    // Both a session and a non-empty schema are needed before components are bound during
    // creation. SetSession and SetShema leave this flag alone, because they pass their new value
    // on to the components themselves.
    m_bound = m_session && !m_schema.isEmpty();
    OraQuery1 = new TOraQuery(this, QStringLiteral("OraQuery1"));
    // The macro names matter beyond this query: Sort and the saved order both look for ORDER and
    // FIELD. With the values set below, the second line reads "ORDER BY ID".
    OraQuery1->setSql(QStringList{QStringLiteral("SELECT * FROM &shema"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->setMacro(QStringLiteral("shema"), QString());
    OraQuery1->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    OraQuery1->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    FrmQSearch1 = new TFrmQSearch(this);
    FrmQSearch1->setObjectName(QStringLiteral("FrmQSearch1"));
    FrmQSearch1->SetSourcesReference(ZavSourcesReference);
    createActions();
}

TBaseForm::~TBaseForm()
{
    BeforeDestruction();
}

// Saves on destruction if closing has not already done so, for instance when the form is deleted
// without being closed. It does nothing for a form whose construction did not finish. A standard
// exception is logged here, since letting it leave the destructor would end the program.
void TBaseForm::BeforeDestruction()
{
    if (!IsConstructed() || m_savingDone)
        return;
    try {
        runCloseSaving();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TBaseForm.BeforeDestruction: ") + ExceptionText(e));
    }
}

// Builds the actions from one table, whose order is also the order of the menu entries. To add a
// command, add a row here and its text in InitTexts.
void TBaseForm::createActions()
{
    struct ActionDef
    {
        QAction **action;
        const char *name;
        QKeySequence key;
        void (TBaseForm::*handler)();
        int image;
    };
    const ActionDef actionDefs[] = {
        {&pFind, "pFind", QKeySequence(Qt::CTRL | Qt::Key_F), &TBaseForm::Find, 0},
        {&pSort, "pSort", QKeySequence(Qt::CTRL | Qt::Key_S), &TBaseForm::Sort, 1},
        {&pReport, "pReport", QKeySequence(Qt::CTRL | Qt::Key_R), &TBaseForm::Report, 2},
        {&pFilter, "pFilter", QKeySequence(Qt::CTRL | Qt::Key_A), &TBaseForm::Filter, 8},
        {&pFirst, "pFirst", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), &TBaseForm::pFirstExecute, 3},
        {&pPrev, "pPrev", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), &TBaseForm::pPrevExecute, 4},
        {&pNext, "pNext", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), &TBaseForm::pNextExecute, 5},
        {&pLast, "pLast", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), &TBaseForm::pLastExecute, 6},
        {&pRefresh, "pRefresh", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), &TBaseForm::pRefreshExecute, 7},
        {&EmptyAction, "EmptyAction", QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr, -1},
        {&EmptyAction1, "EmptyAction1", QKeySequence(), nullptr, -1},
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const ActionDef &s : actionDefs) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(s.name));
        action->setShortcut(s.key);
        // The shortcut works wherever the focus is inside the window. The action must also be
        // added to the form itself, as done below, because actions without a handler are not put
        // in the menu.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setIcon(FormBaseImage(s.image));
        addAction(action);
        *s.action = action;
        // The two actions without a handler get no connection and no menu entry. EmptyAction still
        // holds Ctrl+Delete as a window shortcut.
        if (s.handler) {
            connectAction(action, s.handler);
            PopupMenu1->addAction(action);
        }
    }
}

// Runs the handler inside guarded, because Qt does not support exceptions that travel out of a
// slot through its event dispatch. The form is the connection's context, so the connection ends
// with the form.
void TBaseForm::connectAction(QAction *action, void (TBaseForm::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
}

// ---- session, schema, access ----

db::Session *TBaseForm::GetSession()
{
    // The message does not stop the caller: a null session is still returned afterwards, so the
    // result has to be checked.
    if (!m_session)
        ShowText(tr_(u"Сессия не определена!"), 1);
    return m_session;
}

QString TBaseForm::GetShema()
{
    if (m_schema.isEmpty())
        ShowText(QStringLiteral("TBaseForm.GetShema: ") + tr_(u"Схема не определена!"), 1);
    return m_schema;
}

// Replaces the session and passes it to the components at once. The schema stays as it was, even
// if it was originally taken from the previous session.
void TBaseForm::SetSession(db::Session *Session)
{
    m_session = Session;
    fSetSession(this, Session);
}

void TBaseForm::SetShema(const QString &Schema)
{
    // An empty argument means the current session's default schema, as in the constructor. When
    // both session and schema change, set the session first, or the default comes from the old
    // one.
    m_schema = (Schema.isEmpty() ? defaultSchemaOf(m_session) : Schema).trimmed();
    fSetShema(this, m_schema);
}

// Turns the access string into calls of the setters that InitAccessList registers. The first
// character is a format mark and each later one belongs to the setter at that place. With two
// setters, "101" calls the first with false and the second with true. A returned text is an error
// on which CreationSteps gives up.
QString TBaseForm::FillAccess()
{
    if (!m_funcAccessList)
        m_funcAccessList = std::make_unique<TAccessList>();
    InitAccessList();
    const int setters = m_funcAccessList->Count();
    // With no access string or no setters there is nothing to hand out, so the rights keep the
    // values they had before.
    if (m_accessMode.isEmpty() || setters == 0)
        return {};
    // A wrong format mark is reported to the user but returned as no error, so creation goes on
    // with no setter called.
    if (m_accessMode.at(0) != u'1') {
        ShowText(tr_(u"Неверный режим доступа") + QStringLiteral(": FMode = \"%1\"").arg(m_accessMode), 1);
        return {};
    }
    // The length must be the number of setters plus the format mark, so two setters need exactly
    // three characters. This is checked before the loop, so that rights are not handed out in part
    // and the index i + 1 stays inside the string.
    if (m_accessMode.size() != setters + 1)
        return tr_(u"Некорректный список прав доступа") + QStringLiteral("\r\n")
               + tr_(u"Выполните процедуру перерегистрации сервиса");
    for (int i = 0; i < setters; ++i) {
        const TAccessFunc &setter = m_funcAccessList->Items(i);
        if (!setter)
            throw EAssertionFailed(QStringLiteral("TBaseForm.FillAccess: FuncAccessList.Items[%1]=nil").arg(i));
        setter(m_accessMode.at(i + 1) == u'1');
    }
    return {};
}

// ---- creation ----

void TBaseForm::InitTexts()
{
    TComBaseForm::InitTexts();
    const struct
    {
        QAction *action;
        const char16_t *text;
    } texts[] = {
        {pFind, u"Искать"},
        {pSort, u"Сортировать"},
        {pReport, u"Отчет"},
        {pFilter, u"Фильтровать"},
        {pFirst, u"На первую запись"},
        {pPrev, u"На предыдущую запись"},
        {pNext, u"На следующую запись"},
        {pLast, u"На последнюю запись"},
        {pRefresh, u"Обновить данные"},
    };
    // The same text serves as menu entry and tooltip. The actions left out of the table,
    // EmptyAction and EmptyAction1, have no menu entry and need no text.
    for (const auto &t : texts) {
        const QString text = tr_(t.text);
        t.action->setText(text);
        t.action->setToolTip(text);
    }
    // These objects are kept out of the general translation pass. The action texts above have
    // already been translated one by one.
    for (QObject *component : {static_cast<QObject *>(OraQuery1), static_cast<QObject *>(PopupMenu1)})
        ExcludeFromTranslation(component);
    for (QAction *action : {pFind, pSort, pReport, pFilter, pFirst, pPrev, pNext, pLast, pRefresh, EmptyAction,
                            EmptyAction1})
        ExcludeFromTranslation(action);
}

// Builds the lists that the rest of the form relies on, so it has to run before
// AfterCreationSteps. Access is checked first, and a bad access list stops creation before any of
// them exist.
void TBaseForm::CreationSteps()
{
    const QString error = FillAccess();
    if (!error.isEmpty())
        throw EMyException(error);
    // The list finds the grid of a data set through a callback, so grids registered later are
    // found as well. It must exist before SetCurrentQuery below, which otherwise could not
    // activate the query in it.
    m_checkStates = std::make_unique<TChkStateList>([this](db::DataSet *ds) { return FindGridByDataSet(ds); });
    m_checkStates->SetOnUpdate([this](db::DataSet *ds, int count) { ChkStateChanged(ds, count); });
    m_settingsList = std::make_unique<TScrollComponentList>(this);
    m_queries = m_settingsList->GroupOf(&TOraQuery::staticMetaObject);
    SetCurrentQuery(OraQuery1);
    if (m_bound)
        bindComponents();
}

void TBaseForm::bindComponents()
{
    fSetSession(this, m_session);
    fSetShema(this, m_schema);
}

// Brings newly created components into the list and sets the macros of the queries this adds. The
// count taken before the update marks where the new ones begin, which relies on the list adding
// them at its end.
void TBaseForm::registerQueries()
{
    const int before = m_queries->GetCount();
    m_settingsList->UpdateComponents();
    for (int i = before; i < m_queries->GetCount(); ++i) {
        auto *query = static_cast<TOraQuery *>(m_queries->GetComponent(i));
        for (int m = 0; m < query->macroCount(); ++m)
            SettMacro(query, query->macro(m).name());
    }
}

// Finishes creation once the form's components exist. InitForm runs between two updates of the
// component list, so queries it creates get their macros before SettComponents starts wrapping
// grids.
void TBaseForm::AfterCreationSteps()
{
    // Binds again although CreationSteps has done so, to reach components created since then.
    if (m_bound)
        bindComponents();
    m_settingsList->UpdateComponents();
    InitForm();
    registerQueries();
    // A Debug.ini file in the program's directory turns on a check that names the grids without a
    // tooltip. The tooltip matters because GridCaption uses it as the title of the dialogs.
    if (QFileInfo::exists(QDir(ApplDir()).filePath(QStringLiteral("Debug.ini")))) {
        QStringList unnamed;
        for (QTableView *grid : findChildren<QTableView *>())
            if (grid->toolTip().isEmpty())
                unnamed << grid->objectName();
        if (!unnamed.isEmpty())
            ShowText(unnamed.join(QStringLiteral("\r\n")),
                     objectName() + QStringLiteral(":") + tr_(u"У компонента TGrid не назначено свойство \"Hint\""), 2);
    }
    SettComponents();
    // The actions follow the grid that has the focus, as an idle update would have them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The focus signal comes from the whole application, so changes in other windows and a
        // loss of focus, where now is null, are skipped.
        if (now && now->window() == this)
            guarded([this] { ActionList1Update(); });
    });
    // Set as the last step, after which FormCloseQuery lets the window close.
    CanClose = true;
}

// Makes the single setup pass over the components. Macros go first, since SettDBGrid may prepare a
// query and its text must be complete by then. The handlers are removed after the pass, so that a
// later pass over the same list does not set the components up twice.
void TBaseForm::SettComponents()
{
    for (int i = 0; i < m_queries->GetCount(); ++i) {
        auto *query = static_cast<TOraQuery *>(m_queries->GetComponent(i));
        for (int m = 0; m < query->macroCount(); ++m)
            SettMacro(query, query->macro(m).name());
    }
    AddSettEvents();
    m_settingsList->CallScrollEvents();
    RemoveSettEvents();
}

// Registers one handler per component class for the pass in SettComponents. A handler added here
// needs its counterpart in RemoveSettEvents.
void TBaseForm::AddSettEvents()
{
    m_settingsList->AddScrollEvent(&QTableView::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settGridHandler));
    m_settingsList->AddScrollEvent(&QToolBar::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settToolBarHandler));
    m_settingsList->AddScrollEvent(&TDBNavigator::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settNavigatorHandler));
    m_settingsList->AddScrollEvent(&QLabel::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settLabelHandler));
    m_settingsList->AddScrollEvent(&QLineEdit::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settEditHandler));
    m_settingsList->AddScrollEvent(&TOraQuery::staticMetaObject,
                                   TOnComponentsScrollEvent::of(this, &TBaseForm::settQueryHandler));
    // Without an order store the handler for saved orders is not registered, and ApplySavedOrder
    // and SaveOrder both return at once.
    m_orderStore = QueryOrderStore();
    if (m_orderStore)
        m_settingsList->AddScrollEvent(&TOraQuery::staticMetaObject,
                                       TOnComponentsScrollEvent::of(this, &TBaseForm::applySavedOrderHandler));
}

void TBaseForm::RemoveSettEvents()
{
    m_settingsList->RemoveScrollEvent(&QTableView::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settGridHandler));
    m_settingsList->RemoveScrollEvent(&QToolBar::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settToolBarHandler));
    m_settingsList->RemoveScrollEvent(&TDBNavigator::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settNavigatorHandler));
    m_settingsList->RemoveScrollEvent(&QLabel::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settLabelHandler));
    m_settingsList->RemoveScrollEvent(&QLineEdit::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settEditHandler));
    m_settingsList->RemoveScrollEvent(&TOraQuery::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::settQueryHandler));
    m_settingsList->RemoveScrollEvent(&TOraQuery::staticMetaObject,
                                      TOnComponentsScrollEvent::of(this, &TBaseForm::applySavedOrderHandler));
}

void TBaseForm::SettDBNavigator(QObject *Navigator)
{
    if (auto *navigator = qobject_cast<TDBNavigator *>(Navigator))
        ReplaceNavigatorImages(navigator->Buttons());
    SetNavigatorHints(Navigator);
    ExcludeFromTranslation(Navigator);
}

// Hints are matched to buttons by position, so the texts must stay in the order of the navigator's
// buttons. The loop stops at the shorter of the two lists and skips empty places.
void TBaseForm::SetNavigatorHints(QObject *Navigator)
{
    auto *navigator = qobject_cast<TDBNavigator *>(Navigator);
    if (!navigator)
        return;
    static const char16_t *const hints[] = {u"На первую запись", u"На предыдущую запись", u"На следующую запись",
                                            u"На последнюю запись", u"Добавить", u"Удалить", u"Изменить",
                                            u"Сохранить", u"Отменить", u"Обновить данные"};
    const TNavigatorButtons buttons = navigator->Buttons();
    for (qsizetype i = 0; i < buttons.size() && i < qsizetype(std::size(hints)); ++i)
        if (QAbstractButton *button = buttons.at(i))
            button->setToolTip(tr_(hints[i]));
}

// Refuses the deletion by throwing. SettQuery installs it on queries that have no handler of their
// own, so deleting from such a query has to be enabled deliberately by giving it one.
void TBaseForm::DefBeforeDelete(db::DataSet &)
{
    throw db::Abort();
}

void TBaseForm::SettQuery(QObject *Query)
{
    auto *query = static_cast<TOraQuery *>(Query);
    if (!query->beforeDelete())
        query->setBeforeDelete([this](db::DataSet &ds) { DefBeforeDelete(ds); });
}

namespace {

// Beeps at a character typed into a read-only edit, so the operator hears that the
// edit takes nothing.
class ReadOnlyBeep : public QObject
{
public:
    explicit ReadOnlyBeep(QObject *parent) : QObject(parent) {}

protected:
    // Keys that produce no text, such as the arrows, stay silent. The event is handed on rather
    // than consumed, so the edit still handles the key in its usual way.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty()) {
            auto *edit = qobject_cast<QLineEdit *>(watched);
            if (edit && edit->isReadOnly() && edit->isEnabled())
                MessageBeep();
        }
        return QObject::eventFilter(watched, event);
    }
};

// An edit with its own key handler reacts to typing even when read-only, so SettEdit leaves the
// beep out for it.
bool hasKeyPressHandler(const QLineEdit *edit)
{
    const auto *own = qobject_cast<const TRCustomEdit *>(edit);
    return own && own->OnKeyPress;
}

} // namespace

// A disabled edit takes the button colour as its background. An enabled read-only edit keeps its
// colours and gets the beep instead.
void TBaseForm::SettEdit(QObject *Edit)
{
    auto *edit = static_cast<QLineEdit *>(Edit);
    if (!edit->isEnabled()) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    } else if (edit->isReadOnly() && !hasKeyPressHandler(edit)) {
        // One filter object serves all read-only edits of the form. It is created at first need
        // and is deleted with the form, its parent.
        if (!m_readOnlyBeep)
            m_readOnlyBeep = new ReadOnlyBeep(this);
        edit->installEventFilter(m_readOnlyBeep);
    }
}

// ---- grids ----

void TBaseForm::DynamicAssignGridIntClass(QWidget *Grid, TGridInterfacedClass &GridClass)
{
    if (TDBGridIntObj::IsDataGrid(Grid))
        GridClass = &TDBGridIntObj::Create;
    else
        GridClass = nullptr;
}

void TBaseForm::AssignInterfacedClass(QWidget *Grid, TGridInterfacedClass &GridClass)
{
    DynamicAssignGridIntClass(Grid, GridClass);
}

// Wraps a grid and connects it to the form: menu, options, check marks and filter indicator. A
// widget that gets no wrapper, or one without the IDBGrid interface, is left unchanged. Callbacks
// the grid already has are kept, so a form can put its own in place before this runs.
void TBaseForm::SettDBGrid(QObject *GridObject)
{
    auto *grid = static_cast<QWidget *>(GridObject);
    TGridInterfacedClass gridClass;
    AssignInterfacedClass(grid, gridClass);
    if (!gridClass)
        return;
    TGridInterfaced *wrapper = gridClass(grid);
    auto *intf = qobject_cast<IDBGrid *>(wrapper);
    if (!intf) {
        delete wrapper;
        return;
    }
    // From here on the commands can find the grid. A grid missing from this list has no data set
    // as far as Find, Sort, Filter and Report are concerned.
    m_gridInterfaces.Add(wrapper);
    // The commands' menu opens over grids only; a grid's own entries (actions a module
    // gave the grid for its context menu) follow the commands.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &pos) { popupGridMenu(PopupMenu1, grid, grid->mapToGlobal(pos)); });
    // Clears two bits and keeps the rest, so options of 0x2A1 become 0x0A0.
    intf->SetOptions(intf->GetOptions() & ~0x1 & ~0x200); // no editing, no tabbing
    intf->SetCheckFieldName(CheckFieldName);
    if (!intf->GetOnDrawCheck())
        intf->SetOnDrawCheck([this](QObject *, QPainter *painter, db::Field *field, const QRect &rect, int) {
            return drawCheckCell(painter, field, rect);
        });
    // Key and click handling for marks is attached only if the check column is visible at this
    // moment. Drawing is set up above in any case, as drawCheckCell ignores other fields.
    if (intf->IsCheckFieldVisible()) {
        if (!intf->GetOnKeyDown())
            intf->SetOnKeyDown([this](QObject *sender, quint16 &key, Qt::KeyboardModifiers shift) {
                guarded([&] { DBGridKeyDown(sender, key, shift); });
            });
        if (!intf->GetOnCellClick())
            intf->SetOnCellClick([this](QObject *, db::Field *field) {
                guarded([&] {
                    // A click on an empty or closed data set has no row to mark and is ignored.
                    // DoCheckIfNeed then lets only clicks in the check field change a mark.
                    if (field && field->dataSet() && field->dataSet()->isActive() && !field->dataSet()->isEmpty())
                        DoCheckIfNeed(field);
                });
            });
    }
    db::DataSet *dataSet = intf->GetDataSet();
    if (dataSet) {
        m_checkStates->AddDataSet(dataSet);
        if (auto *query = dynamic_cast<TOraQuery *>(dataSet))
            attachFilterIndicator(intf, query);
        ShowGridFields(intf);
    }
}

// A grid over a plain query gets the SQL-filter indicator; a PL/SQL block has no
// filter. Preparing only checks the text, so a query prepared here is unprepared
// again. A query not yet given a session cannot be checked and gets none.
void TBaseForm::attachFilterIndicator(IDBGrid *intf, TOraQuery *query)
{
    if (!query->session())
        return;
    // Remembered so that a query which came in prepared stays prepared and one prepared here is
    // released again.
    const bool wasPrepared = query->isPrepared();
    bool returnsRows = false;
    try {
        if (!wasPrepared)
            query->prepare();
        returnsRows = query->returnsRows();
    } catch (const std::exception &e) {
        // A query that cannot be prepared is reported, but the form still opens. The grid stays
        // usable and merely lacks the filter indicator.
        ShowText(prepareFailureText(query, e), 1);
        return;
    }
    if (!wasPrepared)
        query->unprepare();
    if (returnsRows)
        m_filterIndicators.push_back(std::make_unique<TDBGridOfQuery>(this, intf));
}

// Builds the message for attachFilterIndicator: the query's name, the error itself and a list of
// likely causes. The SQL text and macro values are added only when tracing is allowed.
QString TBaseForm::prepareFailureText(TOraQuery *query, const std::exception &e)
{
    const QString br = QStringLiteral("\r\n");
    QString text = QLatin1Char('"') + query->objectName().toUpper() + QLatin1Char('"') + br + br
                   + QStringLiteral("TBaseForm.SettDBGrid: ") + tr_(u"Ошибка исполнения:") + objectName()
                   + QLatin1Char('.') + query->objectName() + QStringLiteral(".Prepare:") + br + br
                   + ExceptionText(e).trimmed() + br + br + tr_(u"Возможные причины ошибки:") + br
                   + QStringLiteral("1 - ") + tr_(u"Таблица или просмотр не существует;")
                   + tr_(u"Неверно выбрана база данных;") + br
                   + tr_(u"2 - Права пользователя на соответствующие таблицы или просмотры БД не определены;\r\n"
                         u"3 - Некорректный SQL текст:\r\n"
                         u"   а) Схема для порсмотра или таблицы не определена;\r\n"
                         u"   б) Макросы не определены (пререкройте процедуру \"PrepareQueryMacros\" );");
    if (getCan_TraceOpts()) {
        QString debug;
        GetQueryDebugText(query, debug);
        text += br + br + QStringLiteral("---debug") + br + QString(100, u'-') + br + br + debug;
    }
    return text;
}

// Replaces Text rather than adding to it. A data set that is not a TOraQuery gives just the
// heading with an empty name.
void TBaseForm::GetQueryDebugText(db::DataSet *DataSet, QString &Text)
{
    const QString br = QStringLiteral("\r\n");
    auto *query = dynamic_cast<TOraQuery *>(DataSet);
    const QString name = query ? query->objectName() : QString();
    Text = rtl::format(tr_(u"компонент: \"%s\""), {name}) + br + br;
    if (!query)
        return;
    Text += QStringLiteral("SQL:") + br + br + query->sql() + br;
    if (query->macroCount() > 0)
        Text += tr_(u"макросы:") + br + br;
    QStringList macros;
    for (int i = 0; i < query->macroCount(); ++i)
        macros << query->macro(i).name() + QStringLiteral(" = ") + query->macro(i).value();
    Text += macros.join(br);
}

// The form keeps ownership of the returned indicator, so callers must not delete it. Null means
// that the grid has none, for example because its query returns no rows or had no session during
// setup.
TDBGridOfQuery *TBaseForm::FilterIndicatorOf(const QWidget *Grid) const
{
    for (const auto &indicator : m_filterIndicators)
        if (indicator->Grid() == Grid)
            return indicator.get();
    return nullptr;
}

namespace {

// The record a grid cell shows, by the cell's place on the grid's viewport (the painter's
// device); 0 when it cannot be told.
int drawnRecord(const QPainter *painter, const QRect &rect)
{
    // View rows count from 0 and records from 1, so row 4 gives record 5. A point outside the rows
    // has row -1 and gives 0, the same as an unknown view.
    const auto *viewport = dynamic_cast<const QWidget *>(painter->device());
    const auto *view = viewport ? qobject_cast<const QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view ? view->indexAt(rect.center()).row() + 1 : 0;
}

} // namespace

// Draws the check field as a check box and returns true. For other fields it returns false and
// paints nothing, which leaves the cell to the grid.
bool TBaseForm::drawCheckCell(QPainter *painter, db::Field *field, const QRect &rect)
{
    if (!painter || !field || field->fieldName().compare(CheckFieldName, Qt::CaseInsensitive) != 0)
        return false;
    db::DataSet *dataSet = field->dataSet();
    const bool hasRecords = dataSet && dataSet->isActive() && !dataSet->isEmpty();
    QStyleOptionButton box;
    // The box takes at most 25 pixels from the left: a cell 40 wide gets 25, one 18 wide gets 18.
    // The background is filled across the full cell.
    box.rect = QRect(rect.left(), rect.top(), qMin(25, rect.width()), rect.height());
    box.state = hasRecords ? QStyle::State_Enabled : QStyle::State_None;
    // The field holds the current record's mark (edited or not); every other row shows its own.
    bool marked = false;
    if (hasRecords) {
        const int recNo = drawnRecord(painter, rect);
        marked = recNo <= 0 || recNo == dataSet->recNo() ? GetCheckFldValue(field)
                                                          : fIsCheckValue(field, dataSet->valueAt(recNo, field->index()));
    }
    box.state |= marked ? QStyle::State_On : QStyle::State_Off;
    painter->fillRect(rect, palette().color(QPalette::Button));
    style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    return true;
}

// Returns null both for a grid that is not registered and after an error, which is shown first.
// Callers therefore need just one check.
db::DataSet *TBaseForm::GetGridDataSet(QWidget *Grid)
{
    try {
        IDBGrid *intf = m_gridInterfaces.GetInterfaceByHandle(Grid);
        return intf ? intf->GetDataSet() : nullptr;
    } catch (const std::exception &e) {
        ShowText(ExceptionText(e), 1);
        return nullptr;
    }
}

QWidget *TBaseForm::FindGridByDataSet(const db::DataSet *DataSet)
{
    for (int i = 0; i < m_gridInterfaces.Count(); ++i) {
        IDBGrid *intf = m_gridInterfaces.GetItem(i);
        if (intf->GetDataSet() == DataSet)
            return intf->GetGrid();
    }
    return nullptr;
}

QWidget *TBaseForm::GetCurQueryGrid()
{
    return FindGridByDataSet(m_currentQuery);
}

// Does nothing if the query is already current. ChangeQuery is called before the member changes,
// so during that call m_currentQuery still holds the old query.
void TBaseForm::SetCurrentQuery(TOraQuery *Query)
{
    if (Query == m_currentQuery)
        return;
    ChangeQuery(Query);
    m_currentQuery = Query;
    if (m_checkStates)
        m_checkStates->Activate(Query);
}

// Writes into each field's tag which dialogs may offer it. A tag other than zero is kept, so a
// form can decide for itself beforehand. Fields without a label or of an unsuitable type are
// skipped.
void TBaseForm::SetFieldTags(db::DataSet *DataSet)
{
    if (!DataSet)
        return;
    for (int i = 0; i < DataSet->fieldCount(); ++i) {
        db::Field *field = DataSet->field(i);
        const QString label = field->displayLabel().trimmed();
        if (field->tag() != 0 || label.isEmpty() || !taggableType(field->dataType()))
            continue;
        // A hidden field is taken only if its label has Cyrillic letters, meaning that someone
        // gave it a readable title. A hidden field still labelled "ID" stays out.
        if (!field->isVisible() && !hasCyrillic(label))
            continue;
        // The check field and fields that are not plain data fields can be searched but are not
        // offered for the SQL filter or for sorting.
        const bool searchOnly = field->kind() != db::FieldKind::Data
                                || field->fieldName().compare(CheckFieldName, Qt::CaseInsensitive) == 0;
        field->setTag(searchOnly ? FieldActionsToWord(TFieldAction::faSearhed)
                                 : FieldActionsToWord(TFieldAction::faSqlFiltered | TFieldAction::faSorted
                                                      | TFieldAction::faSearhed));
    }
}

// The fields of a grid's data set as the grid shows them, for the find, sort, filter and
// report dialogs: a visible column's title is its field's label; a field no visible column
// shows is hidden and offered to none of them. The check field keeps its visibility, which
// says whether the marks are shown, and is offered to the find dialog only under a visible
// column. A grid without columns shows every field as it is.
void TBaseForm::ShowGridFields(IDBGrid *Grid)
{
    db::DataSet *dataSet = Grid ? Grid->GetDataSet() : nullptr;
    if (!dataSet)
        return;
    const int columns = Grid->GetColumnCount();
    if (columns == 0) {
        SetFieldTags(dataSet);
        return;
    }
    // If two visible columns show the same field, the first one gives the title.
    QHash<db::Field *, QString> shown;
    for (int i = 0; i < columns; ++i) {
        db::Field *field = Grid->GetColumnField(i);
        if (field && Grid->GetColumnVisible(i) && !shown.contains(field))
            shown.insert(field, Grid->GetColumnTitle(i).trimmed());
    }
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        db::Field *field = dataSet->field(i);
        // The tag is cleared because SetFieldTags skips fields that already have one. Without
        // this, the choice made for an earlier column layout would remain.
        field->setTag(0);
        const auto column = shown.constFind(field);
        const bool check = field->fieldName().compare(CheckFieldName, Qt::CaseInsensitive) == 0;
        if (column != shown.cend() && !column->isEmpty())
            field->setDisplayLabel(*column);
        if (!check)
            field->setVisible(column != shown.cend());
    }
    SetFieldTags(dataSet);
    // SetFieldTags also tags hidden fields with a Cyrillic label, and the check field whether or
    // not a column shows it. This second pass takes the tag away again from fields no visible
    // column shows.
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        db::Field *field = dataSet->field(i);
        if (!shown.contains(field))
            field->setTag(0);
    }
}

// What the dialogs over a grid are captioned with: the grid's hint, else the window's caption.
QString TBaseForm::GridCaption(QWidget *Grid) const
{
    const QString hint = Grid ? Grid->toolTip() : QString();
    return hint.isEmpty() ? windowTitle() : hint;
}

bool TBaseForm::GetCheckFldValue(db::Field *Field)
{
    return fGetCheckFldValue(Field);
}

void TBaseForm::SetCheckFldValue(db::Field *Field, bool Value)
{
    fSetCheckFldValue(Field, Value);
}

// Flips the mark of the current record and posts it straight away. An empty or read-only data set
// is left alone, while a null one is an error of the caller and throws.
void TBaseForm::SetRCheck(db::DataSet *DataSet)
{
    if (!DataSet)
        throw EMyException(QStringLiteral("TBaseForm.SetRCheck: \r\nDS = nil"));
    if (DataSet->isEmpty() || DataSet->isReadOnly())
        return;
    DataSet->edit();
    // If the data set is inserting after edit(), the new record is cancelled instead of being
    // marked and posted.
    if (DataSet->state() == db::DataSetState::Insert) {
        DataSet->cancel();
        return;
    }
    db::Field *field = DataSet->fieldByName(CheckFieldName);
    SetCheckFldValue(field, !GetCheckFldValue(field));
    DataSet->post();
}

// Returns true if the field was the check field and the mark was flipped, false for any other
// field. A null field, or a check field without a data set, throws.
bool TBaseForm::DoCheckIfNeed(db::Field *Field)
{
    if (!Field)
        throw EMyException(QStringLiteral("TBaseForm.DoCheckIfNeed: \r\n fld = nil"));
    if (Field->fieldName().compare(CheckFieldName, Qt::CaseInsensitive) != 0)
        return false;
    if (!Field->dataSet())
        throw EMyException(QStringLiteral("TBaseForm.DoCheckIfNeed: \r\n fld.DataSet = nil"));
    SetRCheck(Field->dataSet());
    return true;
}

void TBaseForm::DBGridKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers)
{
    // Key 32 is the space bar, which marks the current row whichever column is selected.
    if (Key != 32)
        return;
    if (auto *grid = qobject_cast<QWidget *>(Sender))
        SetRCheck(GetGridDataSet(grid));
}

// ---- commands ----

QWidget *TBaseForm::ActiveControl() const
{
    if (m_activeControl)
        return m_activeControl;
    return focusWidget();
}

void TBaseForm::SetActiveControl(QWidget *Control)
{
    m_activeControl = Control;
    if (Control)
        Control->setFocus();
}

// Returns the active control if it is a table and otherwise asks the user to choose one. Code that
// runs without a user's command uses activeGridDataSet instead, which shows no such message.
QWidget *TBaseForm::GetCurrentGrid()
{
    QWidget *control = ActiveControl();
    if (qobject_cast<QTableView *>(control))
        return control;
    ShowText(CaseMessageTxt(tr_(u"Выберите таблицу"), QStringLiteral("Select the table")), 0);
    return nullptr;
}

IDBGrid *TBaseForm::currentGridInterface(QWidget **gridOut)
{
    QWidget *grid = GetCurrentGrid();
    if (gridOut)
        *gridOut = grid;
    return grid ? m_gridInterfaces.GetInterfaceByHandle(grid) : nullptr;
}

// Falls back to 9 if the language module is missing or fails. The failure is only logged, so the
// dialogs can open all the same.
int TBaseForm::UserLangId()
{
    try {
        TLanguagesDM *dm = GetLanguagesDM();
        return dm ? dm->GET_USER_APL_LANG_ID() : 9;
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TBaseForm.UserLangId: ") + ExceptionText(e));
        return 9;
    }
}

// Opens the search dialog for the active grid, starting at the field last searched in that data
// set. The field is kept per data set, so two grids on one form do not disturb each other.
void TBaseForm::Find()
{
    QWidget *grid = nullptr;
    IDBGrid *intf = currentGridInterface(&grid);
    db::DataSet *dataSet = intf ? intf->GetDataSet() : nullptr;
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty())
        return;
    db::Field *field = m_searchedFields.value(dataSet);
    GetFindField(dataSet, field);
    // The dialog works with a field index, and -1 stands for no starting field. The index is
    // checked against the field count after the dialog before it is turned back into a field.
    int fieldIndex = field && field->dataSet() == dataSet ? field->index() : -1;
    ShowGridFields(intf);
    FindByDBGridExIni(dataSet, grid, GridCaption(grid), m_session, m_schema, fieldIndex, true, UserLangId());
    if (fieldIndex >= 0 && fieldIndex < dataSet->fieldCount())
        m_searchedFields.insert(dataSet, dataSet->field(fieldIndex));
}

void TBaseForm::Sort()
{
    QWidget *grid = nullptr;
    IDBGrid *intf = currentGridInterface(&grid);
    if (!intf)
        return;
    db::DataSet *dataSet = intf->GetDataSet();
    // The sort dialog writes the order into the macros a list query ends in; a data set
    // without them (a cursor, a procedure's rows) keeps the order it came in.
    auto *query = dynamic_cast<db::Query *>(dataSet);
    if (query && query->findMacro(QStringLiteral("ORDER")) && query->findMacro(QStringLiteral("FIELD"))) {
        ShowGridFields(intf);
        SortDBGridIni(dataSet, GridCaption(grid), m_session, m_schema, true, UserLangId());
    } else {
        ShowText(tr_(u"Сортировка представленных данных невозможна"), 0);
    }
}

void TBaseForm::Filter()
{
    QWidget *grid = nullptr;
    IDBGrid *intf = currentGridInterface(&grid);
    if (!intf)
        return;
    ShowGridFields(intf);
    FilterByDBGridIni(intf->GetDataSet(), GridCaption(grid), m_session, m_schema, true, UserLangId());
}

void TBaseForm::Report()
{
    QWidget *grid = nullptr;
    IDBGrid *intf = currentGridInterface(&grid);
    db::DataSet *master = intf ? intf->GetDataSet() : nullptr;
    if (!master || !master->isActive() || master->isEmpty())
        return;
    db::DataSet *detail = nullptr;
    QWidget *detailGrid = nullptr;
    // Looks for the first grid whose query has the reported data set as its master. The loop stops
    // there, so further detail grids do not appear in the report.
    for (int i = 0; i < m_gridInterfaces.Count() && !detail; ++i) {
        auto *query = dynamic_cast<db::Query *>(m_gridInterfaces.GetItem(i)->GetDataSet());
        if (query && query->masterSource() && query->masterSource()->dataSet() == master) {
            detail = query;
            detailGrid = m_gridInterfaces.GetItem(i)->GetGrid();
        }
    }
    ShowGridFields(intf);
    if (detailGrid)
        ShowGridFields(m_gridInterfaces.GetInterfaceByHandle(detailGrid));
    // With a detail present, the grid's data source is noted now and set again after the report,
    // on the normal path as well as after an exception.
    db::DataSource *masterSource = detail ? intf->GetDataSource() : nullptr;
    try {
        fGridReportIni(master, detail, GridCaption(grid), detailGrid ? GridCaption(detailGrid) : QString(), windowTitle(),
                       true, UserLangId());
    } catch (...) {
        if (masterSource)
            intf->SetDataSource(masterSource);
        throw;
    }
    if (masterSource)
        intf->SetDataSource(masterSource);
}

// A form counts as having its own selection for a data set and mode if GetMarkProc supplies a
// callback. The move callback is not looked at.
bool TBaseForm::IsMySelect(db::DataSet *DataSet, int Mode)
{
    TNotifyEvent markProc;
    GetMarkProc(DataSet, Mode, markProc);
    return bool(markProc);
}

db::DataSet *TBaseForm::activeGridDataSet()
{
    try {
        QWidget *control = ActiveControl();
        if (!qobject_cast<QTableView *>(control))
            return nullptr;
        return GetGridDataSet(control);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TBaseForm: ") + ExceptionText(e));
        return nullptr;
    }
}

// Runs one data set step on the active grid's data and does nothing if there is no such grid. The
// four move commands and the refresh share it.
void TBaseForm::navigate(void (db::DataSet::*step)())
{
    if (db::DataSet *ds = activeGridDataSet())
        (ds->*step)();
}

void TBaseForm::pFirstExecute() { navigate(&db::DataSet::first); }
void TBaseForm::pPrevExecute() { navigate(&db::DataSet::prior); }
void TBaseForm::pNextExecute() { navigate(&db::DataSet::next); }
void TBaseForm::pLastExecute() { navigate(&db::DataSet::last); }

void TBaseForm::pRefreshExecute()
{
    navigate(&db::DataSet::refresh);
    RefreshLayout();
}

// Widens the window by one pixel and takes it back, for example 800 to 801 to 800, so that the
// size ends as it was but the layout is worked out again.
void TBaseForm::RefreshLayout()
{
    resize(width() + 1, height());
    resize(width() - 1, height());
}

void TBaseForm::UpdateGridActions(db::DataSet *DataSet)
{
    // Beginning and end holding at the same time means that there are no records. A null data set
    // counts as empty too.
    const bool hasRecords = DataSet && !(DataSet->isBof() && DataSet->isEof());
    pFind->setVisible(hasRecords);
    pReport->setVisible(hasRecords);
}

void TBaseForm::ActionList1Update()
{
    if (db::DataSet *ds = activeGridDataSet())
        UpdateGridActions(ds);
}

// Refreshes and then returns to the record with the same value in the first field, so that field
// should identify the record. If its value was null, the position is left as the refresh put it.
void TBaseForm::RefreshDataSet(db::DataSet *DataSet)
{
    if (!DataSet || DataSet->fieldCount() == 0)
        return;
    db::Field *first = DataSet->field(0);
    const QString name = first->fieldName();
    const QVariant value = first->value();
    // Keeps the grids from following the intermediate moves. Each disableControls needs its
    // enableControls, so the exception path calls it as well before throwing on.
    DataSet->disableControls();
    try {
        DataSet->refresh();
        if (!value.isNull())
            DataSet->locate(name, value, db::LocateOption::PartialKey);
    } catch (...) {
        DataSet->enableControls();
        throw;
    }
    DataSet->enableControls();
}

void TBaseForm::RefreshDataSetLast(db::DataSet *DataSet)
{
    if (!DataSet)
        return;
    DataSet->disableControls();
    try {
        DataSet->refresh();
        DataSet->last();
    } catch (...) {
        DataSet->enableControls();
        throw;
    }
    DataSet->enableControls();
}

void TBaseForm::GetAllWords(QObject *, QStringList &List)
{
    List << tr_(u"Все") << QStringLiteral("Все");
}

void TBaseForm::ShowUserBreak()
{
    ShowText(tr_(u"Прервано пользователем"), tr_(u"Загрузка данных"), 0);
}

// ---- record selection: 0 select all, 1 remove the selection, 3 invert ----

void TBaseForm::whileBusy(const std::function<void()> &Work)
{
    SetBusy(true);
    try {
        Work();
    } catch (...) {
        SetBusy(false);
        throw;
    }
    SetBusy(false);
}

// The form's own mark and move callbacks, when it has them for this data set and mode.
bool TBaseForm::formCallbacks(db::DataSet *DataSet, int Mode, TNotifyEvent &MarkProc, TNotifyEvent &MoveProc)
{
    if (!IsMySelect(DataSet, Mode))
        return false;
    GetMarkProc(DataSet, Mode, MarkProc);
    GetMoveProc(DataSet, Mode, MoveProc);
    return true;
}

void TBaseForm::selectQuery(db::DataSet *Query, int Mode, bool Flag)
{
    // Throws before the busy state begins, so the form is not left disabled by a null query.
    if (!Query)
        throw EMyException(QStringLiteral("TBaseForm.SelectAllQuery: Query = nil"));
    whileBusy([&] {
        TNotifyEvent markProc;
        TNotifyEvent moveProc;
        if (formCallbacks(Query, Mode, markProc, moveProc)) {
            fRunMySelect(Query, Mode, markProc, moveProc, QStringLiteral("RCHECK"), Flag);
        } else {
            fRunSelectDS(Query, Mode, QStringLiteral("RCHECK"), Flag);
        }
    });
}

void TBaseForm::selectGrid(QWidget *Grid, int Mode)
{
    IDBGrid *intf = Grid ? m_gridInterfaces.GetInterfaceByHandle(Grid) : nullptr;
    db::DataSet *dataSet = intf ? intf->GetDataSet() : nullptr;
    // A grid without a visible check column has nowhere to show a selection, so the command
    // answers with a sound.
    if (!dataSet || !intf->IsCheckFieldVisible()) {
        Sound();
        return;
    }
    whileBusy([&] {
        TNotifyEvent markProc;
        TNotifyEvent moveProc;
        // The form's own callbacks take precedence over the grid's standard selection. In both
        // switches below, default stands for mode 3, the inversion.
        if (formCallbacks(dataSet, Mode, markProc, moveProc)) {
            switch (Mode) {
            case 0: intf->SelectAllEx(markProc, moveProc); break;
            case 1: intf->UnselectAllEx(markProc, moveProc); break;
            default: intf->InvertSelectionEx(markProc, moveProc); break;
            }
            return;
        }
        switch (Mode) {
        case 0: intf->SelectAll(); break;
        case 1: intf->UnselectAll(); break;
        default: intf->InvertSelection(); break;
        }
    });
}

void TBaseForm::SelectAllQuery(db::DataSet *Query, bool Flag) { selectQuery(Query, 0, Flag); }
void TBaseForm::UnselectAllQuery(db::DataSet *Query, bool Flag) { selectQuery(Query, 1, Flag); }
void TBaseForm::SelectAllGrid(QWidget *Grid) { selectGrid(Grid, 0); }
void TBaseForm::UnselectAllGrid(QWidget *Grid) { selectGrid(Grid, 1); }
void TBaseForm::InvertSelectionGrid(QWidget *Grid) { selectGrid(Grid, 3); }

// Entering the busy state disables the form, and leaving it enables the form and puts the focus
// back. Setting the value it already has does nothing.
void TBaseForm::SetBusy(bool Value)
{
    if (Value == m_busy)
        return;
    m_busy = Value;
    if (Value) {
        setEnabled(false);
        return;
    }
    // Waiting events are handled while the form is still disabled, so clicks and keys made during
    // the work do not start commands afterwards. The control is held by QPointer because those
    // events may delete it.
    QPointer<QWidget> previous = ActiveControl();
    QApplication::processEvents();
    setEnabled(true);
    if (previous)
        previous->setFocus();
}

// ---- saved query order ----

QString TBaseForm::GetQueryKey(TOraQuery *Query)
{
    QString sql;
    // Line ends are made uniform first, so the same text gives one key whether its lines end in LF
    // or CRLF.
    for (const QString &line : Query->sql().split(QRegularExpression(QStringLiteral("\r\n|\n"))))
        sql += line + QStringLiteral("\r\n");
    const QByteArray bytes = rtl::toCp1251(sql);
    quint32 checksum = 0;
    // The place of each byte is added to it before the XOR, so the order of characters counts. For
    // the text "A" the bytes 65, 13 and 10 become 66, 15 and 13, which combine to 64, and the key
    // ends in "0040".
    for (qsizetype i = 0; i < bytes.size(); ++i)
        checksum ^= quint32(i + 1) + quint8(bytes.at(i));
    QString key;
    if (Query->parent())
        key = Query->parent()->objectName() + QStringLiteral(".");
    return key + Query->objectName() + QStringLiteral(".")
           + QStringLiteral("%1").arg(checksum, 4, 16, QLatin1Char('0'));
}

namespace {

// A query takes part if it has both macros and its ORDER macro begins with the word ORDER, in
// upper or lower case.
bool takesPartInOrder(TOraQuery *query)
{
    db::Macro *order = query->findMacro(QStringLiteral("ORDER"));
    return order && query->findMacro(QStringLiteral("FIELD"))
           && order->value().left(5).compare(QStringLiteral("ORDER"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TBaseForm::NotFindFieldForOrder(const QString &Name)
{
    ShowText(QStringLiteral("TBaseForm.NotFindFieldForOrder: ")
                 + rtl::format(tr_(u"Некорректное поле \"%s\" для сортировки"), {Name}),
             tr_(u"Ошибка"), 1);
}

// Puts a stored sort order into the query, after checking that it consists of field names and
// directions. It also records the query's own order, which SaveOrder needs for its comparison.
void TBaseForm::ApplySavedOrder(QObject *QueryObject)
{
    auto *query = static_cast<TOraQuery *>(QueryObject);
    TQueryOrderStore *store = m_orderStore;
    if (!store || !takesPartInOrder(query))
        return;
    const QString key = GetQueryKey(query);
    db::Macro &field = query->macroByName(QStringLiteral("FIELD"));
    // The default must be stored before the macro is overwritten below, and also when no saved
    // order exists, since SaveOrder does nothing without this entry.
    store->WriteValue(key + QStringLiteral("_def"), field.value());
    if (!store->ValueExists(key))
        return;
    const QString saved = store->ReadValue(key);
    // The saved list becomes SQL text: only the query's own fields and a direction.
    QStringList fields = query->fieldNames();
    if (fields.isEmpty() && query->session() && !query->isActive()) {
        // A list opened later: its fields are learnt by opening it once now.
        try {
            query->open();
            fields = query->fieldNames();
            query->close();
        } catch (const std::exception &e) {
            query->close();
            writeLog(QStringLiteral("TBaseForm.ApplySavedOrder: ") + key + QStringLiteral(": ") + ExceptionText(e));
        }
    }
    if (fields.isEmpty()) {
        // Without its fields the list cannot be checked, so it is not used this time.
        writeLog(QStringLiteral("TBaseForm.ApplySavedOrder: ") + key + QStringLiteral(": no fields to check \"")
                 + saved + QStringLiteral("\""));
        return;
    }
    for (const QString &word : orderWords(saved)) {
        if (word.compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0
            || word.compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0)
            continue;
        // Field names are compared with regard to case, unlike ASC and DESC. One unknown word
        // discards the whole stored order, so the message does not return at the next opening and
        // the query keeps its default.
        if (!fields.contains(word)) {
            writeLog(QStringLiteral("TBaseForm.ApplySavedOrder: ") + key + QStringLiteral(" = ") + saved);
            NotFindFieldForOrder(query->objectName() + QStringLiteral(".") + word);
            store->DeleteKey(key);
            return;
        }
    }
    // An open query is closed for the change and opened again, so that its rows come in the new
    // order.
    const bool wasOpen = query->isActive();
    if (wasOpen)
        query->close();
    // Both macros get the same flag, so an empty saved list does not leave the ORDER BY words
    // standing without fields.
    query->setMacro(QStringLiteral("FIELD"), saved, !saved.isEmpty());
    query->setMacro(QStringLiteral("ORDER"), query->macroByName(QStringLiteral("ORDER")).value(), !saved.isEmpty());
    if (wasOpen)
        query->open();
}

// Stores the order if it differs from the default and deletes the stored one otherwise. With the
// default "ID", a current "NAME DESC" is written, and going back to "ID" removes the entry.
void TBaseForm::SaveOrder(TOraQuery *Query)
{
    TQueryOrderStore *store = m_orderStore;
    if (!store || !takesPartInOrder(Query))
        return;
    const QString key = GetQueryKey(Query);
    const QString defKey = key + QStringLiteral("_def");
    if (!store->ValueExists(defKey))
        return;
    const QString current = Query->macroByName(QStringLiteral("FIELD")).value();
    if (current != store->ReadValue(defKey))
        store->WriteValue(key, current);
    else
        store->DeleteKey(key);
    // The default was needed only while the form was open. With it gone, a second call for the
    // same query returns early and changes nothing.
    store->DeleteKey(defKey);
}

// ---- showing, closing, messages ----

void TBaseForm::FormShow()
{
    TComBaseForm::FormShow();
    if (QWidget *grid = GetCurQueryGrid())
        if (grid->isEnabled() && grid->isVisible())
            grid->setFocus();
}

bool TBaseForm::FormCloseQuery()
{
    if (CanClose)
        return true;
    ShowText(CloseRefusal, tr_(u"Закрытие окна"), 0);
    return false;
}

// The flag is set last, so if saving fails with an exception while closing, the destructor tries
// again. The query list is checked because the form may go away before CreationSteps has built it.
void TBaseForm::runCloseSaving()
{
    if (m_queries)
        for (int i = 0; i < m_queries->GetCount(); ++i)
            SaveOrder(static_cast<TOraQuery *>(m_queries->GetComponent(i)));
    DoSaveSettings();
    m_savingDone = true;
}

void TBaseForm::FormClose(TCloseAction &Action)
{
    TComBaseForm::FormClose(Action);
    runCloseSaving();
}

// Writes the log entry before opening the message box, so the error is recorded even if the box is
// never answered.
void TBaseForm::ApplicationEventsException(const std::exception &e)
{
    const QString text = ExceptionText(e);
    writeLog(objectName() + QStringLiteral(": ") + text);
    win::Dialogs::instance().messageBox(this, QStringLiteral("TBaseForm catch exception\r") + text, QString(),
                                        win::MessageBoxFlag::Ok);
}

// The leading :: calls the free function of the same name. Without it the compiler would look
// among the form's own ShowText methods.
void TBaseForm::ShowText(const QString &Text, const QString &Caption, int Kind)
{
    ::ShowText(this, Text, Caption, kindToType(Kind));
}

void TBaseForm::ShowText(const QString &Text, int Kind)
{
    ::ShowText(this, Text, kindToType(Kind));
}

void TBaseForm::ShowError(const QString &Text)
{
    ShowText(Text, tr_(u"Отчеты"), 1);
}

bool TBaseForm::AskYesNo(const QString &Text)
{
    // A form that is not visible cannot sensibly carry the question, so the active window becomes
    // the parent instead. Any answer other than Yes, including closing the box, counts as no.
    const int answer = win::Dialogs::instance().messageBox(isVisible() ? this : QApplication::activeWindow(), Text,
                                                           tr_(u"Подтверждение"),
                                                           win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion);
    return answer == int(win::DialogAnswer::Yes);
}
