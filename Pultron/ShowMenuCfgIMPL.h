#pragma once

// The menu and access configuration editor: the access configurations on the left,
// the menu tree of the current one on the right (groups and service entries, their
// rights, their order by drag and drop), and on a second page the registered services.
// Every change is committed at once; Changed tells the caller to offer a menu rebuild.

#include "query.h"

#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMnuItem;
class TSrvItemsPage;

class TMenuConfig : public QDialog
{
    Q_OBJECT
public:
    // Node kinds, as the tree's images show them.
    enum TNodeKind { nkRoot = 0, nkGroup = 1, nkService = 2 };

    TMenuConfig(const QString &Schema, db::Session *Session, QWidget *Parent = nullptr);
    ~TMenuConfig() override;

    // Opens the lists and builds the tree; the dialog's showing does it once.
    void Open();
    void RebuildTree();

    void AddGroup();
    void RenameGroup();
    void DeleteGroup();
    void DeleteItem();
    void AddItems();
    void ChangeRights();
    bool CanMove(QTreeWidgetItem *Start, QTreeWidgetItem *Target);
    void EndDrag(QTreeWidgetItem *Target);
    void SetDragStart(QTreeWidgetItem *Node) { DragStart = Node; }

    void AddConfiguration();
    void RenameConfiguration();
    void DeleteConfiguration();
    void CopyConfiguration();
    void RefreshAccess();
    // Makes configuration Row (from 0) the current one and rebuilds the tree.
    void SelectConfiguration(int Row);

    static TNodeKind KindOf(const QTreeWidgetItem *Node);
    static TMnuItem *ItemOf(const QTreeWidgetItem *Node);
    // The page shown: 0 the menu, 1 the registered services.
    void ShowPage(int Page);
    void NodeSelected();

    QString Schema;
    db::Session *Session = nullptr;
    bool Changed = false;
    QTreeWidgetItem *DragStart = nullptr;

    db::Query AccessTbl;
    db::Query MenuCfgTbl;
    db::Query SrvItemTbl;

    QTabWidget *pcMain = nullptr;
    QListWidget *dbgAccess = nullptr;
    QTreeWidget *tvMenu = nullptr;
    QToolBar *tbAccess = nullptr;
    QToolBar *tlbrMenu = nullptr;
    QToolBar *tlbrAccess = nullptr;
    QListWidget *lvRightList = nullptr;
    QLabel *laDllName = nullptr;
    QMenu *pmMainMenu = nullptr;
    QMenu *pmMenu = nullptr;
    QMenu *pmServices = nullptr;
    TSrvItemsPage *Services = nullptr;

    QAction *acInsMenu = nullptr;
    QAction *acRenameMenu = nullptr;
    QAction *acDelMenu = nullptr;
    QAction *acAddService = nullptr;
    QAction *acDelService = nullptr;
    QAction *acChgRights = nullptr;
    QAction *acRefreshMenu = nullptr;
    QAction *acInsAccess = nullptr;
    QAction *acUpdAccess = nullptr;
    QAction *acDelAccess = nullptr;
    QAction *acRefreshAccess = nullptr;
    QAction *acCreateLike = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateActions();
    void CreateWidgets();
    QWidget *CreateMenuPage();
    void PrepareQueries();
    void ExpandGroup(QTreeWidgetItem *Node, int Owner);
    QTreeWidgetItem *AddGroupNode(QTreeWidgetItem *Parent);
    QTreeWidgetItem *AddServiceNode(QTreeWidgetItem *Parent, int ItemId);
    void DeleteBranch(QTreeWidgetItem *Node);
    void DeleteOne(QTreeWidgetItem *Node);
    bool Confirm(const QString &Pattern, const QString &Name);
    void FillAccessList();
    void ReopenAccess(const QVariant &AccessId, bool GoLast);
    void ShowRights(TMnuItem *Item);
    QMenu *PopupOf(TNodeKind Kind) const;
    qint64 CurrentAccessId() const;
    bool InMenu(int ItemId);
    // Runs a routine of MENUPACK; returns the output Out when named.
    QVariant Pack(const QString &Routine, const QVariantList &Arguments, const QString &Out = QString());

    std::vector<std::unique_ptr<TMnuItem>> Nodes;
    bool m_opened = false;
    bool m_fillingAccess = false;
};

// Runs the editor on the host's session; True when it changed the configuration.
bool ShowMenuConfig(const QString &Schema, db::Session *Session);
