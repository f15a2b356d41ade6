#pragma once

// The terminal directory's database routines: PCK_TERMINAL (next free number, number
// check, create, update, delete) and the reference-data routines of pck_HELPERS that
// the terminals service calls (is there reference data, its export as a script, the
// step after an import). Compiled into the module that calls them.
//
// Writes do not commit: the caller's session decides.

// Registers both packages unless a package of that name is registered already. Call
// before the first call of a routine. Throws when a package of the same name that
// lacks these routines was registered first.
void registerTerminalPackages();

// The tables whose rows make up the reference data, in the order a script must fill
// them (a table comes after the tables it refers to).
const char *const *ReferenceTables();
