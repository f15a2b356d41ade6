#include "serveradmin.h"

#include "engine_p.h"
#include "postgres/postgresengine.h"
#include "session.h"
#include "session_p.h"
#include "sqlite/sqliteengine.h"

namespace db {

namespace {

bool isAddress(const QString &server)
{
    return server.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || server.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString folderOf(const QString &server)
{
    return server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive) ? server.mid(7) : server;
}

Engine *ownerEngine(Session &owner, const QString &where, const QString &schema)
{
    SessionPrivate *p = SessionPrivate::of(&owner, where);
    if (!Session::isValidIdentifier(schema))
        p->fail(Error(ErrorCode::InvalidIdentifier, where, QStringLiteral("\"%1\" is not a schema name").arg(schema)));
    return p->engine.get();
}

} // namespace

void ServerAdmin::createServer(const QString &server)
{
    const QString text = server.trimmed();
    if (isAddress(text))
        PostgresEngine::createServer(text);
    else
        SqliteEngine::createServer(folderOf(text));
}

void ServerAdmin::dropServer(const QString &server)
{
    const QString text = server.trimmed();
    if (isAddress(text))
        PostgresEngine::dropServer(text);
    else
        SqliteEngine::dropServer(folderOf(text));
}

bool ServerAdmin::serverExists(const QString &server)
{
    const QString text = server.trimmed();
    return isAddress(text) ? PostgresEngine::serverExists(text) : SqliteEngine::serverExists(folderOf(text));
}

void ServerAdmin::createSchema(Session &owner, const QString &schema)
{
    Engine *e = ownerEngine(owner, QStringLiteral("ServerAdmin::createSchema"), schema);
    SessionPrivate *p = SessionPrivate::of(&owner, QStringLiteral("ServerAdmin::createSchema"));
    try {
        e->createSchema(schema.toUpper());
    } catch (const Error &err) {
        p->fail(err);
    }
}

void ServerAdmin::dropSchema(Session &owner, const QString &schema)
{
    Engine *e = ownerEngine(owner, QStringLiteral("ServerAdmin::dropSchema"), schema);
    SessionPrivate *p = SessionPrivate::of(&owner, QStringLiteral("ServerAdmin::dropSchema"));
    try {
        e->dropSchema(schema.toUpper());
    } catch (const Error &err) {
        p->fail(err);
    }
}

void ServerAdmin::applyTablePrivileges(Session &owner, const QString &schema, const QList<TablePrivilege> &tables)
{
    const QString where = QStringLiteral("ServerAdmin::applyTablePrivileges");
    Engine *e = ownerEngine(owner, where, schema);
    for (const TablePrivilege &t : tables) {
        const auto name = [](const QString &column) { return column.isEmpty() || Session::isValidIdentifier(column); };
        if (!Session::isValidIdentifier(t.table) || !name(t.loginColumn) || !name(t.passwordChangeColumn))
            SessionPrivate::of(&owner, where)
                ->fail(Error(ErrorCode::InvalidIdentifier, where, QStringLiteral("\"%1\" is not a table or column name").arg(t.table)));
    }
    try {
        e->applyTablePrivileges(schema.toUpper(), tables);
    } catch (const Error &err) {
        SessionPrivate::of(&owner, where)->fail(err);
    }
}

void ServerAdmin::applyColumnStorage(Session &owner, const QString &schema)
{
    const QString where = QStringLiteral("ServerAdmin::applyColumnStorage");
    Engine *e = ownerEngine(owner, where, schema);
    try {
        e->applyColumnStorage(schema.toUpper());
    } catch (const Error &err) {
        SessionPrivate::of(&owner, where)->fail(err);
    }
}

QStringList ServerAdmin::schemas(Session &owner)
{
    return SessionPrivate::of(&owner, QStringLiteral("ServerAdmin::schemas"))->engine->schemas();
}

} // namespace db
