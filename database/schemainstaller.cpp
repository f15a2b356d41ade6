#include "schemainstaller.h"

#include "accounts.h"
#include "error.h"
#include "phrasecollection.h"
#include "packageregistry.h"
#include "script.h"
#include "serveradmin.h"
#include "session.h"
#include "sqlfunction.h"
#include "tableprivileges.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace kivdb {

namespace {

// The documented defaults (database/README.md).
const char *kDefaultSchema = "KIV";
const char *kDefaultAdmin = "KIVADMIN";
const char *kDefaultDemoPassword = "kiv";
const char *kPasswordSetting = "KIV_DEMO_PASSWORD";
// The role that every login of the system holds; administrators pass it on.
const char *kReportRole = "DORVALEX_REPORT";

struct VersionedFile
{
    int version;
    QString path;
};

QList<VersionedFile> filesIn(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^(\\d+)_[A-Za-z0-9_]+\\.sql$"));
    QList<VersionedFile> files;
    const QDir dir(folder);
    for (const QString &entry : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = name.match(entry);
        if (m.hasMatch())
            files.append({m.captured(1).toInt(), dir.filePath(entry)});
    }
    return files;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("SchemaInstaller"), QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void say(const SchemaInstaller::Log &log, const QString &line)
{
    if (log)
        log(line);
}

void runFile(db::Session &owner, const QString &schema, const QString &path)
{
    db::Script script(&owner);
    script.setSql(readText(path));
    const QString saved = owner.schema();
    owner.setSchema(schema);
    try {
        script.execute();
    } catch (const db::Error &e) {
        owner.setSchema(saved);
        throw db::Error(e.code(), QStringLiteral("SchemaInstaller"),
                        QStringLiteral("%1 failed").arg(QFileInfo(path).fileName()), e.engineText(), e.nativeCode(), e.engineName());
    }
    owner.setSchema(saved);
}

void ensureInfoTable(db::Session &owner, const QString &schema)
{
    if (owner.objectExists(QStringLiteral("KIV_SCHEMA_INFO"), schema))
        return;
    owner.execute(QStringLiteral("CREATE TABLE %1.KIV_SCHEMA_INFO (NAME VARCHAR(30) PRIMARY KEY, VALUE VARCHAR(100))").arg(schema));
    owner.execute(QStringLiteral("INSERT INTO %1.KIV_SCHEMA_INFO (NAME, VALUE) VALUES ('VERSION', '0')").arg(schema));
    owner.commit();
}

void setInfo(db::Session &owner, const QString &schema, const QString &name, const QString &value)
{
    const int n = owner.execute(QStringLiteral("UPDATE %1.KIV_SCHEMA_INFO SET VALUE = :V WHERE NAME = :N").arg(schema),
                                {{QStringLiteral("V"), value}, {QStringLiteral("N"), name}});
    if (n == 0)
        owner.execute(QStringLiteral("INSERT INTO %1.KIV_SCHEMA_INFO (NAME, VALUE) VALUES (:N, :V)").arg(schema),
                      {{QStringLiteral("V"), value}, {QStringLiteral("N"), name}});
}

QString checkedName(const QString &name, const char *fallback, const QString &what)
{
    const QString n = (name.trimmed().isEmpty() ? QString::fromLatin1(fallback) : name.trimmed()).toUpper();
    if (!db::Session::isValidIdentifier(n))
        throw db::Error(db::ErrorCode::InvalidIdentifier, QStringLiteral("SchemaInstaller::install"),
                        QStringLiteral("\"%1\" is not a valid %2 name").arg(name, what));
    return n;
}

// The administrator the install names is a user of the desktop host as well as of the
// database: a member of staff named after the login, holding the administrators' access
// configuration (the one an administrator of the schema already holds, else a new one).
// A login already registered keeps its row.
void registerAdministrator(db::Session &owner, const QString &schema, const QString &login, const SchemaInstaller::Log &log)
{
    const QVariantMap byLogin{{QStringLiteral("L"), login}};
    if (owner.singleValue(QStringLiteral("SELECT COUNT(*) FROM %1.T_SYSUSERS WHERE LOGIN = :L").arg(schema), byLogin).toInt() > 0)
        return;
    say(log, QStringLiteral("Registering %1 as the host's administrator").arg(login));
    QVariant access = owner.singleValue(
        QStringLiteral("SELECT MIN(ACCESSID) FROM %1.T_SYSUSERS WHERE IS_ADMIN = 1 AND ACCESSID IS NOT NULL").arg(schema));
    if (access.isNull()) {
        access = owner.nextSequenceValue(QStringLiteral("S_ACCESS"), schema);
        owner.execute(QStringLiteral("INSERT INTO %1.T_ACCESS (ACCESSID, NAME) VALUES (:A, :N)").arg(schema),
                      {{QStringLiteral("A"), access}, {QStringLiteral("N"), QStringLiteral("Администраторы")}});
    }
    const qint64 id = owner.nextSequenceValue(QStringLiteral("S_EMPLOYE"), schema);
    owner.execute(QStringLiteral("INSERT INTO %1.T_EMPLOYE (ID, LNAME, IN_WORK) VALUES (:ID, :L, 1)").arg(schema),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("L"), login}});
    owner.execute(QStringLiteral("INSERT INTO %1.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN, FORCE_PASS_CHANGE, DATEIN)"
                                 " VALUES (:ID, :L, :A, 1, 0, :D)").arg(schema),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("L"), login}, {QStringLiteral("A"), access},
                   {QStringLiteral("D"), QDateTime::currentDateTime()}});
}

} // namespace

QString SchemaInstaller::defaultSchema() { return QString::fromLatin1(kDefaultSchema); }
QString SchemaInstaller::defaultAdminUser() { return QString::fromLatin1(kDefaultAdmin); }

QString SchemaInstaller::defaultAdminPassword()
{
    const QString setting = qEnvironmentVariable(kPasswordSetting);
    return setting.isEmpty() ? QString::fromLatin1(kDefaultDemoPassword) : setting;
}

int SchemaInstaller::currentVersion()
{
    int version = 0;
    for (const VersionedFile &f : filesIn(QStringLiteral(":/kivdb/schema")))
        version = qMax(version, f.version);
    return version;
}

int SchemaInstaller::installedVersion(db::Session &owner, const QString &schema)
{
    if (!owner.objectExists(QStringLiteral("KIV_SCHEMA_INFO"), schema))
        return 0;
    return owner.singleValue(QStringLiteral("SELECT VALUE FROM %1.KIV_SCHEMA_INFO WHERE NAME = 'VERSION'").arg(schema)).toInt();
}

void SchemaInstaller::upgrade(db::Session &owner, const QString &schemaName, const Log &log)
{
    const QString schema = checkedName(schemaName, kDefaultSchema, QStringLiteral("schema"));
    ensureInfoTable(owner, schema);
    const int from = installedVersion(owner, schema);
    for (const VersionedFile &f : filesIn(QStringLiteral(":/kivdb/schema"))) {
        if (f.version <= from)
            continue;
        say(log, QStringLiteral("Applying %1").arg(QFileInfo(f.path).fileName()));
        // One file, one transaction: a failing file leaves the schema at the version before it.
        try {
            runFile(owner, schema, f.path);
            setInfo(owner, schema, QStringLiteral("VERSION"), QString::number(f.version));
            owner.commit();
        } catch (...) {
            owner.rollback();
            throw;
        }
    }
    createServerFunctions(owner, schema);
    db::ServerAdmin::applyColumnStorage(owner, schema);
    db::ServerAdmin::applyTablePrivileges(owner, schema, tablePrivileges());
    applyGroupRights(owner, schema);
    owner.commit();
    loadPhrases(owner, schema, log);
}

void SchemaInstaller::loadPhrases(db::Session &owner, const QString &schema, const Log &log)
{
    try {
        PhraseCollection::fromFolder().load(owner, schema, log);
        owner.commit();
    } catch (...) {
        owner.rollback();
        throw;
    }
}

bool SchemaInstaller::hasDemoData(db::Session &owner, const QString &schema)
{
    if (!owner.objectExists(QStringLiteral("KIV_SCHEMA_INFO"), schema))
        return false;
    return owner.singleValue(QStringLiteral("SELECT COUNT(*) FROM %1.KIV_SCHEMA_INFO WHERE NAME = 'DEMO'").arg(schema)).toInt() > 0;
}

void SchemaInstaller::fillDemoData(db::Session &owner, const QString &schemaName, const Log &log)
{
    const QString schema = checkedName(schemaName, kDefaultSchema, QStringLiteral("schema"));
    if (hasDemoData(owner, schema))
        return;
    try {
        for (const VersionedFile &f : filesIn(QStringLiteral(":/kivdb/demo"))) {
            say(log, QStringLiteral("Demo data %1").arg(QFileInfo(f.path).fileName()));
            runFile(owner, schema, f.path);
        }
        setInfo(owner, schema, QStringLiteral("DEMO"), QStringLiteral("1"));
        applyGroupRights(owner, schema);
        owner.commit();
    } catch (...) {
        owner.rollback();
        throw;
    }
}

void SchemaInstaller::createServerFunctions(db::Session &owner, const QString &schema)
{
    if (!owner.hasCapability(db::Session::Capability::ServerSideFunctions))
        return; // the functions run in this process, bound to each connection
    for (const db::SqlFunction &f : db::PackageRegistry::instance().functions()) {
        if (f.postgresDefinition.isEmpty())
            continue;
        db::Script script(&owner);
        script.setSql(f.postgresDefinition);
        const QString saved = owner.schema();
        owner.setSchema(schema);
        script.execute();
        owner.setSchema(saved);
    }
}

static QString adminPasswordOf(const InstallOptions &options, bool *builtIn)
{
    *builtIn = false;
    if (!options.adminPassword.isEmpty())
        return options.adminPassword;
    if (options.passwordSource) {
        const QString password = options.passwordSource();
        if (!password.isEmpty())
            return password;
    }
    if (!options.demo)
        throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("SchemaInstaller::install"),
                        QStringLiteral("no password for the administrator login: a server outside the demo has no built-in one"));
    *builtIn = qEnvironmentVariableIsEmpty(kPasswordSetting);
    return SchemaInstaller::defaultAdminPassword();
}

void SchemaInstaller::install(const InstallOptions &options, const Log &log)
{
    registerDatabaseObjects();
    const QString schema = checkedName(options.schema, kDefaultSchema, QStringLiteral("schema"));
    const QString admin = checkedName(options.adminUser, kDefaultAdmin, QStringLiteral("user"));

    if (!db::ServerAdmin::serverExists(options.server)) {
        say(log, QStringLiteral("Creating the server"));
        db::ServerAdmin::createServer(options.server);
    }
    db::Session owner;
    owner.connectOwner(options.server);
    if (!owner.schemaExists(schema)) {
        say(log, QStringLiteral("Creating schema %1").arg(schema));
        db::ServerAdmin::createSchema(owner, schema);
        owner.commit();
    }
    upgrade(owner, schema, log);

    db::Accounts accounts(owner);
    accounts.createRole(QString::fromLatin1(kReportRole));
    if (!accounts.userExists(admin)) {
        say(log, QStringLiteral("Creating the administrator login %1").arg(admin));
        bool builtIn = false;
        const QString password = adminPasswordOf(options, &builtIn);
        accounts.createUser(admin, password, schema);
        accounts.grantRole(admin, QString::fromLatin1(kReportRole), true);
        // Everybody knows the documented password: it opens the first login only.
        if (builtIn)
            accounts.expirePassword(admin);
    }
    // Also for a schema added to a server whose administrator exists.
    accounts.grantAccountAdmin(admin);
    accounts.setLoginKind(admin, schema, db::LoginKind::Administrator);
    if (!options.loadServerUser.isEmpty()) {
        const QString loader = checkedName(options.loadServerUser, kDefaultAdmin, QStringLiteral("user"));
        if (!accounts.userExists(loader)) {
            say(log, QStringLiteral("Creating the load server's login %1").arg(loader));
            const QString password = options.loadServerPasswordSource ? options.loadServerPasswordSource() : QString();
            if (password.isEmpty())
                throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("SchemaInstaller::install"),
                                QStringLiteral("no password for the load server's login"));
            accounts.createUser(loader, password, schema);
        }
        accounts.setLoginKind(loader, schema, db::LoginKind::LoadServer);
    }
    owner.commit();

    if (options.demo)
        fillDemoData(owner, schema, log);
    // After the demo, whose data registers KIVADMIN: another administrator the install
    // names joins the demo's administrators.
    try {
        registerAdministrator(owner, schema, admin, log);
        applyGroupRights(owner, schema);
        owner.commit();
    } catch (...) {
        owner.rollback();
        throw;
    }
    say(log, QStringLiteral("Schema %1 is at version %2").arg(schema).arg(installedVersion(owner, schema)));
    owner.disconnect();
}

} // namespace kivdb
