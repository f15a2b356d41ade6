#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The routines of PCK_TEMPLATE: for now what the file-operation import calls to add
// rows to a template's file-operation array. None of them commits.
QList<PackageRoutine> templateRoutines();
