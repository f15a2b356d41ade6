#include "uComponentTag.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

int ComponentTag(const QObject *component)
{
    return component ? component->property("Tag").toInt() : 0;
}

void SetComponentTag(QObject *component, int tag)
{
    if (component)
        component->setProperty("Tag", tag);
}

namespace {

const char OwnerProperty[] = "kivComponentOwner";

void collectOwned(const QObject *parent, QList<QObject *> &list)
{
    for (QObject *child : parent->children()) {
        list.append(child);
        if (!IsComponentOwner(child))
            collectOwned(child, list);
    }
}

} // namespace

void SetComponentOwner(QObject *component, bool isOwner)
{
    if (component)
        component->setProperty(OwnerProperty, isOwner);
}

bool IsComponentOwner(const QObject *component)
{
    return component && component->property(OwnerProperty).toBool();
}

QList<QObject *> OwnedComponents(const QObject *owner)
{
    QList<QObject *> list;
    if (owner)
        collectOwned(owner, list);
    return list;
}
