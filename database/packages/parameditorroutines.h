#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of the array and table editors in both modes: template array and
// table cells (PCK_TEMPLATE) and configuration array rows and table cells (PCK_TERMINALCONFIG,
// pck_CONFIG's terminal-group array).
QList<PackageRoutine> paramEditorRoutines();
