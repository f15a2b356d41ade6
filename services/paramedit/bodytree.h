#pragma once

// The tree of a body editor: the application at the root (kind 0), its modules (kind 1)
// and each module's section tree (kind 2). The editor says which modules and sections
// to show through the two tests, so the template and configuration editors, and their
// changed-parameters views, share the walk.

#include "paramsource.h"

#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TTreeItem;

struct BodyModule
{
    qint32 id = 0;
    QString name;
    QString desc;
};

class BodyTree
{
public:
    using Test = std::function<bool(qint32 id)>;

    BodyTree(const ParamSource &source, qint32 versionId)
        : m_source(source), m_versionId(versionId)
    {
    }

    // Whether a module, a section (with everything below it) is shown; unset shows all.
    Test moduleShown;
    Test sectionShown;

    // Clears Tree and, when there are modules, adds the root with Application, every
    // shown module in the given order and under it its shown sections, depth first in
    // section order, and expands the root. Returns the root; nullptr without modules.
    QTreeWidgetItem *build(QTreeWidget *tree, std::unique_ptr<TTreeItem> application,
                           const QList<BodyModule> &modules) const;

    // The root item of a template's application: "AppName AppVersion", kind 0, read
    // from V_TEMPLATE (the configuration editor shows its template's application too).
    static std::unique_ptr<TTreeItem> templateApplication(const ParamSource &source, qint32 templateId);
    // Modules from rows with MODULEID, MODULENAME and MODULEDESC.
    static QList<BodyModule> modulesOf(const QList<QVariantMap> &rows);

    // The first node below the root, the root when it has none.
    static QTreeWidgetItem *startNode(QTreeWidgetItem *root);
    // The captions from the root down to Node, joined by backslashes.
    static QString pathOf(const QTreeWidgetItem *node);
    // The first node of Kind with Id, depth first; nullptr when there is none.
    static QTreeWidgetItem *findNode(const QTreeWidget *tree, qint32 id, quint8 kind);

private:
    void addSections(QTreeWidgetItem *parent, qint32 moduleId, const QVariant &parentSection) const;

    ParamSource m_source;
    qint32 m_versionId;
};
