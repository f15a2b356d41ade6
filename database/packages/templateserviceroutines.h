#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of the template service (PCK_TEMPLATE's editing routines, PCK_TEMPLATECOMPARE, pck_Param).
QList<PackageRoutine> templateServiceRoutines();
