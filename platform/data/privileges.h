#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

namespace db {

// What a login may do in a schema. On the server engine each kind is a role of the
// schema, and the table privileges of those roles follow TablePrivilege; the embedded
// engine serves one workstation and leaves rights to the program.
enum class LoginKind {
    Reader,        // reads the schema (reports)
    Operator,      // reads, and writes what every service writes; the rest through its access group
    Administrator, // also rights, menus, logins and the load server's tables
    LoadServer     // reads, and writes the load server's tables
};

// Who changes the rows of a table.
enum class TableWriters {
    Nobody,                 // only the installer
    Administrators,
    Operators,              // operators and administrators
    LoadServer,             // the load server and administrators
    ServicesAndLoadServer,  // the operators of its services (as Services), the load server and administrators
    OwnRows,                // every login its own rows (loginColumn holds the login), administrators every row
    Services                // administrators; operators through the role of their access group when it has a
                            // service that writes the table (the schema's own routine gives those)
};

struct TablePrivilege
{
    QString table;
    TableWriters writers = TableWriters::Administrators;
    QString loginColumn;
    // A column that tells a login to change its password: the login itself sets it to 0
    // in its own row (loginColumn), and only in the transaction that changed its password.
    QString passwordChangeColumn;
};

} // namespace db
