#pragma once

#include "kivdb_global.h"

#include "privileges.h"

#include <QtCore/QList>

namespace db {
class RoutineCall;
class Session;
struct SqlFunction;
} // namespace db

namespace kivdb {

// Who writes each table of the schema; the installer gives the login kinds their table
// privileges from it after every upgrade (database/README.md, "Rights").
KIVDB_EXPORT QList<db::TablePrivilege> tablePrivileges();

// A table the operators of a service write (TableWriters::Services and
// ServicesAndLoadServer): each access group is given the tables of the services of its
// menus (SchemaInstaller::applyGroupRights).
struct ServiceWrite
{
    QString table;
    QString serviceGuid;
};

KIVDB_EXPORT QList<ServiceWrite> serviceWrites();

// The schema's routine KIV_APPLY_RIGHTS: on the server engine it gives each access group's
// role the tables of its services and each recorded login the role of its group.
db::SqlFunction groupRightsFunction();
// Re-applies the groups' rights in the caller's transaction: every routine that changes a
// group's services, a login's group or the registered services calls it.
void applyGroupRights(db::RoutineCall &call);
// The installer's: records which services write which tables, then re-applies the rights.
void applyGroupRights(db::Session &owner, const QString &schema);

} // namespace kivdb
