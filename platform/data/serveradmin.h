#pragma once

#include "data_global.h"
#include "privileges.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace db {

class Session;

// Creating and removing servers and schemas: the installer's and the tests' calls.
class DATA_EXPORT ServerAdmin
{
public:
    // Makes an empty server: for a folder, the folder and its server.db; for an address,
    // the database (when missing) and the account tables.
    static void createServer(const QString &server);
    // Removes everything of a server. Meant for throw-away test servers.
    static void dropServer(const QString &server);
    static bool serverExists(const QString &server);

    // Needs a session of the server's owner.
    static void createSchema(Session &owner, const QString &schema);
    static void dropSchema(Session &owner, const QString &schema);
    static QStringList schemas(Session &owner);
    // Sets the table privileges of the schema's login kinds: every login reads every
    // table, writers as listed; a table missing from the list is written only by
    // administrators. Run after each change of the schema's tables; harmless to repeat.
    static void applyTablePrivileges(Session &owner, const QString &schema, const QList<TablePrivilege> &tables);
    // Keeps the values of the schema's byte columns (BLOB) as they come, uncompressed, as
    // the embedded engine keeps them. Run after each change of the schema's tables;
    // harmless to repeat; values stored before stay as they are.
    static void applyColumnStorage(Session &owner, const QString &schema);
};

} // namespace db
