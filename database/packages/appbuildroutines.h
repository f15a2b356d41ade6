#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of software builds (pck_AppBuild) and the pickers of applications, versions and enumeration values.
QList<PackageRoutine> appBuildRoutines();
