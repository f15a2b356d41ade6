/*
 * Shows the staff list beside the current member's login, access type and menu tree, and assigns,
 * changes, locks or unlocks that access. A move in the list runs StaffMoved, which reads the
 * account, then the tree, then sets the actions. ReadLogin fills qSysUser and m_accountOpen, on
 * which the later steps rely, so it must come first. Selecting a tree node loads its rights
 * separately. The actions check the operator's right, do their work, commit, and after a change
 * return to the same member through ReturnToMember.
 */
#include "uFormAccess.h"

#include "uAccessMenu.h"
#include "uFormAccessEdit.h"

#include "dbnavigator.h"
#include "uDirectoryForms.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uTranslationModule.h"

#include "accounts.h"
#include "columnfit.h"
#include "datasource.h"
#include "datetime.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString translated(const QString &text)
{
    return TranslatedOrSame(text);
}

// Image of a right in the list: 0 granted, 1 not.
constexpr int RightImageRole = Qt::UserRole;

} // namespace

// The order matters: the data source must exist before the staff panel binds the grid and
// navigator to it, the buttons before createActions connects them, and the widgets before the data
// set's events are hooked up, since those events write into them.
TFormAccess::TFormAccess(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                         TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    setObjectName(QStringLiteral("FormAccess"));
    qEmploye = new TOraQuery(this, QStringLiteral("qEmploye"));
    SetListQuery(qEmploye, "V_EMPLOYE");
    m_source = std::make_unique<db::DataSource>(qEmploye);
    qSysUser = new TOraQuery(this, QStringLiteral("qSysUser"));
    qSysUser->setSql(QStringLiteral("SELECT * FROM &shema.V_SYSUSERS WHERE ID = :ID"));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(createStaffPanel(splitter));
    splitter->addWidget(createLoginPanel(splitter));
    splitter->setStretchFactor(1, 1);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, splitter, 1);
    createActions();

    // Errors of the list's events (a tree that cannot be built) are shown here, not left
    // to the data set moving.
    const auto moved = [this](db::DataSet &) { guarded([this] { StaffMoved(); }); };
    // Opening, scrolling and refreshing lead to the same handler, so the right-hand panel follows
    // the current row however it came to change.
    qEmploye->setAfterOpen(moved);
    qEmploye->setAfterScroll(moved);
    qEmploye->setAfterRefresh(moved);
    connect(tvMenu, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { SelectMenuNode(node); }); });
}

TFormAccess::~TFormAccess()
{
    // The grid and the navigator link to the data source, which dies before the form's children.
    navEmploye->setDataSource(nullptr);
    // Deleting a child widget takes it out of its parent's list, so the base destructor does not
    // delete it a second time.
    delete grdEmploye;
}

QWidget *TFormAccess::createStaffPanel(QWidget *Parent)
{
    auto *panel = new QWidget(Parent);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    grdEmploye = new TPlusDBGrid(panel);
    grdEmploye->setObjectName(QStringLiteral("grdEmploye"));
    grdEmploye->Mark()->setPrimaryField(QStringLiteral("ID"));
    grdEmploye->setDataSource(m_source.get());
    grdEmploye->addColumn(QStringLiteral("FIO"))->setCaption(tr_(u"Ф.И.О."));
    grdEmploye->addColumn(QStringLiteral("JOBTITLE"))->setCaption(tr_(u"Должность"));
    grdEmploye->setToolTip(tr_(u"Сотрудники"));
    SetStaffRowColouring(grdEmploye);
    navEmploye = new TDBNavigator(panel);
    navEmploye->setObjectName(QStringLiteral("navEmploye"));
    navEmploye->setDataSource(m_source.get());
    // The handler calls StaffMoved itself after applying the choice, so the account panel does not
    // depend on the filter raising a scroll event.
    rgActivity = CreateStaffActivityChoice(panel, {tr_(u"Работающие"), tr_(u"Неработающие"), tr_(u"Все")},
                                           [this](TStaffActivity choice) {
                                               guarded([this, choice] {
                                                   ApplyStaffActivity(qEmploye, choice);
                                                   StaffMoved();
                                               });
                                           });
    box->addWidget(grdEmploye, 1);
    box->addWidget(navEmploye);
    box->addWidget(rgActivity);
    return panel;
}

QWidget *TFormAccess::createLoginPanel(QWidget *Parent)
{
    auto *panel = new QWidget(Parent);
    auto *box = new QVBoxLayout(panel);
    auto *fields = new QFormLayout;
    const auto field = [&](const char *name, const QString &label) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        fields->addRow(label, edit);
        return edit;
    };
    edLogin = field("edLogin", tr_(u"Логин"));
    edDateIn = field("edDateIn", tr_(u"Дата создания"));
    edAccessType = field("edAccessType", tr_(u"Тип допуска"));
    edState = field("edState", tr_(u"Состояние"));
    chkAdmin = new QCheckBox(tr_(u"Администратор"), panel);
    chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
    // The box only displays the ADMIN flag; the flag is changed through the edit dialog.
    chkAdmin->setEnabled(false);
    fields->addRow(QString(), chkAdmin);
    box->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name) {
        auto *b = new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        // The caption is copied from an action whose text is already translated, and it changes
        // with the account's state, so the button is kept out of the form's own translation.
        ExcludeFromTranslation(b);
        return b;
    };
    btnAssign = button("btnAssign");
    btnEdit = button("btnEdit");
    btnLock = button("btnLock");
    buttons->addStretch(1);
    box->addLayout(buttons);

    tvMenu = new QTreeWidget(panel);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    tvMenu->setHeaderHidden(true);
    lblLibrary = new QLabel(panel);
    lblLibrary->setObjectName(QStringLiteral("lblLibrary"));
    lvRights = new QListWidget(panel);
    lvRights->setObjectName(QStringLiteral("lvRights"));
    box->addWidget(tvMenu, 2);
    box->addWidget(lblLibrary);
    box->addWidget(lvRights, 1);
    return panel;
}

void TFormAccess::createActions()
{
    // Wraps the method in guarded once, so the four execute methods need no error handling of
    // their own for a failing query or account call.
    const auto make = [this](const char *name, const QString &text, void (TFormAccess::*run)()) {
        return AddFormAction(this, name, text, {}, [this, run] { guarded([this, run] { (this->*run)(); }); });
    };
    actAddAccess = make("actAddAccess", tr_(u"Назначить"), &TFormAccess::actAddAccessExecute);
    actEditAccess = make("actEditAccess", tr_(u"Изменить"), &TFormAccess::actEditAccessExecute);
    actCloseAccess = make("actCloseAccess", tr_(u"Заблокировать"), &TFormAccess::actCloseAccessExecute);
    actOpenAccess = make("actOpenAccess", tr_(u"Разблокировать"), &TFormAccess::actOpenAccessExecute);
    // The buttons trigger the actions instead of calling the methods, so a click takes the same
    // guarded path as the action.
    connect(btnAssign, &QPushButton::clicked, actAddAccess, &QAction::trigger);
    connect(btnEdit, &QPushButton::clicked, actEditAccess, &QAction::trigger);
    // The third button runs whichever of Lock and Unlock it carries at the moment.
    connect(btnLock, &QPushButton::clicked, this, [this] { (AccountOpen() ? actCloseAccess : actOpenAccess)->trigger(); });
}

// The order of the three entries matches the numbers given to CheckRight: 1 assign, 2 lock, 3
// unlock. Swapping two of them would attach a right to the wrong operation. Changing an access has
// no entry of its own and uses FAssign.
void TFormAccess::InitAccessList()
{
    FuncAccessList()->Add([this](bool on) { FAssign = on; });
    FuncAccessList()->Add([this](bool on) { FLock = on; });
    FuncAccessList()->Add([this](bool on) { FUnlock = on; });
}

void TFormAccess::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    SetupServiceGrid(grdEmploye, actEventKeyDownEsc);
    SetCurrentQuery(qEmploye);
}

void TFormAccess::FormShow()
{
    TKivMainBaseForm::FormShow();
    grdEmploye->setFocus();
    // The form can be shown again with the list already open; then the query is not run a second
    // time.
    if (!qEmploye->isActive())
        qEmploye->open();
    ReadLogin();
    ShowMenuTree(HasLogin() ? qSysUser->value(QStringLiteral("ACCESSLIST")).toInt() : 0);
    // Applying the activity choice can leave another member current, so StaffMoved reads the
    // account again afterwards. The tree is rebuilt only if the access type differs from the one
    // just shown.
    ApplyStaffActivity(qEmploye, CheckedStaffActivity(rgActivity));
    StaffMoved();
}

// Returns 0 when the list is closed or empty. ReadLogin then searches for ID 0, and
// UpdateAccessActions takes 0 as nobody to assign to.
int TFormAccess::CurrentStaffId() const
{
    return qEmploye->isActive() && !qEmploye->isEmpty() ? qEmploye->value(QStringLiteral("ID")).toInt() : 0;
}

// True when the member has a row in V_SYSUSERS. That says nothing about a database account of that
// name, which ReadLogin asks for separately.
bool TFormAccess::HasLogin() const
{
    return qSysUser->isActive() && !qSysUser->isEmpty();
}

QString TFormAccess::Login() const
{
    return HasLogin() ? qSysUser->value(QStringLiteral("LOGIN")).toString().trimmed() : QString();
}

// The account's state is the server's, asked each time the member changes.
void TFormAccess::ReadLogin()
{
    // Closed first so that the query runs anew with the next member's ID and the previous member's
    // row cannot linger.
    qSysUser->close();
    qSysUser->setParamValue(QStringLiteral("ID"), CurrentStaffId());
    qSysUser->open();
    const QString login = Login();
    db::Accounts accounts(*FormSession());
    // The conditions stop at the first that fails, so the server is asked only about a non-empty,
    // valid name. A login row without a database account therefore counts as not open: the state
    // reads "Закрыт" and unlocking is offered, which SetAccountLock then answers with its own
    // message.
    m_accountOpen = !login.isEmpty() && IsValidLoginName(login) && accounts.userExists(login) && !accounts.isLocked(login);
    edLogin->setText(login);
    edDateIn->setText(HasLogin() ? rtl::dateTimeText(qSysUser->value(QStringLiteral("DATEIN")).toDateTime()) : QString());
    edAccessType->setText(HasLogin() ? qSysUser->value(QStringLiteral("NAME")).toString() : QString());
    edState->setText(HasLogin() ? (m_accountOpen ? tr_(u"Открыт") : tr_(u"Закрыт")) : QString());
    chkAdmin->setChecked(HasLogin() && qSysUser->value(QStringLiteral("ADMIN")).toInt() != 0);
}

void TFormAccess::StaffMoved()
{
    ReadLogin();
    // A member without a login is shown access type 0, so the tree of the previous member does not
    // stay on view.
    ShowMenuTree(HasLogin() ? qSysUser->value(QStringLiteral("ACCESSLIST")).toInt() : 0);
    UpdateAccessActions();
    PaintStaffListBackground(grdEmploye);
}

// With a login and an open account, Assign is off, Edit and Lock are on, and the third button
// reads as Lock. Without a login m_accountOpen is false, so the third button carries the Unlock
// caption but is disabled. The operator's own rights play no part here; CheckRight tests them on
// execution.
void TFormAccess::UpdateAccessActions()
{
    const bool login = HasLogin();
    actAddAccess->setEnabled(CurrentStaffId() != 0 && !login);
    actEditAccess->setEnabled(login);
    actCloseAccess->setEnabled(login && m_accountOpen);
    actOpenAccess->setEnabled(login && !m_accountOpen);
    QAction *third = m_accountOpen ? actCloseAccess : actOpenAccess;
    // Caption and enabled state are copied, not bound, so this must run after any change to the
    // actions, or the buttons would show the previous member's state.
    for (auto [button, action] : {std::pair{btnAssign, actAddAccess}, std::pair{btnEdit, actEditAccess}, std::pair{btnLock, third}}) {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    }
}

void TFormAccess::ShowMenuTree(int AccessType)
{
    // Cleared before the early return, so the rights shown for the previous member go even when
    // the tree stays.
    lvRights->clear();
    // Members with the same access type share one tree. Keeping it spares both queries and leaves
    // its expanded nodes as they are while the user scrolls the list.
    if (AccessType == m_shownAccessType)
        return;
    lblLibrary->clear();
    QList<TMenuCfgRow> rows;
    db::Query cfg(FormSession());
    cfg.setSql(QStringLiteral("SELECT * FROM &shema.V_MENUCFG WHERE ACCESSID = :A ORDER BY SORT_ORDER"));
    cfg.setMacro(QStringLiteral("shema"), FormShema());
    cfg.setParamValue(QStringLiteral("A"), AccessType);
    cfg.open();
    for (; !cfg.isEof(); cfg.next())
        rows << TMenuCfgRow{cfg.value(QStringLiteral("ID_CFG")).toInt(),    cfg.value(QStringLiteral("ISGROUP")).toInt(),
                            cfg.value(QStringLiteral("MENUNAME")).toString(), cfg.value(QStringLiteral("OWNER")).toInt(),
                            cfg.value(QStringLiteral("ITEMID")).toInt(),      cfg.value(QStringLiteral("SORT_ORDER")).toInt(),
                            cfg.value(QStringLiteral("ITEMMODE")).toString()};
    // Keyed by ITEMID for the builder's lookups. Should an ITEMID come twice, the later row in
    // library and service name order replaces the earlier.
    QHash<int, TSrvItemRow> items;
    db::Query srv(FormSession());
    srv.setSql(QStringLiteral("SELECT * FROM &shema.V_SRVITEMS ORDER BY DLLNAME, SRVNAME"));
    srv.setMacro(QStringLiteral("shema"), FormShema());
    srv.open();
    for (; !srv.isEof(); srv.next())
        items.insert(srv.value(QStringLiteral("ITEMID")).toInt(),
                     {srv.value(QStringLiteral("DLLNAME")).toString(), srv.value(QStringLiteral("SRVNAME")).toString()});
    // Remembered first: a failed building is not retried for the same access type.
    m_shownAccessType = AccessType;
    // An unregistered item throws from here, so the width below is not fitted, and the partly
    // built tree stays on view while the error goes to the caller.
    BuildMenuTree(tvMenu, tr_(u"Конфигурация меню"), rows, items, translated, m_menuItems);
    // The tree as wide as its captions, within the limit of a list's column.
    const int captions = win::fitColumns(tvMenu);
    // The frame counts on both sides, and room for the vertical scroll bar is kept even when it is
    // hidden. With captions of 200, a frame of 1 and a bar of 16, the minimum is 200 + 2 + 16 =
    // 218.
    tvMenu->setMinimumWidth(captions + 2 * tvMenu->frameWidth() + tvMenu->verticalScrollBar()->sizeHint().width());
}

// Both displays are emptied first, so the root, a group or no node at all leaves them blank. A
// null node arrives when the tree loses its current item.
void TFormAccess::SelectMenuNode(QTreeWidgetItem *Node)
{
    lvRights->clear();
    lblLibrary->clear();
    TMnuItem *item = MnuItemOf(Node);
    if (!item || item->IsGroup)
        return;
    lblLibrary->setText(item->DLLName);
    db::Query rights(FormSession());
    rights.setSql(QStringLiteral("SELECT RCHECK, NAME FROM &shema.V_MENU_ITEM_RIGHT WHERE ID_CFG = :ID ORDER BY SORT_ORDER"));
    rights.setMacro(QStringLiteral("shema"), FormShema());
    rights.setParamValue(QStringLiteral("ID"), item->ID_CFG);
    // A failure to open the rights is reported here, in a box without a caption. The library name
    // already set stays, and the list remains empty.
    try {
        rights.open();
    } catch (const std::exception &e) {
        win::Dialogs::instance().messageBox(this, ExceptionText(e), QString(), win::MessageBoxFlag::Ok);
        return;
    }
    for (; !rights.isEof(); rights.next()) {
        // Only an exact "+" counts as granted; a null or any other text is shown as not granted.
        const bool granted = rights.value(QStringLiteral("RCHECK")).toString() == QLatin1String("+");
        auto *line = new QListWidgetItem(TranslatedOrSame(rights.value(QStringLiteral("NAME")).toString()), lvRights);
        line->setData(RightImageRole, granted ? 0 : 1);
        line->setIcon(ServiceStateImage(granted));
    }
}

// The actions stay enabled for an operator without the right, so the refusal comes at the click.
// The number leads the message: a refused lock begins with "2:" and so tells which right is
// lacking.
bool TFormAccess::CheckRight(bool Granted, int Number)
{
    if (!Granted)
        ShowText(QString::number(Number) + tr_(u": У Вас нет прав на выполнение данной операции!"), tr_(u"Операция запрещена"), 2);
    return Granted;
}

// The refresh reloads the list, and the ID brings the cursor back to the member. StaffMoved then
// rereads the account, whose state can have changed although the list row did not.
void TFormAccess::ReturnToMember(int StaffId)
{
    RefreshAndLocate(qEmploye, QStringLiteral("ID"), StaffId);
    StaffMoved();
    grdEmploye->setFocus();
}

void TFormAccess::actAddAccessExecute()
{
    if (!CheckRight(FAssign, 1))
        return;
    // Taken before the dialog opens, so the return afterwards goes to the member the dialog was
    // opened for.
    const int staffId = CurrentStaffId();
    const bool assigned = TFormAccessEdit::Assign(staffId, FormSession(), FormShema());
    // Also after a cancelled or refused dialog, whose transaction holds nothing: ending it
    // frees the embedded engine's write lock for every other program.
    FormSession()->commit();
    if (assigned)
        ReturnToMember(staffId);
}

void TFormAccess::actEditAccessExecute()
{
    if (!CheckRight(FAssign, 1))
        return;
    const int staffId = CurrentStaffId();
    // The dialog receives the values ReadLogin last put into qSysUser. The action is enabled only
    // with a login row, so there is a current row to read from.
    const bool changed = TFormAccessEdit::Change(staffId, Login(), qSysUser->value(QStringLiteral("ACCESSLIST")).toInt(),
                                                 qSysUser->value(QStringLiteral("ADMIN")).toInt() != 0, FormSession(), FormShema());
    // Commits whether or not anything changed, for the same reason as after assigning.
    FormSession()->commit();
    if (changed)
        ReturnToMember(staffId);
}

// Name and account are checked before the question, so the user is not asked to confirm something
// that cannot be done. Leaving at a check or on a "no" changes nothing and commits nothing.
void TFormAccess::SetAccountLock(bool Lock)
{
    const QString login = Login();
    if (!IsValidLoginName(login)) {
        ShowText(tr_(u"Логин не является допустимым именем пользователя базы данных:") + QStringLiteral(" \"%1\"").arg(login),
                 windowTitle(), 2);
        return;
    }
    db::Accounts accounts(*FormSession());
    // A login of the staff list need not have a database account yet: there is nothing to lock.
    if (!accounts.userExists(login)) {
        ShowText(tr_(u"Для логина нет учётной записи базы данных:") + QStringLiteral(" \"%1\"").arg(login), windowTitle(), 2);
        return;
    }
    const QString question = Lock ? tr_(u"Закрыть допуск пользователю") : tr_(u"Открыть допуск пользователю");
    if (!AskYesNo(question + QStringLiteral(" \"%1\" ?").arg(login)))
        return;
    if (Lock)
        accounts.lock(login);
    else
        accounts.unlock(login);
    FormSession()->commit();
    // Rereads the account after the commit, so the state text and the third button switch to the
    // opposite operation.
    ReturnToMember(CurrentStaffId());
}

// Administrators are known by their flag, not by a name. Refused before the right is
// looked at: nobody locks himself or the last administrator out, which only editing the
// database by hand would undo.
QString TFormAccess::LockRefusal() const
{
    // Both names are compared in upper case, so a different spelling of the operator's own login
    // is still recognised.
    const QString login = Login().toUpper();
    if (login == FormSession()->userName().toUpper())
        return tr_(u"Нельзя закрыть доступ самому себе");
    // The search for another open administrator runs only if this member is one. For an ordinary
    // user the result is empty at once; for an administrator it is empty only if someone other
    // than this login remains. An empty text means that locking may go on.
    if (qSysUser->value(QStringLiteral("ADMIN")).toInt() == 0 || OtherOpenAdministrator(FormSession(), FormShema(), login))
        return {};
    return tr_(u"Нельзя закрыть доступ последнему администратору");
}

void TFormAccess::actCloseAccessExecute()
{
    const QString refusal = LockRefusal();
    if (!refusal.isEmpty()) {
        ShowText(refusal, windowTitle(), 2);
        return;
    }
    if (CheckRight(FLock, 2))
        SetAccountLock(true);
}

// Needs no counterpart to LockRefusal, since opening an account takes access from nobody.
void TFormAccess::actOpenAccessExecute()
{
    if (CheckRight(FUnlock, 3))
        SetAccountLock(false);
}
