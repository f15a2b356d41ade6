#pragma once

// What a node of a parameter editor's tree stands for, and the node that owns it.
// The template body editor, the build viewer and the configuration body editor build
// their trees of TTreeNode items; the node frees its TTreeItem with itself.

#include <QtWidgets/QTreeWidgetItem>

#include <memory>

class QTreeWidget;

enum TTreeItemKind : quint8 {
    tikApplication = 0,
    tikModule = 1,
    tikSection = 2,      // a parameter section, or a section of a build
    tikBuild = 3,
    tikBuildSections = 4, // the sections folder of a build (Id 1)
    tikBuildGroups = 5,   // the file-groups folder of a build (Id 2)
    tikFileGroup = 6
};

class TTreeItem
{
public:
    TTreeItem(qint32 Id, const QString &Name, const QString &Desc, quint8 Kind, quint8 Changed, quint8 Synch)
        : Id(Id), Name(Name), Desc(Desc), Kind(Kind), Synch(Synch), Changed(Changed)
    {
    }

    qint32 Id;
    QString Name;
    QString Desc;
    quint8 Kind;
    // A file group's synchronisation: 0 files loaded one by one, 1 together, 2 fixed.
    quint8 Synch;
    // 1 once a group edit was recorded at or below the node.
    quint8 Changed;
};

// A tree node holding its item. Selected nodes show bold; on a tree set up with
// SetupItemTree they show white on red. With markChanged, a changed node other than
// the tree's first shows on light green.
class TTreeNode : public QTreeWidgetItem
{
public:
    TTreeNode(QTreeWidget *tree, std::unique_ptr<TTreeItem> item);
    TTreeNode(QTreeWidgetItem *parent, std::unique_ptr<TTreeItem> item);
    ~TTreeNode() override;

    TTreeItem *Item() const { return m_item.get(); }
    QVariant data(int column, int role) const override;

    // Marks the node and all its ancestors changed.
    void MarkChanged();

    static TTreeItem *ItemOf(const QTreeWidgetItem *node);

private:
    std::unique_ptr<TTreeItem> m_item;
};

// The colour of changed nodes (hexadecimal 80FF80).
constexpr unsigned ChangedNodeColor = 0x80FF80;

// Selection in bold white on red; with markChanged, changed nodes on light green.
void SetupItemTree(QTreeWidget *tree, bool markChanged);
