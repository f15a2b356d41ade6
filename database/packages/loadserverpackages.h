#pragma once

// The database packages of the load server and the configuration export: PCK_EXPORTXML
// (tasks, the cache of parameter documents, file bodies and the export's routines),
// PCK_HELPERS (cache status, payment application) and pck_Config (application version,
// conversion array). Where the parameter model adds routines of its own to these
// packages, they are registered with them.
//
// Writes do not commit: the caller commits, so that the load server can make tasks,
// cached documents and statuses visible to other sessions at once.

// Registers the packages unless a package of that name is registered already. Call at
// start-up, before the first session connects and before the parameter model registers
// its packages.
void registerLoadServerPackages();
