/*
 * Turns the flat configuration rows into a tree by starting at owner 0 and descending into each
 * group with its ID_CFG as the next owner. A node carries a plain pointer to its TMnuItem, while
 * the item itself belongs to the caller's vector, so that vector must outlive any use of the
 * nodes' items. MnuItemOf reads the pointer back. The vector is only appended to here, so items of
 * earlier builds stay in it.
 */
#include "uAccessMenu.h"

#include "uBaseForm.h"

#include <QtCore/QStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

constexpr int ItemRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole;

struct Builder
{
    const QList<TMenuCfgRow> &rows;
    const QHash<int, TSrvItemRow> &srvItems;
    const std::function<QString(const QString &)> &translate;
    std::vector<std::unique_ptr<TMnuItem>> &owned;

    // The plain pointer is stored before the item moves into owned. It stays valid when the vector
    // grows, because only the unique_ptr moves, not the object.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, std::unique_ptr<TMnuItem> item, const QString &caption, int image)
    {
        auto *node = new QTreeWidgetItem(parent, {caption});
        node->setData(0, ImageRole, image);
        node->setData(0, ItemRole, QVariant::fromValue(static_cast<void *>(item.get())));
        node->setIcon(0, QApplication::style()->standardIcon(image == miGroup ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        owned.push_back(std::move(item));
        return node;
    }

    QString serviceCaption(int itemId)
    {
        if (itemId <= 0)
            return translate(QStringLiteral("Неопределено"));
        const auto it = srvItems.constFind(itemId);
        if (it == srvItems.constEnd())
            throw EMyException(QStringLiteral("Не нашел ItemID=") + QString::number(itemId));
        return translate(it->SrvName);
    }

    // The rows of one owner in their sort order; groups are remembered to be filled later.
    void fillLevel(QTreeWidgetItem *parent, int owner)
    {
        // Groups are filled after the whole level has its nodes, last one first. With groups 5 and
        // 7 on a level, in that order, 7 is filled before 5. The display order is already fixed,
        // but if 7 fails, 5 stays empty.
        QStack<QPair<int, QTreeWidgetItem *>> groups;
        QList<TMenuCfgRow> level;
        // A row appears only if its owner is 0 or a group reached from there; others get no node.
        std::copy_if(rows.cbegin(), rows.cend(), std::back_inserter(level), [owner](const TMenuCfgRow &r) { return r.Owner == owner; });
        // Rows with equal SortOrder keep the order in which they were passed in.
        std::stable_sort(level.begin(), level.end(), [](const TMenuCfgRow &a, const TMenuCfgRow &b) { return a.SortOrder < b.SortOrder; });
        for (const TMenuCfgRow &row : level) {
            auto item = std::make_unique<TMnuItem>();
            item->ID_CFG = row.ID_CFG;
            item->Owner = row.Owner;
            item->SortOrder = row.SortOrder;
            if (row.IsGroup != 0) {
                item->IsGroup = true;
                QTreeWidgetItem *node = addNode(parent, std::move(item), translate(row.MenuName), miGroup);
                groups.push({row.ID_CFG, node});
                continue;
            }
            // Looked up before the node is made, so a row with an unregistered item throws without
            // leaving a node of its own.
            const QString caption = serviceCaption(row.ItemID);
            item->ItemID = row.ItemID;
            item->DLLName = srvItems.value(row.ItemID).DLLName;
            item->SrvName = srvItems.value(row.ItemID).SrvName;
            item->ItemMode = row.ItemMode;
            addNode(parent, std::move(item), caption, miService);
        }
        while (!groups.isEmpty()) {
            const auto [id, node] = groups.pop();
            fillLevel(node, id);
        }
    }
};

} // namespace

// The root has no data under ItemRole, and an empty QVariant read as a pointer gives nullptr, so
// the root and a null node look the same to callers.
TMnuItem *MnuItemOf(const QTreeWidgetItem *Node)
{
    return Node ? static_cast<TMnuItem *>(Node->data(0, ItemRole).value<void *>()) : nullptr;
}

void BuildMenuTree(QTreeWidget *Tree, const QString &RootCaption, const QList<TMenuCfgRow> &Rows,
                   const QHash<int, TSrvItemRow> &SrvItems, const std::function<QString(const QString &)> &Translate,
                   std::vector<std::unique_ptr<TMnuItem>> &Owned)
{
    Tree->clear();
    auto *root = new QTreeWidgetItem(Tree, {RootCaption});
    root->setData(0, ImageRole, int(miRoot));
    Builder builder{Rows, SrvItems, Translate, Owned};
    // The nodes made before a failure stay, expanded as a complete tree would be.
    try {
        builder.fillLevel(root, 0);
    } catch (...) {
        Tree->expandAll();
        throw;
    }
    Tree->expandAll();
}
