#pragma once

#include "datatypes.h"

#include <QtCore/QFlags>
#include <QtCore/QList>
#include <QtCore/QtGlobal>

// What a field allows in the shared forms library's dialogs, kept in the field's 16-bit
// tag: filter 249, sort 250, search 252, combined by bitwise or.
enum class TFieldAction { faNone = 0x1, faSqlFiltered = 0x2, faSorted = 0x4, faSearhed = 0x8 };
Q_DECLARE_FLAGS(TFieldActions, TFieldAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldActions)

constexpr quint16 FieldTagSqlFiltered = 249;
constexpr quint16 FieldTagSorted = 250;
constexpr quint16 FieldTagSearhed = 252;

// The tag of a set of actions; a set holding faNone gives 0 whatever else it holds.
quint16 FieldActionsToWord(TFieldActions actions);
// The actions a tag allows: each one whose word is wholly contained in the tag.
TFieldActions WordToFieldActions(quint16 tag);

// The field types that may carry field tags: every type that holds a value (a
// routine's cursor parameter and an unknown type do not).
extern const QList<db::FieldType> cstFSSFieldTypes;
bool IsFSSFieldType(db::FieldType type);
