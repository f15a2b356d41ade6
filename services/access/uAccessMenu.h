#pragma once

// The menu configuration of an access type as the access window shows it: one node per
// configuration row, groups holding their own rows in their sort order under a root.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// One node of the tree: a group, or a service entry with its library and access mode.
class TMnuItem
{
public:
    bool IsGroup = false;
    int ID_CFG = 0;
    int Owner = 0;
    int SortOrder = 0;
    int ItemID = 0;
    QString DLLName;
    QString SrvName;
    QString ItemMode;
};

// One row of the configuration, as V_MENUCFG gives it.
struct TMenuCfgRow
{
    int ID_CFG = 0;
    int IsGroup = 0;
    QString MenuName;
    int Owner = 0;
    int ItemID = 0;
    int SortOrder = 0;
    QString ItemMode;
};

// A registered service item, as V_SRVITEMS gives it.
struct TSrvItemRow
{
    QString DLLName;
    QString SrvName;
};

// Node images: the root, a group and a service entry.
enum TMenuImage { miRoot = 0, miGroup = 1, miService = 2 };

// The node's item, or nullptr for the root.
TMnuItem *MnuItemOf(const QTreeWidgetItem *Node);

// Fills Tree with the root (caption RootCaption) and the configuration's rows; Owned
// takes the nodes' items. Captions pass through Translate. A service entry whose ITEMID
// is above 0 but not registered stops the building with "Не нашел ItemID=" and the
// number; the nodes made so far stay.
void BuildMenuTree(QTreeWidget *Tree, const QString &RootCaption, const QList<TMenuCfgRow> &Rows,
                   const QHash<int, TSrvItemRow> &SrvItems, const std::function<QString(const QString &)> &Translate,
                   std::vector<std::unique_ptr<TMnuItem>> &Owned);
