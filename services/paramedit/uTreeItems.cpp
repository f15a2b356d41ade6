/*
 * Supplies tree nodes that own a TTreeItem and draw themselves from it. MarkChanged sets a flag on
 * a node and its ancestors, and data turns that flag into a background colour when the tree's
 * property, set by SetupItemTree, asks for it. Selected nodes are drawn in bold, with the
 * highlight colours taken from the palette.
 */
#include "uTreeItems.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QTreeWidget>

namespace {

constexpr const char *MarkChangedProperty = "kivMarkChanged";

bool isFirstNode(const QTreeWidgetItem *node)
{
    const QTreeWidget *tree = node->treeWidget();
    return tree && tree->topLevelItemCount() > 0 && tree->topLevelItem(0) == node;
}

} // namespace

TTreeNode::TTreeNode(QTreeWidget *tree, std::unique_ptr<TTreeItem> item)
    : QTreeWidgetItem(tree), m_item(std::move(item))
{
    // The item must not be null. Its name is copied into the node here, so a later change of Name
    // needs another setText.
    setText(0, m_item->Name);
}

TTreeNode::TTreeNode(QTreeWidgetItem *parent, std::unique_ptr<TTreeItem> item)
    : QTreeWidgetItem(parent), m_item(std::move(item))
{
    setText(0, m_item->Name);
}

TTreeNode::~TTreeNode() = default;

QVariant TTreeNode::data(int column, int role) const
{
    if (role == Qt::FontRole && isSelected()) {
        QFont font = QTreeWidgetItem::data(column, role).value<QFont>();
        font.setBold(true);
        return font;
    }
    // The tree's first top-level node is never coloured, though its flag is set like the others. A
    // node outside a tree has no property to ask and falls through to the default.
    if (role == Qt::BackgroundRole && m_item->Changed == 1 && treeWidget()
        && treeWidget()->property(MarkChangedProperty).toBool() && !isFirstNode(this))
        return QBrush(QColor(QRgb(ChangedNodeColor)));
    return QTreeWidgetItem::data(column, role);
}

void TTreeNode::MarkChanged()
{
    // The walk goes on past nodes already marked, up to the root. The flag lives outside the
    // widget's own data, so each newly marked node has to announce the change to be repainted.
    for (QTreeWidgetItem *node = this; node; node = node->parent())
        if (auto *own = dynamic_cast<TTreeNode *>(node); own && own->m_item->Changed != 1) {
            own->m_item->Changed = 1;
            own->emitDataChanged();
        }
}

TTreeItem *TTreeNode::ItemOf(const QTreeWidgetItem *node)
{
    // A null node or one of another class gives null here, so callers need not check the type
    // first.
    const auto *own = dynamic_cast<const TTreeNode *>(node);
    return own ? own->Item() : nullptr;
}

void SetupItemTree(QTreeWidget *tree, bool markChanged)
{
    QPalette palette = tree->palette();
    // Both groups get the same colours, so the selection looks the same when the tree loses the
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Qt::red);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    tree->setPalette(palette);
    tree->setProperty(MarkChangedProperty, markChanged);
}
