#pragma once

#include "kivdb_global.h"

#include <QtCore/QString>

#include <functional>

namespace db {
class Session;
}

namespace kivdb {

struct InstallOptions
{
    QString server;        // a folder or a postgresql:// address carrying the owner's login
    QString schema;        // SchemaInstaller::defaultSchema() when empty
    QString adminUser;     // SchemaInstaller::defaultAdminUser() when empty
    QString adminPassword; // see passwordSource
    bool demo = false;     // fill the demo data (once)
    // Asked for the administrator's password when the login is created and adminPassword
    // is empty. Without it only the demo has a password of its own (defaultAdminPassword();
    // the built-in one must be changed at the first login); any other install fails.
    std::function<QString()> passwordSource;
    // The load server's own login, made with the load server's rights when it is missing;
    // none when empty. Its password is asked of loadServerPasswordSource.
    QString loadServerUser;
    std::function<QString()> loadServerPasswordSource;
};

// Creates a server and a schema from nothing, upgrades a schema to the current version,
// creates the first administrator login and fills the demo data. Every step is skipped
// when already done, so running it again is harmless.
class KIVDB_EXPORT SchemaInstaller
{
public:
    using Log = std::function<void(const QString &line)>;

    static QString defaultSchema();
    static QString defaultAdminUser();
    // The demo's administrator password: the setting KIV_DEMO_PASSWORD (environment),
    // else the documented default.
    static QString defaultAdminPassword();
    // The number of the newest schema file.
    static int currentVersion();

    static void install(const InstallOptions &options, const Log &log = {});

    // Needs an owner session (Session::connectOwner).
    static int installedVersion(db::Session &owner, const QString &schema);
    static void upgrade(db::Session &owner, const QString &schema, const Log &log = {});
    static bool hasDemoData(db::Session &owner, const QString &schema);
    static void fillDemoData(db::Session &owner, const QString &schema, const Log &log = {});
    // Creates the SQL functions of the package registry inside the schema where the
    // engine keeps functions in the database.
    static void createServerFunctions(db::Session &owner, const QString &schema);
    // Writes the system's phrase collections (database/lang) into the schema's
    // LANG_TRANSLATION; part of every upgrade, skipped when nothing changed.
    static void loadPhrases(db::Session &owner, const QString &schema, const Log &log = {});
};

// Registers the database packages and SQL functions of this folder with the process's
// package registry. Call once at start-up, before the first session connects; later calls
// do nothing.
KIVDB_EXPORT void registerDatabaseObjects();

} // namespace kivdb
