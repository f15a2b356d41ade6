#pragma once

// The Tag of a component: a number the forms set on any object (a control, an action,
// a query) as the property "Tag". The framework reads two meanings of it: a control or
// action whose Tag is NotTranslatedTag keeps its caption out of the automatic
// translation, and a query or stored procedure whose Tag is not 0 is left out of the
// automatic schema assignment.

#include <QtCore/QList>
#include <QtCore/QtGlobal>

class QObject;

constexpr int NotTranslatedTag = 2147483647;

int ComponentTag(const QObject *component);
void SetComponentTag(QObject *component, int tag);

// Ownership as the forms see it: an owner (a form, a frame, a data module) owns every
// object below it in the object tree, except what lies below another owner placed on
// it. In creation order, depth first; the owner itself is not included.
void SetComponentOwner(QObject *component, bool isOwner = true);
bool IsComponentOwner(const QObject *component);
QList<QObject *> OwnedComponents(const QObject *owner);
