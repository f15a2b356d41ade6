#pragma once

#include "kivdb_global.h"

#include "privileges.h"

#include <QtCore/QList>

namespace kivdb {

// Who writes each table of the schema; the installer gives the login kinds their table
// privileges from it after every upgrade (database/README.md, "Rights").
KIVDB_EXPORT QList<db::TablePrivilege> tablePrivileges();

} // namespace kivdb
