#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of the configurations service (its editing routines, per-parameter load settings).
QList<PackageRoutine> configurationRoutines();
// Those of the configuration body editor; configurationRoutines() includes them.
QList<PackageRoutine> configurationBodyRoutines();
