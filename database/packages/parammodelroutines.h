#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The routines of the parameter model that the import, the templates and the load
// server call, with the package each belongs to (pck_Config, pck_Type, pck_ConfigSoft,
// terminal_binding_pack, pck_ftp, and parts of PCK_EXPORTXML, PCK_HELPERS and
// PCK_TERMINAL). kivdb::registerDatabaseObjects() gathers them into packages.
QList<PackageRoutine> paramModelRoutines();
