#pragma once

// The components of one or more owners grouped by class, with handlers that run for
// every component of a group. A group of a class holds the components of that class
// and of its descendants; a destroyed component leaves every group at once.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TScrollComponentList;

// A handler of a group: a method of an object, told apart by object and method.
struct TOnComponentsScrollEvent
{
    const void *object = nullptr;
    std::string method;
    std::function<void(QObject *component)> call;

    template<typename T>
    static TOnComponentsScrollEvent of(T *receiver, void (T::*member)(QObject *))
    {
        TOnComponentsScrollEvent e;
        e.object = receiver;
        e.method.assign(reinterpret_cast<const char *>(&member), sizeof(member));
        e.call = [receiver, member](QObject *c) { (receiver->*member)(c); };
        return e;
    }
    bool sameAs(const TOnComponentsScrollEvent &other) const
    {
        return object == other.object && method == other.method;
    }
};

class TScrollComponent
{
public:
    // Joins List's groups and takes List's registered components of its class.
    TScrollComponent(TScrollComponentList *List, const QMetaObject *ComponentClass);
    ~TScrollComponent();

    const QMetaObject *ComponentClass() const { return m_class; }
    void AddComponent(QObject *Component);
    void DelComponent(QObject *Component);
    void ForEach(const std::function<void(QObject *)> &Handler) const;
    int GetCount() const { return int(m_components.size()); }
    QObject *GetComponent(int Index) const { return m_components.at(Index); }
    bool Holds(const QObject *Component) const { return m_components.contains(Component); }

private:
    friend class TScrollComponentList;
    void checkClass(const QObject *Component, const char *routine) const;
    void clearComponents();

    TScrollComponentList *m_list;
    const QMetaObject *m_class;
    QList<QObject *> m_components;
    QList<QMetaObject::Connection> m_watchers;
    std::vector<TOnComponentsScrollEvent> m_handlers;
};

class TScrollComponentList
{
public:
    explicit TScrollComponentList(QObject *Owner);
    ~TScrollComponentList();

    void AddOwner(QObject *Owner);
    void RegisterComponent(QObject *Component);
    void FillGroup(TScrollComponent *Group);
    // Registers what the owners gained since and rebuilds every group.
    void UpdateComponents();
    void AddScrollEvent(const QMetaObject *ComponentClass, const TOnComponentsScrollEvent &Handler);
    void RemoveScrollEvent(const QMetaObject *ComponentClass, const TOnComponentsScrollEvent &Handler);
    int IndexOfClass(const QMetaObject *ComponentClass) const;
    int GetCount() const { return int(m_groups.size()); }
    TScrollComponent *Group(int Index) const { return m_groups[size_t(Index)].get(); }
    // The group of exactly ComponentClass, created when there is none.
    TScrollComponent *GroupOf(const QMetaObject *ComponentClass);
    void CallScrollEvents();
    // Takes Group out of the list without freeing it (its destructor does this).
    void RemoveGroup(TScrollComponent *Group);

private:
    friend class TScrollComponent;
    void forget(QObject *component);

    QHash<const QMetaObject *, QList<QObject *>> m_classIndex;
    QList<QObject *> m_registered;
    QList<QPointer<QObject>> m_owners;
    std::vector<std::unique_ptr<TScrollComponent>> m_groups;
    QList<QMetaObject::Connection> m_watchers;
};
