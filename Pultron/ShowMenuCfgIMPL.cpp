/*
 * Lets an operator edit the menu configurations stored in the database: the list of
 * configurations, the tree of groups and entries in the chosen one, and the registered services on
 * a second page. Each command reads the current node or record, runs a stored routine through
 * Pack, commits, and then reloads what it changed, so the database rather than the widgets holds
 * the truth. The tree nodes carry raw pointers to TMnuItem objects owned by Nodes. Choosing a
 * configuration moves the AccessTbl cursor, and RebuildTree reads its rows by that cursor's
 * ACCESSID. Open must run after construction, and ShowMenuConfig does both before showing the
 * dialog.
 */
#include "ShowMenuCfgIMPL.h"

#include "RightsEditIMPL.h"
#include "SelSrvIMPL.h"
#include "dialogs.h"
#include "session.h"
#include "storedproc.h"
#include "uCheckActions.h"
#include "uHostGlyphs.h"
#include "uHostHelp.h"
#include "uHostPlacement.h"
#include "uHostTexts.h"
#include "uMenu.h"
#include "uPultronFunctions.h"
#include "uSrvItemsPage.h"

#include <QtGui/QAction>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

// Both roles are stored in column 0. The kind is kept as an int and the item as a void pointer, so
// code should read them through KindOf and ItemOf, which also accept a null node.
constexpr int KindRole = Qt::UserRole;
constexpr int ItemRole = Qt::UserRole + 1;

// Reports a broken assumption, not an operator's mistake. For commands run from an action or a
// drop the exception ends in RunShowingErrors, while CanMove catches its own.
[[noreturn]] void fail(const char *message)
{
    throw std::logic_error(message);
}

// The tree hands presses, drags and drops to the editor; the editor moves the rows in
// the database and rebuilds the tree, so the view itself never moves a node.
class TMenuTree : public QTreeWidget
{
public:
    explicit TMenuTree(TMenuConfig *Editor)
        : QTreeWidget(Editor)
        , m_editor(Editor)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // There is no test of the mouse button, so a right click also makes the node current. The
        // pop-up menu's commands work on the current node, and so act on the one under the
        // pointer.
        QTreeWidgetItem *node = itemAt(e->position().toPoint());
        if (node)
            setCurrentItem(node);
        // The start node is recorded before the base class sees the press, because the base class
        // may later begin a drag from it. A press on empty space records null.
        m_editor->SetDragStart(node);
        QTreeWidget::mousePressEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        // The base handler is not called, so CanMove alone decides whether a place accepts the
        // drop. Drags that come from another widget are refused before CanMove is asked.
        const QPoint at = e->position().toPoint();
        QTreeWidgetItem *target = itemAt(at);
        // CanMove refuses a null target, so past this test the target can be used without a check
        // of its own. In a viewport 300 high, the selection walks up when y is below 20 and down
        // when y is above 260.
        if (e->source() != this || !m_editor->CanMove(m_editor->DragStart, target)) {
            e->ignore();
            return;
        }
        // Near the edges the selection walks on, so the tree scrolls towards it.
        if (at.y() < 20)
            setCurrentItem(itemAbove(target) ? itemAbove(target) : target);
        else if (at.y() > viewport()->height() - 40 && itemBelow(target))
            setCurrentItem(itemBelow(target));
        e->acceptProposedAction();
        viewport()->update();
    }
    void dropEvent(QDropEvent *e) override
    {
        // With IgnoreAction as the result, the view that started the drag does not remove the
        // dragged row itself after the drop. The base dropEvent is left out for the same reason,
        // since EndDrag rebuilds the whole tree from the database.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        QTreeWidgetItem *target = itemAt(e->position().toPoint());
        // Errors are shown here because an exception must not pass through Qt's event delivery.
        RunShowingErrors([this, target] { m_editor->EndDrag(target); });
    }

private:
    TMenuConfig *m_editor;
};

} // namespace

// The three data sets share the caller's session, which has to outlive the dialog. Nothing is read
// from the database here; that waits for Open.
TMenuConfig::TMenuConfig(const QString &Schema, db::Session *Session, QWidget *Parent)
    : QDialog(Parent)
    , Schema(Schema)
    , Session(Session)
    , AccessTbl(Session)
    , MenuCfgTbl(Session)
    , SrvItemTbl(Session)
{
    setObjectName(QStringLiteral("MenuConfig"));
    setWindowTitle(HostText("Конфигурация меню"));
    // The order matters: CreateWidgets puts the actions into tool bars and menus, so they must
    // exist by then, and ShowPage uses the widgets.
    PrepareQueries();
    CreateActions();
    CreateWidgets();
    ShowPage(0);
    SetFormHelp(this);
    KeepBelowMainForm(this);
}

TMenuConfig::~TMenuConfig() = default;

void TMenuConfig::PrepareQueries()
{
    AccessTbl.setName(QStringLiteral("AccessTbl"));
    AccessTbl.setSql(QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM &shema.V_ACCESS"), QStringLiteral("&ORDER &FIELD")});
    // The two macros complete the statement as ORDER BY NAME, so the configurations are listed by
    // name.
    AccessTbl.setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    AccessTbl.setMacro(QStringLiteral("FIELD"), QStringLiteral("NAME"));
    MenuCfgTbl.setName(QStringLiteral("MenuCfgTbl"));
    // The query returns one configuration at a time, bound through ACCESSID. ExpandGroup adds
    // siblings in the order the rows arrive, so the tree's order rests on this ORDER BY.
    MenuCfgTbl.setSql(QStringList{QStringLiteral("SELECT * FROM &shema.V_MENUCFG"), QStringLiteral("WHERE ACCESSID=:ACCESSID"),
                                  QStringLiteral("ORDER BY SORT_ORDER")});
    SrvItemTbl.setName(QStringLiteral("SrvItemTbl"));
    SrvItemTbl.setSql(QStringList{QStringLiteral("SELECT SI.*,"), QStringLiteral("0 AS F_SEL"),
                                  QStringLiteral("FROM   &shema.V_SRVITEMS SI"), QStringLiteral("ORDER BY SI.SRVNAME,"),
                                  QStringLiteral("SI.DLLNAME")});
}

void TMenuConfig::CreateActions()
{
    // Builds one action and stores it in the given member. The object name is kept apart from the
    // translated caption, so it stays the same in every language.
    auto make = [this](QAction *&action, const char *name, const char *caption, const QKeySequence &key,
                       void (TMenuConfig::*run)()) {
        action = new QAction(HostText(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        addAction(action);
        // The member pointer is captured by value, so the connection does not depend on this local
        // helper. RunShowingErrors keeps exceptions thrown by a command from leaving the slot.
        connect(action, &QAction::triggered, this, [this, run] { RunShowingErrors([this, run] { (this->*run)(); }); });
    };
    make(acInsMenu, "acInsMenu", "Добавить меню", QKeySequence(Qt::CTRL | Qt::Key_Insert), &TMenuConfig::AddGroup);
    make(acRenameMenu, "acRenameMenu", "Переименовать меню", QKeySequence(Qt::CTRL | Qt::Key_F2), &TMenuConfig::RenameGroup);
    make(acDelMenu, "acDelMenu", "Удалить меню", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TMenuConfig::DeleteGroup);
    make(acAddService, "acAddService", "Добавить пункт меню", QKeySequence(Qt::Key_Insert), &TMenuConfig::AddItems);
    make(acDelService, "acDelService", "Удалить пункт меню", QKeySequence(Qt::Key_Delete), &TMenuConfig::DeleteItem);
    make(acChgRights, "acChgRights", "Изменить права доступа", QKeySequence(Qt::Key_F2), &TMenuConfig::ChangeRights);
    make(acRefreshMenu, "acRefreshMenu", "Обновить", QKeySequence(), &TMenuConfig::RebuildTree);
    make(acInsAccess, "acInsAccess", "Добавить", QKeySequence(), &TMenuConfig::AddConfiguration);
    make(acUpdAccess, "acUpdAccess", "Изменить", QKeySequence(), &TMenuConfig::RenameConfiguration);
    make(acDelAccess, "acDelAccess", "Удалить", QKeySequence(), &TMenuConfig::DeleteConfiguration);
    make(acRefreshAccess, "acRefreshAccess", "Обновить", QKeySequence(), &TMenuConfig::RefreshAccess);
    make(acCreateLike, "acCreateLike", "Создать как", QKeySequence(), &TMenuConfig::CopyConfiguration);
}

QWidget *TMenuConfig::CreateMenuPage()
{
    // The page is made without a parent; addTab in CreateWidgets gives it to the tab widget.
    auto *page = new QWidget;
    dbgAccess = new QListWidget(page);
    dbgAccess->setObjectName(QStringLiteral("dbgAccess"));
    tbAccess = new QToolBar(page);
    tbAccess->setObjectName(QStringLiteral("tbAccess"));
    for (auto [action, image] : {std::pair{acInsAccess, TNavigatorImage::Insert}, std::pair{acUpdAccess, TNavigatorImage::Edit},
                                 std::pair{acDelAccess, TNavigatorImage::Delete}, std::pair{acRefreshAccess, TNavigatorImage::Refresh}})
        SetNavigatorImage(action, image);
    tbAccess->addActions({acInsAccess, acUpdAccess, acDelAccess, acRefreshAccess});
    tbAccess->addSeparator();
    tbAccess->addAction(acCreateLike);
    // The tree takes the editor as its constructor argument because it calls back into it. The
    // layout below then moves it under the page, so its parent widget is no longer the editor.
    tvMenu = new TMenuTree(this);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    tvMenu->setHeaderHidden(true);
    tvMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvMenu->setDragDropMode(QAbstractItemView::DragDrop);
    tvMenu->setDragEnabled(true);
    tvMenu->setAcceptDrops(true);
    tvMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    tlbrMenu = new QToolBar(page);
    tlbrMenu->addActions({acInsMenu, acDelMenu, acRenameMenu, acAddService, acDelService});
    tlbrAccess = new QToolBar(page);
    tlbrAccess->addAction(acChgRights);
    // Hidden until a node is chosen, yet the window opens wide enough for both bars whole:
    // a command in a bar's overflow is one the operator does not find.
    for (QToolBar *bar : {tlbrMenu, tlbrAccess}) {
        // The minimum width comes from the size hint once the actions are in the bar, so a new
        // action must be added above this loop to be counted.
        bar->setMinimumWidth(bar->sizeHint().width());
        QSizePolicy policy = bar->sizePolicy();
        // The space is kept while the bar is hidden, so the tree does not jump when NodeSelected
        // shows the bars.
        policy.setRetainSizeWhenHidden(true);
        bar->setSizePolicy(policy);
        bar->setVisible(false);
    }
    lvRightList = new QListWidget(page);
    lvRightList->setObjectName(QStringLiteral("lvRightList"));
    laDllName = new QLabel(page);
    laDllName->setObjectName(QStringLiteral("laDllName"));

    auto *left = new QVBoxLayout;
    left->addWidget(tbAccess);
    left->addWidget(dbgAccess);
    auto *tools = new QHBoxLayout;
    tools->addWidget(tlbrMenu);
    tools->addWidget(tlbrAccess);
    tools->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(tools);
    right->addWidget(tvMenu, 3);
    right->addWidget(laDllName);
    right->addWidget(lvRightList, 1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);
    return page;
}

void TMenuConfig::CreateWidgets()
{
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->addTab(CreateMenuPage(), HostText("Конфигурация меню"));
    Services = new TSrvItemsPage(this);
    pcMain->addTab(Services, HostText("Список сервисов"));
    pmMainMenu = new QMenu(this);
    // The three menus do more than pop up: NodeSelected enables exactly the tool-bar actions found
    // in the menu of the node's kind. Adding an action to a menu here therefore also enables its
    // button for that kind.
    pmMainMenu->addAction(acInsMenu);
    pmMenu = new QMenu(this);
    pmMenu->addActions({acInsMenu, acAddService});
    pmMenu->addSeparator();
    pmMenu->addAction(acRenameMenu);
    pmMenu->addSeparator();
    pmMenu->addAction(acDelMenu);
    pmServices = new QMenu(this);
    pmServices->addActions({acDelService, acChgRights});
    auto *btnClose = new QPushButton(HostText("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    SetHostGlyph(btnClose, hgClose);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcMain);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // The tree's keys act where the tree has the focus (Del in the configurations
    // deletes a configuration); on the services page Del deletes a service.
    for (QAction *a : {acInsMenu, acRenameMenu, acDelMenu, acAddService, acDelService, acChgRights}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // CreateActions added every action to the dialog. Left there, Delete would work from
        // anywhere in the window, so these six are moved to the tree.
        removeAction(a);
        tvMenu->addAction(a);
    }
    // This action now belongs to two widgets, and DeleteItem tells them apart by the current page.
    Services->addAction(acDelService);
    dbgAccess->installEventFilter(this);
    WheelMovesCurrentRow(dbgAccess);
    WheelMovesCurrentRow(Services->dbgServices);

    // The signals are connected after the tabs are added, so filling the tab widget does not call
    // ShowPage early. The constructor calls it once itself.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int page) { ShowPage(page); });
    connect(dbgAccess, &QListWidget::currentRowChanged, this, [this](int row) {
        // Filling the list changes its current row several times. The flag stops each of those
        // changes from moving the AccessTbl cursor and rebuilding the tree.
        if (!m_fillingAccess)
            SelectConfiguration(row);
    });
    connect(dbgAccess, &QListWidget::itemDoubleClicked, acUpdAccess, &QAction::trigger);
    connect(tvMenu, &QTreeWidget::currentItemChanged, this, [this] { NodeSelected(); });
    connect(tvMenu, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        if (KindOf(node) == nkService)
            acChgRights->trigger();
    });
    connect(lvRightList, &QListWidget::itemDoubleClicked, acChgRights, &QAction::trigger);
    connect(tvMenu, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A click on empty space opens no menu.
        if (QTreeWidgetItem *node = tvMenu->itemAt(at))
            PopupOf(KindOf(node))->popup(tvMenu->viewport()->mapToGlobal(at));
    });
}

bool TMenuConfig::eventFilter(QObject *Watched, QEvent *Event)
{
    // acDelAccess has no shortcut of its own, so the key is caught here while the list has the
    // focus. Returning true ends the event, and the list does not handle the key again.
    if (Watched == dbgAccess && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        acDelAccess->trigger();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TMenuConfig::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Opens the data for a dialog that is shown without an earlier call of Open. Later shows leave
    // the loaded data as it is.
    if (!m_opened)
        Open();
}

void TMenuConfig::Open()
{
    // The flag is set before any query runs, so an Open that throws is not repeated by showEvent.
    m_opened = true;
    AccessTbl.open();
    // The access list comes first because it settles the current configuration, which RebuildTree
    // needs for its ACCESSID. The services are loaded before the tree too, since entry names are
    // looked up among them.
    FillAccessList();
    SrvItemTbl.open();
    SrvItemTbl.fetchAll();
    Services->Fill();
    RebuildTree();
    ShowPage(pcMain->currentIndex());
}

void TMenuConfig::FillAccessList()
{
    m_fillingAccess = true;
    dbgAccess->clear();
    // The position is saved first, because the loop below walks the cursor to the end.
    const int current = AccessTbl.recNo();
    AccessTbl.fetchAll();
    for (AccessTbl.first(); !AccessTbl.isEof(); AccessTbl.next())
        dbgAccess->addItem(AccessTbl.value(QStringLiteral("NAME")).toString());
    if (current > 0)
        AccessTbl.setRecNo(current);
    else
        AccessTbl.first();
    // Record numbers start at 1 and list rows at 0, so record 3 is row 2. An empty table gives row
    // -1, meaning no current row.
    dbgAccess->setCurrentRow(AccessTbl.isEmpty() ? -1 : AccessTbl.recNo() - 1);
    acCreateLike->setEnabled(!AccessTbl.isEmpty());
    m_fillingAccess = false;
}

void TMenuConfig::SelectConfiguration(int Row)
{
    // Row is -1 when the list has no current row, and then the cursor and the tree stay as they
    // are.
    if (Row < 0 || Row >= AccessTbl.recordCount())
        return;
    AccessTbl.setRecNo(Row + 1);
    // The rows differ when the call does not come from the list itself. The flag keeps the list's
    // signal from entering this method a second time.
    if (dbgAccess->currentRow() != Row) {
        m_fillingAccess = true;
        dbgAccess->setCurrentRow(Row);
        m_fillingAccess = false;
    }
    RebuildTree();
}

qint64 TMenuConfig::CurrentAccessId() const
{
    // Gives 0 when there is no configuration, and RebuildTree then queries with ACCESSID 0.
    return AccessTbl.isActive() && !AccessTbl.isEmpty() ? AccessTbl.value(QStringLiteral("ACCESSID")).toLongLong() : 0;
}

TMenuConfig::TNodeKind TMenuConfig::KindOf(const QTreeWidgetItem *Node)
{
    // A null node counts as the root, so it gets the root's menu, which only adds a group.
    return Node ? TNodeKind(Node->data(0, KindRole).toInt()) : nkRoot;
}

TMnuItem *TMenuConfig::ItemOf(const QTreeWidgetItem *Node)
{
    // The root has no ItemRole data and so yields null. Callers use this to tell the root from
    // groups and entries.
    return Node ? static_cast<TMnuItem *>(Node->data(0, ItemRole).value<void *>()) : nullptr;
}

void TMenuConfig::RebuildTree()
{
    // Every QTreeWidgetItem pointer taken earlier is invalid after this, so commands must finish
    // with their nodes before calling RebuildTree.
    tvMenu->clear();
    laDllName->clear();
    auto *root = new QTreeWidgetItem(tvMenu, {HostText("Конфигурация меню")});
    root->setData(0, KindRole, nkRoot);
    // The data set is closed and opened again so that the query runs with the new ACCESSID.
    MenuCfgTbl.close();
    MenuCfgTbl.setParamValue(QStringLiteral("ACCESSID"), CurrentAccessId());
    MenuCfgTbl.open();
    MenuCfgTbl.fetchAll();
    if (!SrvItemTbl.isActive())
        SrvItemTbl.open();
    // Rows whose OWNER is 0 form the top level under the root.
    ExpandGroup(root, 0);
    tvMenu->expandAll();
    tvMenu->setCurrentItem(root);
    NodeSelected();
}

// The rows of one owner in SORT_ORDER; groups are filled after all their siblings,
// the last found first.
void TMenuConfig::ExpandGroup(QTreeWidgetItem *Node, int Owner)
{
    // All calls share the one MenuCfgTbl cursor. Recursing inside the loop would move it and lose
    // the place, so groups are collected first and filled afterwards. With groups 10 and 11 at the
    // top level, both nodes are added in order, then 11 is filled, then 10.
    std::vector<std::pair<int, QTreeWidgetItem *>> groups;
    for (MenuCfgTbl.first(); !MenuCfgTbl.isEof(); MenuCfgTbl.next()) {
        if (MenuCfgTbl.value(QStringLiteral("OWNER")).toInt() != Owner)
            continue;
        if (MenuCfgTbl.value(QStringLiteral("ISGROUP")).toInt() != 0) {
            groups.emplace_back(MenuCfgTbl.value(QStringLiteral("ID_CFG")).toInt(), AddGroupNode(Node));
        } else {
            AddServiceNode(Node, MenuCfgTbl.value(QStringLiteral("ITEMID")).toInt());
        }
    }
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        ExpandGroup(it->second, it->first);
}

QTreeWidgetItem *TMenuConfig::AddGroupNode(QTreeWidgetItem *Parent)
{
    // Reads the row at the MenuCfgTbl cursor, so it may only be called while ExpandGroup stands on
    // that row. The -1 passed as the item number marks a group, where an entry passes its ITEMID.
    auto item = std::make_unique<TMnuItem>(MenuCfgTbl.value(QStringLiteral("ID_CFG")).toInt(), lvRightList, -1,
                                           MenuCfgTbl.value(QStringLiteral("OWNER")).toInt(), Session);
    item->SetCaption(MenuCfgTbl.value(QStringLiteral("MENUNAME")).toString());
    item->SetSortOrder(MenuCfgTbl.value(QStringLiteral("SORT_ORDER")).toInt());
    auto *node = new QTreeWidgetItem(Parent, {TranslateHostText(item->Caption())});
    node->setData(0, KindRole, nkGroup);
    // The node holds a bare pointer while Nodes owns the item. Deleting a node therefore does not
    // delete its item.
    node->setData(0, ItemRole, QVariant::fromValue(static_cast<void *>(item.get())));
    Nodes.push_back(std::move(item));
    return node;
}

QTreeWidgetItem *TMenuConfig::AddServiceNode(QTreeWidgetItem *Parent, int ItemId)
{
    QString name = HostText("Не определено");
    QString dll;
    // An ITEMID of 0 or less keeps the "not defined" name and an empty module name. A positive
    // number missing from the services throws, which stops the rebuild at this row.
    if (ItemId > 0) {
        // A lookup, not a locate: the services page's current row is the operator's choice
        // and stays where it is while the tree is rebuilt under a command of that page.
        const QVariantList found = SrvItemTbl.lookup(QStringLiteral("ITEMID"), ItemId, QStringLiteral("SRVNAME;DLLNAME")).toList();
        if (found.isEmpty())
            throw std::runtime_error(QStringLiteral("ItemID = %1 is not found").arg(ItemId).toStdString());
        name = TranslateHostText(found.at(0).toString());
        dll = found.at(1).toString();
    }
    auto item = std::make_unique<TMnuItem>(MenuCfgTbl.value(QStringLiteral("ID_CFG")).toInt(), lvRightList, ItemId,
                                           MenuCfgTbl.value(QStringLiteral("OWNER")).toInt(), Session);
    item->DLLName = dll;
    item->SetCaption(name);
    item->SetMode(MenuCfgTbl.value(QStringLiteral("ITEMMODE")).toString());
    item->SetSortOrder(MenuCfgTbl.value(QStringLiteral("SORT_ORDER")).toInt());
    auto *node = new QTreeWidgetItem(Parent, {name});
    node->setData(0, KindRole, nkService);
    node->setData(0, ItemRole, QVariant::fromValue(static_cast<void *>(item.get())));
    Nodes.push_back(std::move(item));
    return node;
}

QMenu *TMenuConfig::PopupOf(TNodeKind Kind) const
{
    switch (Kind) {
    case nkGroup:
        return pmMenu;
    case nkService:
        return pmServices;
    case nkRoot:
        break;
    }
    return pmMainMenu;
}

void TMenuConfig::ShowRights(TMnuItem *Item)
{
    // Clearing comes first, so passing null leaves the list empty instead of showing the previous
    // entry's rights.
    lvRightList->clear();
    if (!Item)
        return;
    Item->PrepareRightTo(lvRightList, TMnuItem::TRightsView::Images);
}

// The tool-bar actions follow the node's kind: exactly those of its pop-up menu are
// enabled. The tree is on the first page only, so there it alone decides.
void TMenuConfig::NodeSelected()
{
    QTreeWidgetItem *node = tvMenu->currentItem();
    TMnuItem *item = ItemOf(node);
    const bool service = KindOf(node) == nkService && item;
    laDllName->setText(service ? item->DLLName : QString());
    ShowRights(service ? item : nullptr);
    // On the services page ShowPage has set the actions, and a rebuild there must not change them:
    // acDelService would go off as soon as the root became current.
    if (pcMain->currentIndex() != 0)
        return;
    // For a service this enables deleting the entry and changing its rights; for a group, adding a
    // group or entries, renaming and deleting; for the root, adding a group only.
    const QList<QAction *> chosen = PopupOf(KindOf(node))->actions();
    for (QToolBar *bar : {tlbrMenu, tlbrAccess}) {
        bar->setVisible(node != nullptr);
        for (QAction *a : bar->actions())
            a->setEnabled(chosen.contains(a));
    }
}

void TMenuConfig::ShowPage(int Page)
{
    const bool services = Page == 1;
    Services->SetActive(services);
    // Switches the whole set by page first. On the menu page NodeSelected then narrows it to the
    // current node's kind, so it has to run last.
    for (QAction *a : {acInsMenu, acDelMenu, acAddService, acRenameMenu, acChgRights})
        a->setEnabled(!services);
    // On the services page Del deletes the current registered service.
    acDelService->setEnabled(services);
    if (!services && tvMenu)
        NodeSelected();
}

QVariant TMenuConfig::Pack(const QString &Routine, const QVariantList &Arguments, const QString &Out)
{
    // Returns the value of the output named by Out. No caller leaves the commit to this method:
    // each one commits for itself after the call.
    return CallMenuPack(Session, Routine, Arguments, Out);
}

bool TMenuConfig::Confirm(const QString &Pattern, const QString &Name)
{
    // Pattern is the untranslated text and holds one %s. It is translated first and the name put
    // in afterwards, so the name does not take part in the search for a translation.
    return MsgBox(FormatS(HostText(Pattern.toUtf8().constData()), Name), HostText("Подтверждение"),
                  win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        == int(win::DialogAnswer::Yes);
}

void TMenuConfig::AddGroup()
{
    QString name;
    QTreeWidgetItem *node = tvMenu->currentItem();
    if (!InputQueryEx(FormatS(HostText("Операция \"%s\""), HostText("Добавить меню")), HostText("Название"), HostText("Применить"),
                      HostText("Отменить"), name, 50)
        || !node)
        return;
    const TMnuItem *parent = ItemOf(node);
    // The root has no item, so the new group gets owner 0 and lands on the top level. On a group
    // with ID_CFG 12 it gets owner 12 and becomes its child.
    Pack(QStringLiteral("INS_MENUGRP"), {0, name, parent ? parent->ID_CFG : 0, CurrentAccessId()}, QStringLiteral("PID"));
    Session->commit();
    Changed = true;
    RebuildTree();
}

void TMenuConfig::RenameGroup()
{
    QTreeWidgetItem *node = tvMenu->currentItem();
    TMnuItem *item = ItemOf(node);
    // The root has no item behind it and cannot be renamed.
    if (!item)
        return;
    QString name = node->text(0);
    if (!InputQueryEx(FormatS(HostText("Операция \"%s\""), HostText("Переименовать меню")), HostText("Название"), HostText("Применить"),
                      HostText("Отменить"), name, 50))
        return;
    Pack(QStringLiteral("UPD_MENU"), {item->ID_CFG, name});
    Session->commit();
    node->setText(0, name);
    Changed = true;
    RebuildTree();
}

void TMenuConfig::DeleteGroup()
{
    QTreeWidgetItem *node = tvMenu->currentItem();
    if (!node)
        fail("TMenuConfig.acDelMenuExecute: node = nil");
    const TNodeKind kind = KindOf(node);
    if (kind != nkGroup && kind != nkService)
        fail("TMenuConfig.acDelMenuExecute: ImageIndex is not correct");
    // The question is asked before any row is touched, because DeleteBranch commits row by row and
    // cannot be undone as a whole.
    if (!Confirm(kind == nkGroup ? QStringLiteral("Удалить меню \"%s\"?") : QStringLiteral("Удалить сервис \"%s\"?"), node->text(0)))
        return;
    DeleteBranch(node);
    RebuildTree();
    Changed = true;
}

// Children first, each row deleted and committed on its own.
void TMenuConfig::DeleteBranch(QTreeWidgetItem *Node)
{
    // Takes the first child each time, since deleting a node shifts the rest up. For group A
    // holding entry x and group B with entry y, the order is x, y, B, A, so no row is deleted
    // before its children.
    while (QTreeWidgetItem *child = Node->child(0)) {
        if (child->childCount() > 0)
            DeleteBranch(child);
        else
            DeleteOne(child);
    }
    DeleteOne(Node);
}

void TMenuConfig::DeleteOne(QTreeWidgetItem *Node)
{
    if (const TMnuItem *item = ItemOf(Node)) {
        Pack(QStringLiteral("DEL_MENUITEM"), {item->ID_CFG});
        // Set for each row, so a branch whose deletion fails halfway still reports the change to
        // the caller of ShowMenuConfig.
        Changed = true;
        Session->commit();
    }
    // A node without a row still leaves the tree, or its parent's loop would not end.
    delete Node;
}

void TMenuConfig::DeleteItem()
{
    if (pcMain->currentIndex() == 1) {
        Services->DeleteService();
        return;
    }
    QTreeWidgetItem *node = tvMenu->currentItem();
    if (!node)
        fail("TMenuConfig.acDelServiceExecute: node = nil");
    if (KindOf(node) != nkService)
        fail("TMenuConfig.acDelServiceExecute: ImageIndex is not correct");
    if (!Confirm(QStringLiteral("Удалить пункт меню \"%s\"?"), node->text(0)))
        return;
    // This also deletes the node itself, so the pointer must not be used below and the tree needs
    // no rebuild to lose the entry.
    DeleteBranch(node);
    // InMenu searches these rows, so they are read again to let AddItems offer the removed service
    // once more.
    MenuCfgTbl.refresh();
    Session->commit();
    Changed = true;
}

bool TMenuConfig::InMenu(int ItemId)
{
    // Looks only in the configuration now loaded. It moves the MenuCfgTbl cursor, so it must not
    // be called while ExpandGroup is walking the rows.
    return MenuCfgTbl.locate(QStringLiteral("ITEMID"), ItemId);
}

void TMenuConfig::AddItems()
{
    QTreeWidgetItem *group = tvMenu->currentItem();
    const TMnuItem *owner = ItemOf(group);
    if (!owner || KindOf(group) != nkGroup)
        return;
    std::vector<TSrvItem> items;
    QStringList modes;
    // The filter offers only services that are not yet in this menu. Items and modes come back in
    // the same order, so index i below pairs a service with its rights.
    if (!ChooseServices(items, modes, [this](int itemId) { return !InMenu(itemId); }, &SrvItemTbl, Session))
        return;
    for (size_t i = 0; i < items.size(); ++i) {
        const TSrvItem &s = items[i];
        if (InMenu(s.ITEMID)) {
            MsgBox(FormatS(HostText("Объект <%s> уже существует"), FormatS(HostText("Сервис \"%s\""), s.SrvName)), HostText("Извещение"),
                   win::MessageBoxFlag::IconWarning);
            // A service that is already present is reported and skipped, and the remaining ones
            // are still added.
            continue;
        }
        Pack(QStringLiteral("INS_MENUITEM"), {0, owner->ID_CFG, CurrentAccessId(), s.ITEMID, modes.value(int(i))});
        // Each entry is committed on its own, so those already added stay if a later one fails.
        Session->commit();
        Changed = true;
    }
    RebuildTree();
}

void TMenuConfig::ChangeRights()
{
    TMnuItem *item = ItemOf(tvMenu->currentItem());
    // The root has no item, and an item with an empty mode has no rights to edit.
    if (!item || item->GetMode().isEmpty())
        return;
    if (!EditRights(item))
        return;
    item->AccessList.UpdateData(Session);
    Session->commit();
    // The item already in memory is shown again. Rights do not alter the tree's shape, so it is
    // not rebuilt and the current node stays chosen.
    ShowRights(item);
    Changed = true;
}

bool TMenuConfig::CanMove(QTreeWidgetItem *Start, QTreeWidgetItem *Target)
{
    // This runs on every drag move, straight from a Qt event handler, so errors become a message
    // and a refusal instead of leaving the method.
    try {
        if (!Target || Target == Start)
            return false;
        if (!Start)
            fail("TMenuConfig.CanMoveNode: StartNode is not defined");
        const TMnuItem *start = ItemOf(Start);
        if (!start)
            fail("TMenuConfig.CanMoveNode: StartMnu is not defined");
        // Walks up from the target to refuse a drop inside the dragged branch. Moving group A onto
        // an entry of its own subgroup would make A its own ancestor and cut the branch off from
        // the root.
        for (QTreeWidgetItem *up = Target->parent(); up; up = up->parent())
            if (up == Start)
                return false;
        if (Target->parent() && !ItemOf(Target))
            fail("TMenuConfig.CanMoveNode: FinishMnu is not defined");
        // Only the root has no parent. It accepts groups, which are created with item number -1,
        // while an entry for service 7 has to stay inside a group.
        return Target->parent() || start->ItemID < 1;
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), HostText("Ошибка"),
               win::MessageBoxFlag::IconError | win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal);
        return false;
    }
}

// Onto a group or entry: beside it (into a top-level group whose sort order is not 0);
// onto the root: to the top level.
void TMenuConfig::EndDrag(QTreeWidgetItem *Target)
{
    if (!DragStart)
        fail("TMenuConfig.tvMenuEndDrag: StartNode is not defined");
    // Checked again, because the drop may land on another node than the last drag move did.
    if (!CanMove(DragStart, Target))
        return;
    const TMnuItem *start = ItemOf(DragStart);
    if (!start)
        fail("TMenuConfig.tvMenuEndDrag: StartMnu is not defined");
    const TMnuItem *target = ItemOf(Target);
    int owner = 0;
    int sort = 0;
    if (Target->parent() && target && target->ItemID != 0) {
        // Dropped on a top-level group with ID_CFG 12 and sort order 3, the node gets owner 12 and
        // sort 3. Dropped on an entry whose owner is 12 and sort order 2, it gets owner 12 and
        // sort 2.
        owner = target->Owner == 0 && target->SortOrder != 0 ? target->ID_CFG : target->Owner;
        sort = target->SortOrder;
    } else if (Target->parent()) {
        if (!target)
            fail("TMenuConfig.tvMenuEndDrag: FinishMnu is not defined");
        owner = target->ID_CFG;
        sort = target->SortOrder;
    }
    Pack(QStringLiteral("MOVE_ITEM"), {start->ID_CFG, owner, sort});
    Session->commit();
    RebuildTree();
    Changed = true;
}

void TMenuConfig::ReopenAccess(const QVariant &AccessId, bool GoLast)
{
    // The position must be read before the data set is closed.
    const int recNo = AccessTbl.recNo();
    AccessTbl.close();
    AccessTbl.open();
    AccessTbl.fetchAll();
    if (GoLast)
        AccessTbl.last();
    else if (recNo > 0)
        AccessTbl.setRecNo(qMin(recNo, AccessTbl.recordCount()));
    // A given id is applied after the position, so it wins over both the old place and GoLast.
    if (AccessId.isValid())
        AccessTbl.locate(QStringLiteral("ACCESSID"), AccessId);
    FillAccessList();
    // FillAccessList mutes the list's signal while it sets the row, so the tree has to be rebuilt
    // explicitly.
    RebuildTree();
}

void TMenuConfig::RefreshAccess()
{
    // The id is taken before ReopenAccess closes the table. The same configuration is then found
    // again even if its place in the name order has changed.
    ReopenAccess(AccessTbl.isEmpty() ? QVariant() : QVariant(CurrentAccessId()), false);
}

void TMenuConfig::AddConfiguration()
{
    QString name;
    if (!InputQueryEx(HostText("Добавить допуск"), HostText("Название"), HostText("Применить"), HostText("Отменить"), name, 100))
        return;
    // The returned PID is the new configuration's ACCESSID, which ReopenAccess uses to make it
    // current.
    const QVariant id = Pack(QStringLiteral("INS_ACCESS"), {0, name}, QStringLiteral("PID"));
    Session->commit();
    ReopenAccess(id, true);
}

void TMenuConfig::RenameConfiguration()
{
    if (AccessTbl.isEmpty())
        return;
    QString name = AccessTbl.value(QStringLiteral("NAME")).toString();
    if (InputQueryEx(HostText("Редактировать допуск"), HostText("Название"), HostText("Применить"), HostText("Отменить"), name, 100)) {
        Pack(QStringLiteral("UPD_ACCESS"), {CurrentAccessId(), name});
        Session->commit();
    }
    // Runs after a cancelled prompt as well, so the list is reloaded either way.
    RefreshAccess();
}

void TMenuConfig::DeleteConfiguration()
{
    if (AccessTbl.isEmpty())
        return;
    if (!Confirm(QStringLiteral("Удалить запись \"%s\"?"), AccessTbl.value(QStringLiteral("NAME")).toString()))
        return;
    // Any failure gives the operator the same message, that users are still attached; the actual
    // reason goes only to the log. The return leaves the list and the tree as they were.
    try {
        Pack(QStringLiteral("DEL_ACCESS_RECURCIVE"), {CurrentAccessId()});
        Session->commit();
    } catch (const std::exception &e) {
        qWarning("TMenuConfig.DeleteConfiguration: %s", e.what());
        MsgBox(HostText("Нельзя удалить, пока закреплены пользователи"), HostText("Ошибка удаления"), win::MessageBoxFlag::IconWarning);
        return;
    }
    // Without an id the old position is kept, so the configuration that followed the deleted one
    // becomes current.
    ReopenAccess(QVariant(), false);
}

void TMenuConfig::CopyConfiguration()
{
    if (AccessTbl.isEmpty())
        return;
    const QString caption = HostText("Допуск") + QStringLiteral(" (")
        + FormatS(HostText("Создать как \"%s\""), AccessTbl.value(QStringLiteral("NAME")).toString()) + u')';
    QString name;
    if (!InputQueryEx(caption, HostText("Название"), HostText("Применить"), HostText("Отменить"), name, 100))
        return;
    // The prompt can be accepted with nothing typed, so an empty name is refused here, before the
    // database is called.
    if (name.isEmpty()) {
        MsgBox(FormatS(HostText("Отсутствуют данные в поле \"%s\""), HostText("Название")), caption, win::MessageBoxFlag::IconInformation);
        return;
    }
    const QVariant id = Pack(QStringLiteral("DUBLICATE_ACCESS"), {CurrentAccessId(), name}, QStringLiteral("PID"));
    Session->commit();
    ReopenAccess(id, true);
}

bool ShowMenuConfig(const QString &Schema, db::Session *Session)
{
    TMenuConfig editor(Schema, Session);
    // Opened before exec, so a failing query throws to the caller before any window appears.
    // showEvent then finds the data loaded and does not read it again.
    editor.Open();
    win::Dialogs::instance().exec(&editor);
    return editor.Changed;
}
