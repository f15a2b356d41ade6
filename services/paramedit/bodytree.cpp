/*
 * Turns the modules and sections that ParamSource returns into tree nodes, and finds or names
 * nodes in the finished tree. build makes the root and the module nodes, and addSections calls
 * itself to fill the levels below them, asking the source once per parent. An id that a test
 * rejects is dropped before its node is made or its sub-sections are read.
 */
#include "bodytree.h"

#include "uTreeItems.h"

#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace {

bool passes(const BodyTree::Test &test, qint32 id)
{
    // Calling an empty std::function throws, so it is tested first.
    return !test || test(id);
}

} // namespace

QTreeWidgetItem *BodyTree::build(QTreeWidget *tree, std::unique_ptr<TTreeItem> application,
                                 const QList<BodyModule> &modules) const
{
    // Clearing comes before the check, so a call without modules leaves an empty tree, and
    // Application is freed on return.
    tree->clear();
    if (modules.isEmpty())
        return nullptr;
    auto *root = new TTreeNode(tree, std::move(application));
    for (const BodyModule &m : modules) {
        if (!passes(moduleShown, m.id))
            continue;
        auto *node = new TTreeNode(root, std::make_unique<TTreeItem>(m.id, m.name, m.desc, tikModule, 0, 0));
        addSections(node, m.id, QVariant());
    }
    root->setExpanded(true);
    return root;
}

void BodyTree::addSections(QTreeWidgetItem *parent, qint32 moduleId, const QVariant &parentSection) const
{
    for (const QVariantMap &s : m_source.sections(moduleId, parentSection, m_versionId)) {
        const qint32 sectionId = s.value(QStringLiteral("PARAMSECTIONID")).toInt();
        if (!passes(sectionShown, sectionId))
            continue;
        auto *node = new TTreeNode(parent, std::make_unique<TTreeItem>(
                                               sectionId, s.value(QStringLiteral("PARAMSECTIONNAME")).toString(),
                                               s.value(QStringLiteral("PARAMSECTIONDESC")).toString(), tikSection, 0, 0));
        // This section is the parent of the next level; the descent ends where no rows come back.
        addSections(node, moduleId, sectionId);
    }
}

std::unique_ptr<TTreeItem> BodyTree::templateApplication(const ParamSource &source, qint32 templateId)
{
    // Without a matching row, value(0) gives an empty map, and the item gets id 0 and a single
    // space as its caption.
    const QVariantMap a = source.rows(QStringLiteral("SELECT APPID, APPNAME, APPVERSION, APPDESC FROM &shema.V_TEMPLATE "
                                                     "WHERE TEMPLATECONFIGID = :T"),
                                      {{QStringLiteral("T"), templateId}})
                              .value(0);
    return std::make_unique<TTreeItem>(a.value(QStringLiteral("APPID")).toInt(),
                                       a.value(QStringLiteral("APPNAME")).toString() + QLatin1Char(' ')
                                           + a.value(QStringLiteral("APPVERSION")).toString(),
                                       a.value(QStringLiteral("APPDESC")).toString(), tikApplication, 0, 0);
}

QList<BodyModule> BodyTree::modulesOf(const QList<QVariantMap> &rows)
{
    QList<BodyModule> modules;
    for (const QVariantMap &m : rows)
        modules << BodyModule{m.value(QStringLiteral("MODULEID")).toInt(), m.value(QStringLiteral("MODULENAME")).toString(),
                              m.value(QStringLiteral("MODULEDESC")).toString()};
    return modules;
}

QTreeWidgetItem *BodyTree::startNode(QTreeWidgetItem *root)
{
    // root may be null, as build returns it for no modules, and is then handed back as it is.
    return root && root->childCount() > 0 ? root->child(0) : root;
}

QString BodyTree::pathOf(const QTreeWidgetItem *node)
{
    QStringList names;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        names.prepend(n->text(0));
    return names.join(QLatin1Char('\\'));
}

QTreeWidgetItem *BodyTree::findNode(const QTreeWidget *tree, qint32 id, quint8 kind)
{
    // A module and a section may have the same number, so Kind must match as well as Id. The
    // iterator takes only a non-const tree, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        if (const TTreeItem *item = TTreeNode::ItemOf(*it); item && item->Id == id && item->Kind == kind)
            return *it;
    return nullptr;
}
