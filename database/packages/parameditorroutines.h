#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of the array and table editors in both modes: template array and
// table cells (PCK_TEMPLATE) and configuration array rows and table cells (PCK_TERMINALCONFIG,
// pck_CONFIG's terminal-group array).
QList<PackageRoutine> paramEditorRoutines();

namespace db {
class RoutineCall;
}

// The version's type of terminal identifiers ("TERMLIST"), -1 when it has none.
qint64 terminalListType(db::RoutineCall &c, qint64 version);
// The version's conversion (terminal-group) array, -1 when it has none.
qint64 conversionArrayOf(db::RoutineCall &c, qint64 version);
// The column of the version's conversion array that holds each row's terminal (of the
// "TERMLIST" type), -1 when there is none.
qint64 terminalIdParam(db::RoutineCall &c, qint64 version);
