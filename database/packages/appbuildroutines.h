#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of software builds (pck_AppBuild: which sections and file groups
// of a build hold anything), the deletion of builds and versions (PCK_EXPORTXML) and the
// statistics refresh after a first parameter import (PCK_HELPERS.p_compute_stats).
QList<PackageRoutine> appBuildRoutines();
