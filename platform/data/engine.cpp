#include "engine_p.h"

#include "postgres/postgresengine.h"
#include "sqlite/sqliteengine.h"

#include <QtCore/QAtomicInt>
#include <QtSql/QSqlField>
#include <QtSql/QSqlQuery>

namespace db {

namespace {
QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kiv_session_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

Engine::Engine(const QString &server) : m_server(server), m_connectionName(newConnectionName()) {}

Engine::~Engine()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

std::unique_ptr<Engine> Engine::forServer(const QString &server)
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        throw Error(ErrorCode::UnknownServer, QStringLiteral("Session::connect"),
                    QStringLiteral("no server given"));
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return std::make_unique<PostgresEngine>(text);
    QString folder = text;
    if (folder.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        folder = folder.mid(7);
    if (folder.contains(QLatin1String("://")))
        throw Error(ErrorCode::UnknownServer, QStringLiteral("Session::connect"),
                    QStringLiteral("server \"%1\" names no known engine").arg(text));
    return std::make_unique<SqliteEngine>(folder);
}

void Engine::openIgnoringExpiry(const QString &user, const QString &password)
{
    m_ignoreExpiry = true;
    try {
        open(user, password);
    } catch (...) {
        m_ignoreExpiry = false;
        throw;
    }
    m_ignoreExpiry = false;
}

void Engine::close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
}

bool Engine::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Engine::database() const { return QSqlDatabase::database(m_connectionName, false); }

void Engine::applySchema(const QString &) {}

void Engine::commitAndBegin()
{
    commit();
    begin();
}

void Engine::rollbackAndBegin(const QString &schema)
{
    rollback();
    applySchema(schema);
    begin();
}
bool Engine::isAlive() const { return isOpen(); }
void Engine::beforeStatement(bool) {}
void Engine::setAutoCommit(bool on) { m_autoCommit = on; }

void Engine::savepoint(const QString &name)
{
    beforeStatement(true);
    run(QStringLiteral("Session::savepoint"), QStringLiteral("SAVEPOINT ") + identifier(name));
}

void Engine::rollbackToSavepoint(const QString &name)
{
    run(QStringLiteral("Session::rollbackToSavepoint"), QStringLiteral("ROLLBACK TO SAVEPOINT ") + identifier(name));
}

void Engine::releaseSavepoint(const QString &name)
{
    run(QStringLiteral("Session::releaseSavepoint"), QStringLiteral("RELEASE SAVEPOINT ") + identifier(name));
}

bool Engine::hasPendingChanges() const { return false; }
QVariant Engine::toDb(const QVariant &value) const { return value; }
QString Engine::rewriteStatement(const QString &sql) const { return sql; }
QList<ColumnInfo> Engine::describe(const QSqlRecord &record, const QString &) const
{
    QList<ColumnInfo> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        ColumnInfo c;
        c.name = f.name().toUpper();
        c.type = typeFromDeclaration(QString(), f.metaType().id());
        c.size = c.type == FieldType::String && f.length() > 0 ? int(f.length()) : 0;
        columns << c;
    }
    return columns;
}
void Engine::registerFunctions() {}

void Engine::setLoginKind(const QString &, const QString &, LoginKind) {}

void Engine::applyTablePrivileges(const QString &, const QList<TablePrivilege> &) {}

void Engine::applyColumnStorage(const QString &) {}

FieldType Engine::typeFromDeclaration(const QString &declaredType, int metaTypeId)
{
    const QString t = declaredType.toUpper();
    if (!t.isEmpty()) {
        if (t.startsWith(QLatin1String("BIGINT")) || t.startsWith(QLatin1String("INT8")))
            return FieldType::LargeInt;
        if (t.contains(QLatin1String("INT")))
            return FieldType::Integer;
        if (t.startsWith(QLatin1String("BOOL")))
            return FieldType::Boolean;
        if (t.startsWith(QLatin1String("TIMESTAMP")) || t.startsWith(QLatin1String("DATETIME")))
            return FieldType::DateTime;
        if (t.startsWith(QLatin1String("DATE")))
            return FieldType::Date;
        if (t.startsWith(QLatin1String("TIME")))
            return FieldType::Time;
        if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL"))
            || t.startsWith(QLatin1String("NUMBER"))) {
            // NUMERIC(p) and NUMERIC(p,0) hold whole numbers.
            const int comma = t.indexOf(u',');
            if (t.contains(u'(') && (comma < 0 || t.mid(comma + 1).trimmed().startsWith(u'0')))
                return FieldType::LargeInt;
            return FieldType::Float;
        }
        if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
            return FieldType::Float;
        if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BYTEA")))
            return FieldType::Blob;
        if (t == QLatin1String("TEXT") || t.contains(QLatin1String("CLOB")))
            return FieldType::Memo;
        if (t.contains(QLatin1String("CHAR")))
            return FieldType::String;
    }
    switch (metaTypeId) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    case QMetaType::QString: return FieldType::String;
    default: return FieldType::Unknown;
    }
}

bool Engine::execDirect(const QString &, const QVariantList &, int *, QSqlError *) { return false; }
Engine::DirectRun Engine::queryDirect(const QString &, const QVariantList &, std::unique_ptr<DirectRows> *, QSqlError *,
                                     const RowReader *)
{
    return DirectRun::Declined;
}

bool Engine::sendWrite(const QString &, const QString &, const QVariantList &)
{
    return false;
}

void Engine::run(const QString &where, const QString &sql, const QVariantList &values)
{
    flushWrites();
    QSqlQuery query(database());
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant &v : values)
            query.addBindValue(toDb(v));
        ok = ok && query.exec();
    }
    if (!ok) {
        Error e = makeError(query.lastError(), where, QString());
        e.setStatement(sql);
        throw e;
    }
}

QVariant Engine::scalar(const QString &where, const QString &sql, const QVariantList &values)
{
    flushWrites();
    QSqlQuery query(database());
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (const QVariant &v : values)
            query.addBindValue(toDb(v));
        ok = ok && query.exec();
    }
    if (!ok) {
        Error e = makeError(query.lastError(), where, QString());
        e.setStatement(sql);
        throw e;
    }
    return query.next() ? query.value(0) : QVariant();
}

Error Engine::connectionError(const QString &where, int code, const QString &text) const
{
    return Error(code, where, QStringLiteral("cannot log on to %1").arg(displayServer()), text, QString(), engineName());
}

} // namespace db
