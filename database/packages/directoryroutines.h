#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of staff, access and job titles (EMPLOYE_PACK and the access service's routines).
QList<PackageRoutine> directoryRoutines();
