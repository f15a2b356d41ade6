#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of a template's file operations (pck_ftp's list and deletion).
QList<PackageRoutine> fileOperationRoutines();
