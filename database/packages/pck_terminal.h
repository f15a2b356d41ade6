#pragma once

// The terminal directory's database routines: PCK_TERMINAL (next free number, number
// check, create, update, delete) and the reference-data routines of pck_HELPERS that
// the terminals service calls (is there reference data, its export as a script, the
// step after an import). Part of KivDatabase, which the terminals module links.
//
// Writes do not commit: the caller's session decides.

#include "kivdb_global.h"
#include "packageroutine.h"

// The routines of both packages; kivdb::registerDatabaseObjects() registers them
// with the schema's other routines of the same packages.
QList<PackageRoutine> terminalRoutines();

// For a process that has not registered the schema's packages: registers packages of
// these routines where no package of that name is registered. Throws when a package
// of the same name lacks one of them.
KIVDB_EXPORT void registerTerminalPackages();

// The tables whose rows make up the reference data, in the order a script must fill
// them (a table comes after the tables it refers to).
const char *const *ReferenceTables();
