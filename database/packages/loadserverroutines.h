#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The load server's routines and the configuration cache's: the task table and the
// cached parameter documents (PCK_EXPORTXML, PCK_HELPERS, PCK_TERMINALCONFIG,
// pck_Config), and what the configuration export reads of a configuration.
// None of them commits; database/LOADSERVER.md says when the callers do.
QList<PackageRoutine> loadServerRoutines();
