#include "uScrollComponents.h"

#include "uComExceptions.h"
#include "uComponentTag.h"

#include <QtCore/QObject>

namespace {

bool inherits(const QMetaObject *cls, const QMetaObject *base)
{
    for (const QMetaObject *m = cls; m; m = m->superClass())
        if (m == base)
            return true;
    return false;
}

QString quoted(const char *name)
{
    return QStringLiteral("\"") + QString::fromLatin1(name) + QStringLiteral("\"");
}

} // namespace

TScrollComponent::TScrollComponent(TScrollComponentList *List, const QMetaObject *ComponentClass)
    : m_list(List), m_class(ComponentClass)
{
    if (!List)
        throw EAssertionFailed(QStringLiteral("TScrollComponent.Create: AScrollList = nil"));
    if (List->IndexOfClass(ComponentClass) >= 0)
        throw EAssertionFailed(QStringLiteral("TScrollComponent.Create: components of Class ")
                               + quoted(ComponentClass->className()) + QStringLiteral(" Is already added"));
    List->m_groups.emplace_back(this);
    List->FillGroup(this);
}

TScrollComponent::~TScrollComponent()
{
    clearComponents();
}

void TScrollComponent::checkClass(const QObject *Component, const char *routine) const
{
    if (!Component || !inherits(Component->metaObject(), m_class))
        throw EAssertionFailed(QStringLiteral("TScrollComponent.") + QString::fromLatin1(routine) + QStringLiteral(": ")
                               + quoted(Component ? Component->metaObject()->className() : "nil")
                               + QStringLiteral(" class is not inherited ") + quoted(m_class->className())
                               + QStringLiteral(" class"));
}

void TScrollComponent::AddComponent(QObject *Component)
{
    checkClass(Component, "AddComponent");
    if (m_components.contains(Component))
        return;
    m_components.append(Component);
    m_watchers.append(QObject::connect(Component, &QObject::destroyed, [this, Component] {
        const qsizetype i = m_components.indexOf(Component);
        if (i >= 0) {
            m_components.removeAt(i);
            m_watchers.removeAt(i);
        }
    }));
}

void TScrollComponent::DelComponent(QObject *Component)
{
    checkClass(Component, "DelComponent");
    const qsizetype i = m_components.indexOf(Component);
    if (i < 0)
        return;
    QObject::disconnect(m_watchers.at(i));
    m_components.removeAt(i);
    m_watchers.removeAt(i);
}

void TScrollComponent::clearComponents()
{
    for (const QMetaObject::Connection &c : std::as_const(m_watchers))
        QObject::disconnect(c);
    m_watchers.clear();
    m_components.clear();
}

void TScrollComponent::ForEach(const std::function<void(QObject *)> &Handler) const
{
    if (!Handler)
        return;
    const QList<QObject *> components = m_components;
    for (QObject *c : components)
        Handler(c);
}

TScrollComponentList::TScrollComponentList(QObject *Owner)
{
    AddOwner(Owner);
}

TScrollComponentList::~TScrollComponentList()
{
    m_groups.clear();
    for (const QMetaObject::Connection &c : std::as_const(m_watchers))
        QObject::disconnect(c);
}

void TScrollComponentList::AddOwner(QObject *Owner)
{
    if (!Owner || m_owners.contains(Owner))
        return;
    m_owners.append(Owner);
    for (QObject *c : OwnedComponents(Owner))
        RegisterComponent(c);
    for (const auto &group : m_groups)
        FillGroup(group.get());
}

void TScrollComponentList::RegisterComponent(QObject *Component)
{
    QList<QObject *> &line = m_classIndex[Component->metaObject()];
    if (line.contains(Component))
        return;
    line.append(Component);
    m_registered.append(Component);
    m_watchers.append(QObject::connect(Component, &QObject::destroyed, [this, Component] { forget(Component); }));
}

void TScrollComponentList::forget(QObject *component)
{
    for (auto it = m_classIndex.begin(); it != m_classIndex.end(); ++it)
        it->removeAll(component);
    m_registered.removeAll(component);
}

void TScrollComponentList::FillGroup(TScrollComponent *Group)
{
    // In registration order, whatever the class index's order.
    for (QObject *c : std::as_const(m_registered))
        if (inherits(c->metaObject(), Group->ComponentClass()))
            Group->AddComponent(c);
}

void TScrollComponentList::UpdateComponents()
{
    for (const QPointer<QObject> &owner : std::as_const(m_owners))
        if (owner)
            for (QObject *c : OwnedComponents(owner))
                RegisterComponent(c);
    for (const auto &group : m_groups) {
        group->clearComponents();
        FillGroup(group.get());
    }
}

int TScrollComponentList::IndexOfClass(const QMetaObject *ComponentClass) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->ComponentClass() == ComponentClass)
            return int(i);
    return -1;
}

TScrollComponent *TScrollComponentList::GroupOf(const QMetaObject *ComponentClass)
{
    const int i = IndexOfClass(ComponentClass);
    return i >= 0 ? Group(i) : new TScrollComponent(this, ComponentClass);
}

void TScrollComponentList::AddScrollEvent(const QMetaObject *ComponentClass, const TOnComponentsScrollEvent &Handler)
{
    TScrollComponent *group = GroupOf(ComponentClass);
    for (const auto &h : group->m_handlers)
        if (h.sameAs(Handler))
            return;
    group->m_handlers.push_back(Handler);
}

void TScrollComponentList::RemoveScrollEvent(const QMetaObject *ComponentClass,
                                             const TOnComponentsScrollEvent &Handler)
{
    const int i = IndexOfClass(ComponentClass);
    if (i < 0)
        return;
    auto &handlers = Group(i)->m_handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
        if (it->sameAs(Handler)) {
            handlers.erase(it);
            return;
        }
}

void TScrollComponentList::CallScrollEvents()
{
    for (size_t g = 0; g < m_groups.size(); ++g) {
        TScrollComponent *group = m_groups[g].get();
        const std::vector<TOnComponentsScrollEvent> handlers = group->m_handlers;
        group->ForEach([&](QObject *c) {
            for (const auto &h : handlers)
                h.call(c);
        });
    }
}

void TScrollComponentList::RemoveGroup(TScrollComponent *Group)
{
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
        if (it->get() == Group) {
            it->release();
            m_groups.erase(it);
            return;
        }
}
