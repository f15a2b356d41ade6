#include "postgresengine.h"

#include "../field.h"
#include "../sqltext_p.h"
#include "pgbinaryrows.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlField>
#include <QtSql/QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

namespace {

const char *kAccountsSchema = "kiv_accounts";
// How long a load server's statement waits for a lock (the embedded engine's busy wait).
constexpr int kLoadServerLockWaitMs = 10000;

const char *kAccountObjects[] = {
    "CREATE SCHEMA IF NOT EXISTS kiv_accounts",
    "CREATE TABLE IF NOT EXISTS kiv_accounts.users (name text PRIMARY KEY, must_change boolean NOT NULL DEFAULT false,"
    " default_schema text)",
    // When the login last set its own password (the start of that transaction).
    "ALTER TABLE kiv_accounts.users ADD COLUMN IF NOT EXISTS password_changed_at timestamptz",
    "GRANT USAGE ON SCHEMA kiv_accounts TO PUBLIC",
    "GRANT SELECT ON kiv_accounts.users TO PUBLIC",
    // Clearing the flag without a new password skipped the forced change.
    "DROP FUNCTION IF EXISTS kiv_accounts.password_changed()",
    // A login sets its own new password here, which is what clears its flag. The server
    // gets a verifier, never the password; only the caller's own role is changed.
    "CREATE OR REPLACE FUNCTION kiv_accounts.change_password(verifier text) RETURNS void LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
    " BEGIN"
    "   IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN"
    "     RAISE EXCEPTION 'a password verifier is expected' USING ERRCODE = '22023';"
    "   END IF;"
    "   IF NOT EXISTS (SELECT 1 FROM kiv_accounts.users WHERE name = upper(session_user)) THEN"
    "     RAISE EXCEPTION 'user % is not a login of this server', session_user USING ERRCODE = '42704';"
    "   END IF;"
    "   EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, verifier);"
    "   UPDATE kiv_accounts.users SET must_change = false, password_changed_at = now() WHERE name = upper(session_user);"
    " END $$",
    // Did the caller set its password in the transaction that runs now?
    "CREATE OR REPLACE FUNCTION kiv_accounts.password_changed_now() RETURNS boolean LANGUAGE sql STABLE"
    " SET search_path = pg_catalog, pg_temp AS $$"
    " SELECT EXISTS (SELECT 1 FROM kiv_accounts.users WHERE name = upper(session_user) AND password_changed_at = now()) $$",
    "REVOKE ALL ON FUNCTION kiv_accounts.change_password(text) FROM PUBLIC",
    "GRANT EXECUTE ON FUNCTION kiv_accounts.change_password(text) TO PUBLIC",
};

// The roles of a schema's login kinds: the base role every login of the schema holds
// (it reads), and one role per further kind, each a member of the base role.
QString kindSuffix(LoginKind kind)
{
    switch (kind) {
    case LoginKind::Operator: return QStringLiteral("_operator");
    case LoginKind::Administrator: return QStringLiteral("_admin");
    case LoginKind::LoadServer: return QStringLiteral("_loader");
    case LoginKind::Reader: break;
    }
    return QString();
}

// The server's notices about what exists already ("already a member", "skipping") are
// no news for steps that are meant to be repeated; they would fill the program's output.
class QuietNotices
{
public:
    explicit QuietNotices(Engine *engine) : m_engine(engine)
    {
        if (s_depth++ == 0)
            m_engine->run(QStringLiteral("Accounts"), QStringLiteral("SET client_min_messages = warning"));
    }
    ~QuietNotices()
    {
        if (--s_depth > 0)
            return;
        try {
            m_engine->run(QStringLiteral("Accounts"), QStringLiteral("RESET client_min_messages"));
        } catch (const Error &) {
            // The transaction failed; its end resets the setting.
        }
    }

private:
    static inline thread_local int s_depth = 0;
    Engine *m_engine;
};

constexpr LoginKind kWritingKinds[] = {LoginKind::Operator, LoginKind::Administrator, LoginKind::LoadServer};

// The driver names the handle's type after libpq's struct tag.
bool isPgConnection(const QVariant &handle)
{
    const QByteArray type = handle.typeName();
    return handle.isValid() && (type == "pg_conn*" || type == "PGconn*");
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return isPgConnection(handle) ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
}

// NULL as the driver sends it: a null string or byte array too, not only an empty variant.
bool isSqlNull(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    default:
        return false;
    }
}

// The values of one statement as the client library takes them: byte arrays as they are
// (binary), everything else as its canonical text. The server types each value by its
// context, as it does for the driver's literals, so bytes bound to a text column arrive
// as that text.
struct DirectValues
{
    QVariantList converted; // what data points into
    std::vector<QByteArray> texts;
    std::vector<const char *> data;
    std::vector<int> lengths;
    std::vector<int> formats;

    DirectValues(const QVariantList &values, const Engine *engine)
    {
        texts.reserve(values.size());
        for (const QVariant &v : values)
            add(converted.emplace_back(engine->toDb(v)));
    }
    int count() const { return int(data.size()); }
    bool hasLargeBytes() const
    {
        for (size_t i = 0; i < data.size(); ++i)
            if (formats[i] == 1 && lengths[i] >= kLargeBytes)
                return true;
        return false;
    }

private:
    static constexpr int kLargeBytes = 1 << 20;

    void add(const QVariant &v)
    {
        texts.emplace_back();
        if (isSqlNull(v)) {
            data.push_back(nullptr);
            lengths.push_back(0);
            formats.push_back(0);
        } else if (v.typeId() == QMetaType::QByteArray) {
            // The variant keeps the bytes alive; no copy is made.
            const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
            data.push_back(bytes.constData());
            lengths.push_back(int(bytes.size()));
            formats.push_back(1);
        } else {
            texts.back() = canonicalText(v).toUtf8();
            data.push_back(texts.back().constData());
            lengths.push_back(int(texts.back().size()));
            formats.push_back(0);
        }
    }
};

bool hasStatus(const PgResult &result, ExecStatusType status)
{
    return result && PQresultStatus(result.get()) == status;
}

// Text columns are decoded as UTF-8, as the driver does on the connections it opens.
bool usesUtf8(const PGconn *conn)
{
    return qstrcmp(pg_encoding_to_char(PQclientEncoding(conn)), "UTF8") == 0;
}

QSqlError resultError(const PGresult *result, PGconn *conn)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    return QSqlError(QStringLiteral("Unable to execute statement"), text, QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

QString roleName(const QString &login) { return login.trimmed().toLower(); }

int portOf(const QUrl &url) { return url.port(5432); }

QString databaseOf(const QUrl &url) { return url.path().mid(1); }

QSqlDatabase addConnection(const QString &connection, const QUrl &url, const QString &database,
                           const QString &user, const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(url.host());
    db.setPort(portOf(url));
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db;
}

int loginErrorCode(const QString &text)
{
    auto has = [&](const char *s) { return text.contains(QLatin1String(s), Qt::CaseInsensitive); };
    if (has("not permitted to log in"))
        return ErrorCode::AccountLocked;
    if (has("password authentication failed") || has("no password supplied") || (has("role") && has("does not exist"))
        || has("authentication failed"))
        return ErrorCode::InvalidLogin;
    if (has("could not translate host name") || has("Name or service not known"))
        return ErrorCode::HostUnknown;
    if (has("database") && has("does not exist"))
        return ErrorCode::UnknownServer;
    return ErrorCode::NoListener;
}

QString quoteLiteral(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QLatin1String("''"));
    return u'\'' + t + u'\'';
}

// A maintenance connection to the cluster, for creating and dropping databases.
struct ClusterConnection
{
    explicit ClusterConnection(const QUrl &url, const QString &database)
        : name(QStringLiteral("kiv_cluster_%1").arg(quintptr(this)))
    {
        QSqlDatabase db = addConnection(name, url, database, url.userName(), url.password());
        if (!db.open()) {
            const QString text = db.lastError().databaseText().isEmpty() ? db.lastError().driverText() : db.lastError().databaseText();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw Error(loginErrorCode(text), QStringLiteral("ServerAdmin"),
                        QStringLiteral("cannot reach %1:%2").arg(url.host()).arg(portOf(url)), text, QString(),
                        QStringLiteral("postgres"));
        }
    }
    ~ClusterConnection()
    {
        { QSqlDatabase::database(name, false).close(); }
        QSqlDatabase::removeDatabase(name);
    }
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        bool ok;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        if (!ok)
            fail(q.lastError(), sql);
        return q.next() ? q.value(0) : QVariant();
    }
    void fail(const QSqlError &e, const QString &sql)
    {
        Error err(ErrorCode::Unmapped, QStringLiteral("ServerAdmin"), QString(), e.databaseText(), e.nativeErrorCode(),
                  QStringLiteral("postgres"));
        err.setStatement(sql);
        throw err;
    }
    QString name;
};

// Statements that give rows back are left to the driver.
bool returnsRows(const QString &sql)
{
    static const QRegularExpression returning(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption);
    return returning.match(sql).hasMatch();
}

} // namespace

// Statements a session prepared on the server, by their text: the next run of the same
// text is one round trip, without the server parsing and planning it again. The names
// live as long as the connection; a statement the server refused to run is prepared
// afresh next time (a table it reads may have changed), and statements that change
// tables forget the cache, whose descriptions of results could be outdated.
class PostgresEngine::StatementCache
{
public:
    struct Statement
    {
        QByteArray name;
        PgResult description;
        bool decodable = false;
    };

    // The statement of this text prepared on conn; nullptr with the server's reason when
    // it refused.
    const Statement *prepared(PGconn *conn, const QString &text, int valueCount, QSqlError *error)
    {
        if (conn != m_conn)
            clear(conn);
        if (const auto it = m_byText.find(text); it != m_byText.end())
            return it->second.get();
        if (int(m_byText.size()) >= kCapacity)
            dropOldest();
        auto statement = std::make_unique<Statement>();
        statement->name = QByteArrayLiteral("kiv_s") + QByteArray::number(++m_counter);
        PgResult prepared(PQprepare(conn, statement->name.constData(), text.toUtf8().constData(), valueCount, nullptr));
        if (!hasStatus(prepared, PGRES_COMMAND_OK)) {
            *error = resultError(prepared.get(), conn);
            return nullptr;
        }
        statement->description.reset(PQdescribePrepared(conn, statement->name.constData()));
        if (!hasStatus(statement->description, PGRES_COMMAND_OK)) {
            *error = resultError(statement->description.get(), conn);
            deallocate(statement->name);
            return nullptr;
        }
        statement->decodable = PgBinaryRows::canDecode(statement->description.get());
        m_order.push_back(text);
        return m_byText.emplace(text, std::move(statement)).first->second.get();
    }
    // Whether the statement of this text is prepared on conn.
    bool has(PGconn *conn, const QString &text) const { return conn == m_conn && m_byText.count(text) > 0; }
    // A run of the statement failed. When the statement itself may be outdated (a table it
    // names changed or went), the next run prepares it afresh; its old name stays with the
    // connection, since the failed transaction accepts no command now.
    void failed(const QString &text, const QSqlError &error)
    {
        const QString state = error.nativeErrorCode();
        if (state.startsWith(QLatin1String("0A")) || state.startsWith(QLatin1String("26"))
            || state.startsWith(QLatin1String("42")))
            m_byText.erase(text);
    }
    // The connection changed (or went): its statements went with it.
    void clear(PGconn *conn)
    {
        m_byText.clear();
        m_order.clear();
        m_conn = conn;
    }
    // Tables may change: nothing prepared before is run again. The server frees the
    // statements with the connection.
    void forgetAll() { clear(m_conn); }

private:
    static constexpr int kCapacity = 500;

    void dropOldest()
    {
        while (!m_order.empty()) {
            const QString text = m_order.front();
            m_order.erase(m_order.begin());
            if (const auto it = m_byText.find(text); it != m_byText.end()) {
                deallocate(it->second->name);
                m_byText.erase(it);
                return;
            }
        }
    }
    void deallocate(const QByteArray &name)
    {
        // Only when the connection is free: otherwise the statement stays until it closes.
        if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_ACTIVE)
            PgResult(PQexec(m_conn, QByteArray("DEALLOCATE " + name).constData()));
    }

    PGconn *m_conn = nullptr;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_byText;
    std::vector<QString> m_order;
    quint64 m_counter = 0;
};

PostgresEngine::PostgresEngine(const QString &address)
    : Engine(address), m_url(address), m_statements(std::make_unique<StatementCache>())
{
}

PostgresEngine::~PostgresEngine() = default;

void PostgresEngine::close()
{
    discardWrites();
    m_statements->clear(nullptr);
    m_sequences.clear();
    m_releaseSoon.clear();
    Engine::close();
}

QString PostgresEngine::engineName() const { return QStringLiteral("postgres"); }

bool PostgresEngine::hasCapability(Session::Capability) const { return true; }

QString PostgresEngine::displayServer() const
{
    QUrl shown = m_url;
    shown.setPassword(QString());
    return shown.toString();
}

bool PostgresEngine::serverExists(const QString &address)
{
    const QUrl url(address);
    ClusterConnection c(url, QStringLiteral("postgres"));
    return c.value(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {databaseOf(url)}).toInt() > 0;
}

void PostgresEngine::createServer(const QString &address)
{
    const QUrl url(address);
    const QString database = databaseOf(url);
    if (database.isEmpty() || !url.isValid())
        throw Error(ErrorCode::UnknownServer, QStringLiteral("ServerAdmin::createServer"),
                    QStringLiteral("the address names no database"));
    {
        ClusterConnection c(url, QStringLiteral("postgres"));
        if (c.value(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {database}).toInt() == 0) {
            QString quoted = database;
            quoted.replace(u'"', QLatin1String("\"\""));
            c.value(QStringLiteral("CREATE DATABASE \"%1\"").arg(quoted));
        }
    }
    PostgresEngine engine(address);
    engine.openOwner();
    engine.commit();
    {
        QuietNotices quiet(&engine);
        for (const char *ddl : kAccountObjects)
            engine.run(QStringLiteral("ServerAdmin::createServer"), QLatin1String(ddl));
    }
    engine.commit();
    engine.close();
}

void PostgresEngine::dropServer(const QString &address)
{
    const QUrl url(address);
    const QString database = databaseOf(url);
    QStringList logins;
    if (serverExists(address)) {
        PostgresEngine engine(address);
        engine.openOwner();
        QSqlQuery q(engine.database());
        if (q.exec(QStringLiteral("SELECT name FROM kiv_accounts.users")))
            while (q.next())
                logins << q.value(0).toString();
        q.finish();
        engine.close();
    }
    ClusterConnection c(url, QStringLiteral("postgres"));
    QString quoted = database;
    quoted.replace(u'"', QLatin1String("\"\""));
    c.value(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(quoted));
    for (const QString &login : logins) {
        if (sqltext::isIdentifier(login))
            c.value(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(roleName(login)));
    }
    const QString schemaRolePrefix = database.toLower() + u'_';
    QSqlQuery q(QSqlDatabase::database(c.name, false));
    q.prepare(QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, ?) AND NOT rolcanlogin"));
    q.addBindValue(schemaRolePrefix);
    QStringList schemaRoles;
    if (q.exec())
        while (q.next())
            schemaRoles << q.value(0).toString();
    for (const QString &role : schemaRoles)
        c.value(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(QString(role).replace(u'"', QLatin1String("\"\""))));
}

void PostgresEngine::connectAs(const QString &role, const QString &password, const QString &where)
{
    QSqlDatabase db = addConnection(m_connectionName, m_url, databaseOf(m_url), role, password);
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open()) {
        const QString text = db.lastError().databaseText().isEmpty() ? db.lastError().driverText() : db.lastError().databaseText();
        const int code = loginErrorCode(text);
        throw connectionError(where, code,
                              code == ErrorCode::InvalidLogin ? QStringLiteral("invalid username/password; logon denied") : text);
    }
}

void PostgresEngine::open(const QString &user, const QString &password)
{
    const QString role = roleName(user);
    if (!sqltext::isIdentifier(role))
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::InvalidLogin,
                              QStringLiteral("invalid username/password; logon denied"));
    connectAs(role, password, QStringLiteral("Session::connect"));
    m_user = user.trimmed().toUpper();
    m_owner = false;
    const AccountInfo info = account(m_user);
    if (info.mustChange && !m_ignoreExpiry) {
        close();
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::PasswordExpired,
                              QStringLiteral("the password has expired"));
    }
}

void PostgresEngine::openOwner()
{
    connectAs(m_url.userName(), m_url.password(), QStringLiteral("Session::connectOwner"));
    m_user = m_url.userName().toUpper();
    m_owner = true;
}

QString PostgresEngine::userName() const { return m_user; }

QString PostgresEngine::defaultSchema() const
{
    auto *self = const_cast<PostgresEngine *>(this);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT default_schema FROM kiv_accounts.users WHERE name = ?"));
    q.addBindValue(m_user);
    if (q.exec() && q.next() && !q.value(0).toString().isEmpty())
        return q.value(0).toString().toUpper();
    const QStringList all = self->schemas();
    return all.size() == 1 ? all.first() : QString();
}

// The schema is an identifier, quoted as one: a command of one round trip, where a
// statement with a bound value takes the driver three.
QString PostgresEngine::searchPathCommand(const QString &schema) const
{
    if (schema.isEmpty() || !sqltext::isIdentifier(schema))
        return {};
    return QStringLiteral("SET search_path TO ") + identifier(schema) + QStringLiteral(", public");
}

void PostgresEngine::applySchema(const QString &schema)
{
    const QString command = searchPathCommand(schema);
    if (!command.isEmpty())
        run(QStringLiteral("Session::setSchema"), command);
}

bool PostgresEngine::isAlive() const
{
    if (!isOpen())
        return false;
    const QVariant handle = database().driver()->handle();
    if (!isPgConnection(handle))
        return true;
    PGconn *conn = *static_cast<PGconn *const *>(handle.data());
    return conn && PQstatus(conn) == CONNECTION_OK;
}

void PostgresEngine::begin()
{
    if (m_autoCommit || m_inTransaction)
        return;
    run(QStringLiteral("Session::begin"), QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void PostgresEngine::commit()
{
    // The end of the transaction releases every savepoint.
    m_releaseSoon.clear();
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    run(QStringLiteral("Session::commit"), QStringLiteral("COMMIT"));
}

void PostgresEngine::rollback()
{
    discardWrites();
    m_releaseSoon.clear();
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    run(QStringLiteral("Session::rollback"), QStringLiteral("ROLLBACK"));
}

// The end of a transaction and the start of the next as one message to the server; false
// when the connection is not free for it (the caller then sends them one by one).
bool PostgresEngine::endAndBegin(const QString &where, const QString &commands)
{
    PGconn *conn = m_autoCommit || !m_inTransaction ? nullptr : directConnection();
    if (!conn)
        return false;
    m_releaseSoon.clear();
    m_inTransaction = false;
    // The commands run in turn; the first that fails stops the rest and is the result.
    const PgResult result(PQexec(conn, commands.toUtf8().constData()));
    if (!hasStatus(result, PGRES_COMMAND_OK)) {
        Error e = makeError(resultError(result.get(), conn), where, QString());
        e.setStatement(commands);
        throw e;
    }
    m_inTransaction = true;
    return true;
}

void PostgresEngine::commitAndBegin()
{
    flushWrites();
    if (!endAndBegin(QStringLiteral("Session::commit"), QStringLiteral("COMMIT; BEGIN")))
        Engine::commitAndBegin();
}

void PostgresEngine::rollbackAndBegin(const QString &schema)
{
    discardWrites();
    const QString path = searchPathCommand(schema);
    if (!endAndBegin(QStringLiteral("Session::rollback"),
                     QStringLiteral("ROLLBACK; ") + (path.isEmpty() ? QString() : path + QStringLiteral("; ")) + QStringLiteral("BEGIN")))
        Engine::rollbackAndBegin(schema);
}

// A routine call takes a savepoint and releases it: the release waits for the next
// savepoint command and travels with it, one round trip to the server instead of two.
void PostgresEngine::savepointCommand(const QString &where, const QString &command)
{
    QString text = command;
    if (!m_releaseSoon.isEmpty())
        text.prepend(QStringLiteral("RELEASE SAVEPOINT ") + identifier(std::exchange(m_releaseSoon, QString())) + u';');
    run(where, text);
}

void PostgresEngine::savepoint(const QString &name)
{
    savepointCommand(QStringLiteral("Session::savepoint"), QStringLiteral("SAVEPOINT ") + identifier(name));
}

void PostgresEngine::rollbackToSavepoint(const QString &name)
{
    // A savepoint whose release is still to be sent was made after this one, and goes with
    // the rollback; its release is not sent, since the transaction may be in error now.
    // So do the statements sent ahead.
    discardWrites();
    m_releaseSoon.clear();
    run(QStringLiteral("Session::rollbackToSavepoint"), QStringLiteral("ROLLBACK TO SAVEPOINT ") + identifier(name));
}

void PostgresEngine::releaseSavepoint(const QString &name)
{
    savepointCommand(QStringLiteral("Session::releaseSavepoint"), QStringLiteral("RELEASE SAVEPOINT ") + identifier(name));
}

void PostgresEngine::releaseSavepointSoon(const QString &name)
{
    if (!m_releaseSoon.isEmpty())
        releaseSavepoint(std::exchange(m_releaseSoon, QString()));
    m_releaseSoon = name;
}

bool PostgresEngine::wrapsStatements() const { return m_inTransaction; }
bool PostgresEngine::hasPendingChanges() const { return m_inTransaction; }
void PostgresEngine::beforeStatement(bool) {}

void PostgresEngine::setAutoCommit(bool on)
{
    Engine::setAutoCommit(on);
}

QString PostgresEngine::identifier(const QString &name) const
{
    QString n = name.toLower();
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

QVariant PostgresEngine::toDb(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return value.isNull() ? QVariant() : QVariant(canonicalText(value));
    default:
        return value;
    }
}

// CURRENT_TIMESTAMP and LOCALTIMESTAMP give the start of the transaction, which here
// may be hours old.
QString PostgresEngine::statementTimeSql() const
{
    return QStringLiteral("CAST(statement_timestamp() AS TIMESTAMP)");
}

QString PostgresEngine::rewriteStatement(const QString &sql) const
{
    // A statement that changes tables may change what a prepared statement reads, and a
    // sequence made again starts afresh.
    static const QRegularExpression changesTables(
        QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*(?:CREATE|ALTER|DROP|TRUNCATE)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (changesTables.match(sql).hasMatch()) {
        m_statements->forgetAll();
        m_sequences.clear();
    }
    // Table definitions name large objects BLOB and CLOB on every engine.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*(?:CREATE|ALTER)\\s+(?:GLOBAL\\s+TEMPORARY\\s+|TEMP\\s+)?TABLE\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!ddl.match(sql).hasMatch())
        return sql;
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clob(QStringLiteral("\\bCLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(blob, QStringLiteral("BYTEA"));
    out.replace(clob, QStringLiteral("TEXT"));
    return out;
}

Error PostgresEngine::makeError(const QSqlError &error, const QString &where, const QString &what) const
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    const QString state = error.nativeErrorCode();
    int code = ErrorCode::Unmapped;
    if (state == QLatin1String("23505"))
        code = ErrorCode::UniqueViolated;
    else if (state == QLatin1String("23503"))
        code = text.contains(QLatin1String("update or delete"), Qt::CaseInsensitive) ? ErrorCode::ChildRecordFound
                                                                                     : ErrorCode::ParentKeyNotFound;
    else if (state == QLatin1String("23502"))
        code = ErrorCode::CannotInsertNull;
    else if (state == QLatin1String("23514"))
        code = ErrorCode::CheckViolated;
    else if (state == QLatin1String("42P01") || state == QLatin1String("3F000"))
        code = ErrorCode::ObjectNotFound;
    else if (state == QLatin1String("42703") || state == QLatin1String("42883"))
        code = ErrorCode::InvalidIdentifier;
    else if (state == QLatin1String("42601"))
        code = ErrorCode::InvalidSql;
    else if (state.startsWith(QLatin1String("22")))
        code = ErrorCode::InvalidNumber;
    else if (state == QLatin1String("42501"))
        code = ErrorCode::InsufficientPrivileges;
    else if (state == QLatin1String("42P07") || state == QLatin1String("42710") || state == QLatin1String("42P06"))
        code = ErrorCode::NameInUse;
    else if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))
        code = ErrorCode::ResourceBusy;
    else if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")) || !isAlive())
        code = ErrorCode::ConnectionLost;
    else if (state.startsWith(QLatin1String("42")))
        code = ErrorCode::InvalidSql;
    return Error(code, where, what, text, state, engineName());
}

bool PostgresEngine::readsResultsWhole() const
{
    // The driver drops the unread rows of a forward-only result as soon as another
    // statement runs on the connection, and a scrollable one keeps the whole result in the
    // client library until the data set has taken the last row.
    return true;
}

bool PostgresEngine::execDirect(const QString &sql, const QVariantList &values, int *rowsAffected, QSqlError *error)
{
    // The driver prepares, runs and frees every statement with values: three round trips
    // to the server, and a byte array sent as hex text inside it. Such statements go
    // through the client library instead, prepared once per session and run by name, the
    // values as text and byte arrays in binary.
    if (values.isEmpty() || returnsRows(sql))
        return false;
    const sqltext::Positional numbered = sqltext::toNumbered(sql);
    const DirectValues direct(values, this);
    if (!m_sent.empty()) {
        if (canJoinPipeline(numbered.text) && !direct.hasLargeBytes() && numbered.names.size() == values.size()) {
            // With the statements sent before it, in one round trip.
            PGconn *conn = connectionOf(database());
            const StatementCache::Statement *statement = m_statements->prepared(conn, numbered.text, direct.count(), error);
            bool ran = false;
            if (PQsendQueryPrepared(conn, statement->name.constData(), direct.count(), direct.data.data(),
                                    direct.lengths.data(), direct.formats.data(), 0) == 1) {
                endPipeline([&](const PGresult *result) {
                    const ExecStatusType status = PQresultStatus(result);
                    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                        *rowsAffected = QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toInt();
                        ran = true;
                    } else if (status == PGRES_FATAL_ERROR && !error->isValid()) {
                        *error = resultError(result, conn);
                        m_statements->failed(numbered.text, *error);
                    }
                });
                if (!ran && !error->isValid())
                    *error = resultError(nullptr, conn);
                return true;
            }
        }
        flushWrites();
    }
    PGconn *conn = directConnection();
    if (!conn || numbered.names.size() != values.size() || !usesUtf8(conn))
        return false;
    const StatementCache::Statement *statement = m_statements->prepared(conn, numbered.text, int(values.size()), error);
    if (!statement)
        return true;
    const bool generic = direct.hasLargeBytes() && PQserverVersion(conn) >= 120000;
    if (generic && !setGenericPlans(conn, true, error))
        return true;
    PgResult result(PQexecPrepared(conn, statement->name.constData(), direct.count(), direct.data.data(),
                                   direct.lengths.data(), direct.formats.data(), 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        *rowsAffected = QByteArray(PQcmdTuples(result.get())).toInt();
        if (generic)
            setGenericPlans(conn, false, error);
    } else {
        *error = resultError(result.get(), conn);
        m_statements->failed(numbered.text, *error);
        // Inside a transaction the failure refuses the reset; the rollback that follows
        // the failure takes the setting back with the statement's other work.
        if (generic && PQtransactionStatus(conn) != PQTRANS_INERROR)
            PgResult(PQexec(conn, "RESET plan_cache_mode"));
    }
    return true;
}

// For the first runs of a prepared statement the server makes a plan for the values at
// hand, with a copy of each value in it. For a value of megabytes that copy, beside the
// ones the server reads the message into and builds the row from, is what makes the
// server hand its memory back to the system after each such statement and fault it in
// afresh for the next: it then stores bodies at half its rate. A statement with such a
// value runs with the plan made for any values, which reads the value where it arrived.
bool PostgresEngine::setGenericPlans(pg_conn *conn, bool on, QSqlError *error)
{
    const PgResult result(PQexec(conn, on ? "SET plan_cache_mode = force_generic_plan" : "RESET plan_cache_mode"));
    if (hasStatus(result, PGRES_COMMAND_OK))
        return true;
    *error = resultError(result.get(), conn);
    return false;
}

Engine::DirectRun PostgresEngine::queryDirect(const QString &sql, const QVariantList &values,
                                              std::unique_ptr<DirectRows> *rows, QSqlError *error,
                                              const RowReader *reader)
{
    // The driver reads a byte array as hex text and decodes it, taking several times its
    // size on the way. The statement is described once, when it is first prepared; only a
    // result whose every column decodes from binary as the driver decodes it is asked for
    // in binary.
    const sqltext::Positional numbered = sqltext::toNumbered(sql);
    if (!m_sent.empty()) {
        PGconn *conn = connectionOf(database());
        const StatementCache::Statement *statement =
            canJoinPipeline(numbered.text) && !reader && numbered.names.size() == values.size()
                ? m_statements->prepared(conn, numbered.text, int(values.size()), error)
                : nullptr;
        const DirectValues direct(values, this);
        if (statement && statement->decodable
            && PQsendQueryPrepared(conn, statement->name.constData(), direct.count(), direct.data.data(),
                                   direct.lengths.data(), direct.formats.data(), 1) == 1) {
            // The query reads after the statements sent before it, in one round trip.
            auto read = std::make_unique<PgBinaryRows>(statement->description.get(), nullptr);
            bool ran = false;
            endPipeline([&](const PGresult *result) {
                const ExecStatusType status = PQresultStatus(result);
                if (status == PGRES_TUPLES_OK) {
                    read->append(result);
                    ran = true;
                } else if (status == PGRES_FATAL_ERROR && !error->isValid()) {
                    *error = resultError(result, conn);
                    m_statements->failed(numbered.text, *error);
                }
            });
            if (ran && !error->isValid())
                *rows = std::move(read);
            else if (!error->isValid())
                *error = resultError(nullptr, conn);
            return DirectRun::Ran;
        }
        flushWrites();
    }
    PGconn *conn = directConnection();
    if (!conn || numbered.names.size() != values.size() || !usesUtf8(conn))
        return DirectRun::Declined;
    const StatementCache::Statement *statement = m_statements->prepared(conn, numbered.text, int(values.size()), error);
    if (!statement)
        return DirectRun::Refused;
    if (!statement->decodable)
        return DirectRun::Declined;
    // The rows are taken one by one as the server sends them: the whole result is not
    // kept twice, and the client decodes while the server is still sending.
    const DirectValues direct(values, this);
    if (!PQsendQueryPrepared(conn, statement->name.constData(), direct.count(), direct.data.data(),
                             direct.lengths.data(), direct.formats.data(), 1)) {
        *error = resultError(nullptr, conn);
        return DirectRun::Ran;
    }
    PQsetSingleRowMode(conn);
    auto read = std::make_unique<PgBinaryRows>(statement->description.get(), reader);
    bool failed = false;
    while (PgResult result{PQgetResult(conn)}) {
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            read->append(result.get());
        } else if (!failed) {
            // The rest of the results are read all the same: the connection is free again
            // only after the last one.
            *error = resultError(result.get(), conn);
            failed = true;
        }
    }
    if (failed)
        m_statements->failed(numbered.text, *error);
    else
        *rows = std::move(read);
    return DirectRun::Ran;
}

// ---- statements sent ahead ----------------------------------------------------------
// A run that does not wait for the outcome of its writes (RoutineCall::send in a
// WholeRun) sends them in the client library's pipeline: each costs no round trip of its
// own, and they reach the server with the next statement that waits for an answer.

namespace {

// At most this many statements wait in the pipeline: their answers must fit the
// connection's buffers while the client is not reading them.
constexpr size_t kMaxSent = 256;

} // namespace

bool PostgresEngine::canJoinPipeline(const QString &numberedText) const
{
    return m_sent.size() < kMaxSent && m_statements->has(connectionOf(database()), numberedText);
}

bool PostgresEngine::sendWrite(const QString &where, const QString &sql, const QVariantList &values)
{
    if (m_autoCommit || !m_inTransaction || returnsRows(sql))
        return false;
    PGconn *conn = connectionOf(database());
    const sqltext::Positional numbered = sqltext::toNumbered(sql);
    if (!conn || numbered.names.size() != values.size() || !usesUtf8(conn))
        return false;
    const DirectValues direct(values, this);
    if (direct.hasLargeBytes())
        return false;
    if (!canJoinPipeline(numbered.text)) {
        // Preparing waits for the server, as does a full pipeline.
        flushWrites();
        QSqlError error;
        if (!m_statements->prepared(conn, numbered.text, direct.count(), &error)) {
            Error e = makeError(error, where, QString());
            e.setStatement(sql);
            throw e;
        }
    }
    if (m_sent.empty() && (PQtransactionStatus(conn) != PQTRANS_INTRANS || PQenterPipelineMode(conn) != 1))
        return false;
    QSqlError error;
    const StatementCache::Statement *statement = m_statements->prepared(conn, numbered.text, direct.count(), &error);
    if (PQsendQueryPrepared(conn, statement->name.constData(), direct.count(), direct.data.data(),
                            direct.lengths.data(), direct.formats.data(), 0) != 1) {
        Error e = makeError(resultError(nullptr, conn), where, QString());
        e.setStatement(sql);
        discardWrites();
        if (m_sent.empty() && PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
            PQexitPipelineMode(conn);
        throw e;
    }
    m_sent.push_back({where, numbered.text});
    return true;
}

void PostgresEngine::flushWrites()
{
    if (!m_sent.empty())
        endPipeline();
}

void PostgresEngine::discardWrites()
{
    if (m_sent.empty())
        return;
    try {
        endPipeline();
    } catch (const Error &) {
        // Their work is being undone.
    }
}

void PostgresEngine::endPipeline(const std::function<void(const PGresult *)> &last)
{
    PGconn *conn = connectionOf(database());
    const std::vector<SentWrite> sent = std::exchange(m_sent, {});
    if (!conn)
        throw Error(ErrorCode::ConnectionLost, sent.front().where, QStringLiteral("the connection to the server is lost"));
    std::optional<Error> failure;
    const auto failed = [&](const SentWrite &w, const PGresult *result) {
        const QSqlError error = resultError(result, conn);
        m_statements->failed(w.text, error);
        if (!failure) {
            failure = makeError(error, w.where, QString());
            failure->setStatement(w.text);
        }
    };
    if (PQpipelineSync(conn) == 1) {
        // Each statement's results end with a null result; after a failure the rest of the
        // pipeline is skipped, which each of them reports.
        for (const SentWrite &w : sent) {
            while (PgResult result{PQgetResult(conn)}) {
                if (PQresultStatus(result.get()) == PGRES_FATAL_ERROR)
                    failed(w, result.get());
            }
        }
        if (last) {
            while (PgResult result{PQgetResult(conn)})
                last(result.get());
        }
        const PgResult sync{PQgetResult(conn)};
        if (!hasStatus(sync, PGRES_PIPELINE_SYNC) && !failure)
            failed(sent.back(), sync.get());
    } else {
        failed(sent.back(), nullptr);
    }
    if (PQexitPipelineMode(conn) != 1 && !failure)
        failed(sent.back(), nullptr);
    if (failure)
        throw *failure;
}

PGconn *PostgresEngine::directConnection() const
{
    PGconn *conn = connectionOf(database());
    // A result still being read belongs to the driver; it keeps the statement then.
    return conn && PQtransactionStatus(conn) != PQTRANS_ACTIVE ? conn : nullptr;
}

QList<ColumnInfo> PostgresEngine::describe(const QSqlRecord &record, const QString &sql) const
{
    QList<ColumnInfo> columns = Engine::describe(record, sql);
    for (int i = 0; i < columns.size(); ++i) {
        const QSqlField f = record.field(i);
        // NUMERIC(p) and NUMERIC(p,0) hold whole numbers.
        if (columns[i].type == FieldType::Float && f.length() > 0 && f.precision() == 0)
            columns[i].type = FieldType::LargeInt;
    }
    return columns;
}

bool PostgresEngine::objectExists(const QString &schema, const QString &name)
{
    return scalar(QStringLiteral("Session::objectExists"),
                  QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                                 " WHERE n.nspname = ? AND c.relname = ? AND c.relkind IN ('r','v','m','S','p','f')"),
                  {schema.toLower(), name.toLower()}).toInt() > 0;
}

bool PostgresEngine::schemaExists(const QString &schema)
{
    return scalar(QStringLiteral("Session::schemaExists"), QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = ?"),
                  {schema.toLower()}).toInt() > 0;
}

qint64 PostgresEngine::nextSequenceValue(const QString &schema, const QString &name)
{
    // Imports take an id for nearly every row they write. A session that keeps taking
    // values of a sequence takes them in growing blocks (at most 32) in one round trip,
    // as Oracle sequences keep a cache of values per session: what a session took and did
    // not use is a gap, as a rolled back nextval is.
    const QString sequence = identifier(schema) + u'.' + identifier(name);
    SequenceValues &values = m_sequences[sequence];
    if (values.ahead.empty()) {
        const int block = values.nextBlock;
        values.nextBlock = qMin(block * 2, 32);
        std::unique_ptr<DirectRows> rows;
        QSqlError error;
        const DirectRun ran = queryDirect(QStringLiteral("SELECT nextval(CAST(:SEQ AS regclass)) FROM generate_series(1, :N)"),
                                          {sequence, block}, &rows, &error, nullptr);
        if (ran == DirectRun::Ran && error.isValid())
            throw makeError(error, QStringLiteral("Session::nextSequenceValue"), name);
        if (ran == DirectRun::Ran && rows && rows->rowCount() > 0) {
            for (int i = rows->rowCount() - 1; i >= 0; --i)
                values.ahead.push_back(rows->value(i, 0).toLongLong());
        } else {
            return scalar(QStringLiteral("Session::nextSequenceValue"), QStringLiteral("SELECT nextval(CAST(? AS regclass))"),
                          {sequence}).toLongLong();
        }
    }
    const qint64 value = values.ahead.back();
    values.ahead.pop_back();
    return value;
}

void PostgresEngine::createSessionTables(const QString &schema)
{
    if (schema.isEmpty() || !objectExists(schema, QStringLiteral("KIV_SESSION_TABLES")))
        return;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT name, columns FROM %1.kiv_session_tables").arg(identifier(schema))))
        throw makeError(q.lastError(), QStringLiteral("Session::connect"), QStringLiteral("cannot read the per-session tables"));
    QList<QPair<QString, QString>> tables;
    while (q.next())
        tables.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    // A session that names its schema again keeps the tables it has (and the server says
    // nothing about them).
    QSet<QString> existing;
    if (!q.exec(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = pg_my_temp_schema()")))
        throw makeError(q.lastError(), QStringLiteral("Session::connect"), QStringLiteral("cannot read the per-session tables"));
    while (q.next())
        existing.insert(q.value(0).toString().toLower());
    q.finish();
    for (const auto &t : tables) {
        if (sqltext::isIdentifier(t.first) && !existing.contains(t.first.toLower()))
            run(QStringLiteral("Session::connect"),
                QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(identifier(t.first), t.second));
    }
}

QString PostgresEngine::passwordVerifier(const QString &role, const QString &password) const
{
    // The server gets a SCRAM verifier made here, never the password itself.
    const QVariant handle = database().driver()->handle();
    if (!isPgConnection(handle))
        throw Error(ErrorCode::NotLoggedOn, QStringLiteral("Accounts"), QStringLiteral("no connection"));
    PGconn *conn = *static_cast<PGconn *const *>(handle.data());
    const QByteArray pw = password.toUtf8();
    const QByteArray user = role.toUtf8();
    char *verifier = PQencryptPasswordConn(conn, pw.constData(), user.constData(), "scram-sha-256");
    if (!verifier)
        throw Error(ErrorCode::Unmapped, QStringLiteral("Accounts"), QStringLiteral("cannot encrypt the password"),
                    QString::fromUtf8(PQerrorMessage(conn)), QString(), engineName());
    const QString out = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return out;
}

AccountInfo PostgresEngine::account(const QString &user)
{
    AccountInfo info;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT r.rolcanlogin, COALESCE(u.must_change, false), u.name IS NOT NULL"
                             " FROM pg_roles r LEFT JOIN kiv_accounts.users u ON u.name = ?"
                             " WHERE r.rolname = ?"));
    q.addBindValue(user.toUpper());
    q.addBindValue(roleName(user));
    if (!q.exec())
        throw makeError(q.lastError(), QStringLiteral("Accounts"), QStringLiteral("cannot read the accounts"));
    if (q.next() && q.value(2).toBool()) {
        info.exists = true;
        info.locked = !q.value(0).toBool();
        info.mustChange = q.value(1).toBool();
    }
    return info;
}

void PostgresEngine::requireUser(const QString &user)
{
    if (!account(user).exists)
        throw Error(ErrorCode::UserNotFound, QStringLiteral("Accounts"),
                    QStringLiteral("user %1 does not exist").arg(user.toUpper()), QString(), QString(), engineName());
}

void PostgresEngine::createUser(const QString &user, const QString &password, const QString &schema)
{
    if (roleExists(user))
        throw Error(ErrorCode::UserExists, QStringLiteral("Accounts::createUser"),
                    QStringLiteral("user name %1 conflicts with another user or role").arg(user.toUpper()),
                    QString(), QString(), engineName());
    const QString role = roleName(user);
    run(QStringLiteral("Accounts::createUser"),
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(identifier(role), quoteLiteral(passwordVerifier(role, password))));
    run(QStringLiteral("Accounts::createUser"),
        QStringLiteral("INSERT INTO kiv_accounts.users (name, default_schema) VALUES (?, ?)"),
        {user.toUpper(), schema.isEmpty() ? QVariant() : QVariant(schema.toUpper())});
    if (!schema.isEmpty()) {
        const QString access = databaseOf(m_url).toLower() + u'_' + schema.toLower();
        if (roleExists(access))
            run(QStringLiteral("Accounts::createUser"), QStringLiteral("GRANT %1 TO %2").arg(identifier(access), identifier(role)));
    }
}

void PostgresEngine::dropUser(const QString &user)
{
    requireUser(user);
    run(QStringLiteral("Accounts::dropUser"), QStringLiteral("DELETE FROM kiv_accounts.users WHERE name = ?"), {user.toUpper()});
    run(QStringLiteral("Accounts::dropUser"), QStringLiteral("DROP ROLE %1").arg(identifier(roleName(user))));
}

void PostgresEngine::setPassword(const QString &user, const QString &password)
{
    requireUser(user);
    const QString role = roleName(user);
    const QString verifier = passwordVerifier(role, password);
    if (role == roleName(m_user) && !m_owner) {
        // One's own password goes through the routine that also ends a forced change.
        scalar(QStringLiteral("Accounts::setPassword"), QStringLiteral("SELECT kiv_accounts.change_password(?)"), {verifier});
        return;
    }
    run(QStringLiteral("Accounts::setPassword"),
        QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(identifier(role), quoteLiteral(verifier)));
    run(QStringLiteral("Accounts::setPassword"), QStringLiteral("UPDATE kiv_accounts.users SET must_change = false WHERE name = ?"),
        {user.toUpper()});
}

void PostgresEngine::setLocked(const QString &user, bool locked)
{
    requireUser(user);
    run(QStringLiteral("Accounts::lock"),
        QStringLiteral("ALTER ROLE %1 %2").arg(identifier(roleName(user)), locked ? QStringLiteral("NOLOGIN") : QStringLiteral("LOGIN")));
}

void PostgresEngine::setMustChange(const QString &user, bool mustChange)
{
    requireUser(user);
    run(QStringLiteral("Accounts::expirePassword"), QStringLiteral("UPDATE kiv_accounts.users SET must_change = ? WHERE name = ?"),
        {mustChange, user.toUpper()});
}

void PostgresEngine::createRole(const QString &role)
{
    if (roleExists(role))
        return;
    // Roles belong to the whole cluster: another server may create the same one at once.
    run(QStringLiteral("Accounts::createRole"),
        QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$")
            .arg(identifier(roleName(role))));
}

// Longer names the server would cut short, so that two of them could name one role.
int PostgresEngine::maxRoleNameLength()
{
    if (m_maxIdentifierLength == 0)
        m_maxIdentifierLength = scalar(QStringLiteral("Accounts"), QStringLiteral("SHOW max_identifier_length")).toInt();
    return m_maxIdentifierLength;
}

bool PostgresEngine::roleExists(const QString &role)
{
    return scalar(QStringLiteral("Accounts::roleExists"), QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"),
                  {roleName(role)}).toInt() > 0;
}

void PostgresEngine::grantRole(const QString &user, const QString &role, bool admin)
{
    requireUser(user);
    if (!roleExists(role))
        throw Error(ErrorCode::RoleNotFound, QStringLiteral("Accounts::grantRole"),
                    QStringLiteral("role %1 does not exist").arg(role.toUpper()), QString(), QString(), engineName());
    run(QStringLiteral("Accounts::grantRole"),
        QStringLiteral("GRANT %1 TO %2%3").arg(identifier(roleName(role)), identifier(roleName(user)),
                                               admin ? QStringLiteral(" WITH ADMIN OPTION") : QString()));
}

void PostgresEngine::revokeRole(const QString &user, const QString &role)
{
    run(QStringLiteral("Accounts::revokeRole"),
        QStringLiteral("REVOKE %1 FROM %2").arg(identifier(roleName(role)), identifier(roleName(user))));
}

bool PostgresEngine::hasAdminOption(const QString &user, const QString &role)
{
    return scalar(QStringLiteral("Accounts::hasAdminOption"),
                  QStringLiteral("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid"
                                 " JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = ? AND r.rolname = ? AND m.admin_option"),
                  {roleName(user), roleName(role)}).toInt() > 0;
}

QStringList PostgresEngine::rolesOf(const QString &user)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT upper(r.rolname) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid"
                             " JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = ? ORDER BY 1"));
    q.addBindValue(roleName(user));
    if (!q.exec())
        throw makeError(q.lastError(), QStringLiteral("Accounts::rolesOf"), QString());
    QStringList roles;
    const QString schemaRolePrefix = databaseOf(m_url).toUpper() + u'_';
    while (q.next()) {
        const QString r = q.value(0).toString();
        if (!r.startsWith(schemaRolePrefix))
            roles << r;
    }
    return roles;
}

void PostgresEngine::grantAccountAdmin(const QString &user)
{
    QuietNotices quiet(this);
    requireUser(user);
    const QString role = identifier(roleName(user));
    const QString where = QStringLiteral("Accounts::grantAccountAdmin");
    run(where, QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(role));
    // The administrator hands the schemas' login kinds on to the logins it makes.
    for (const QString &schema : schemas()) {
        for (LoginKind kind : {LoginKind::Reader, LoginKind::Operator, LoginKind::Administrator, LoginKind::LoadServer}) {
            const QString kindRole = schemaRole(schema, kind);
            if (roleExists(kindRole))
                run(where, QStringLiteral("GRANT %1 TO %2 WITH ADMIN OPTION").arg(identifier(kindRole), role));
        }
    }
}

QString PostgresEngine::schemaRole(const QString &schema, LoginKind kind) const
{
    return databaseOf(m_url).toLower() + u'_' + schema.toLower() + kindSuffix(kind);
}

// The schema's roles and its access groups' ("<database>_<schema>_group<ACCESSID>", ten
// digits at most) must keep their whole names: the server cuts longer ones, so that the
// login kinds' roles, or two groups', would become one role with the rights of both.
void PostgresEngine::requireWholeRoleNames(const QString &schema)
{
    const qsizetype longest = schemaRole(schema, LoginKind::Reader).size() + qsizetype(qstrlen("_group")) + 10;
    if (longest > maxRoleNameLength())
        throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("ServerAdmin::createSchema"),
                    QStringLiteral("the database %1 and the schema %2 make role names of up to %3 characters; the server keeps %4")
                        .arg(databaseOf(m_url), schema.toUpper())
                        .arg(longest)
                        .arg(maxRoleNameLength()),
                    QString(), QString(), engineName());
}

void PostgresEngine::createSchemaRoles(const QString &schema)
{
    requireWholeRoleNames(schema);
    QuietNotices quiet(this);
    const QString where = QStringLiteral("ServerAdmin::createSchema");
    const QString base = identifier(schemaRole(schema, LoginKind::Reader));
    // Roles belong to the whole cluster: another server may create the same one at once.
    run(where, QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$").arg(base));
    for (LoginKind kind : kWritingKinds) {
        const QString role = identifier(schemaRole(schema, kind));
        run(where, QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$").arg(role));
        run(where, QStringLiteral("GRANT %1 TO %2").arg(base, role));
    }
    // Logins live in the server's account table; administrators keep them.
    run(where, QStringLiteral("GRANT INSERT, UPDATE, DELETE ON kiv_accounts.users TO %1")
                   .arg(identifier(schemaRole(schema, LoginKind::Administrator))));
}

void PostgresEngine::createSchema(const QString &schema)
{
    requireWholeRoleNames(schema);
    if (schemaExists(schema))
        throw Error(ErrorCode::NameInUse, QStringLiteral("ServerAdmin::createSchema"),
                    QStringLiteral("schema %1 exists").arg(schema.toUpper()), QString(), QString(), engineName());
    const QString s = identifier(schema);
    const QString where = QStringLiteral("ServerAdmin::createSchema");
    run(where, QStringLiteral("CREATE SCHEMA %1").arg(s));
    run(where, QStringLiteral("CREATE TABLE %1.kiv_session_tables (name varchar(30) PRIMARY KEY, columns text NOT NULL)").arg(s));
    createSchemaRoles(schema);
    const QString base = identifier(schemaRole(schema, LoginKind::Reader));
    run(where, QStringLiteral("GRANT SELECT ON %1.kiv_session_tables TO %2").arg(s, base));
    setDefaultPrivileges(schema);
}

// Every login reads what the owner makes in the schema; a table nobody has classified
// yet is written by administrators only, until the installer sets its privileges.
// Schemas made before the login kinds existed let every login write every table.
void PostgresEngine::setDefaultPrivileges(const QString &schema)
{
    const QString where = QStringLiteral("ServerAdmin::createSchema");
    const QString s = identifier(schema);
    const QString base = identifier(schemaRole(schema, LoginKind::Reader));
    const QString admin = identifier(schemaRole(schema, LoginKind::Administrator));
    run(where, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(s, base));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 REVOKE INSERT, UPDATE, DELETE ON TABLES FROM %2").arg(s, base));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 REVOKE UPDATE ON SEQUENCES FROM %2").arg(s, base));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON TABLES TO %2").arg(s, base));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT INSERT, UPDATE, DELETE ON TABLES TO %2").arg(s, admin));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT USAGE, SELECT ON SEQUENCES TO %2").arg(s, base));
    run(where, QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT EXECUTE ON FUNCTIONS TO %2").arg(s, base));
}

void PostgresEngine::applyTablePrivileges(const QString &schema, const QList<TablePrivilege> &tables)
{
    QuietNotices quiet(this);
    const QString where = QStringLiteral("ServerAdmin::applyTablePrivileges");
    const QString s = identifier(schema);
    createSchemaRoles(schema);
    const QString base = identifier(schemaRole(schema, LoginKind::Reader));
    const QString op = identifier(schemaRole(schema, LoginKind::Operator));
    const QString admin = identifier(schemaRole(schema, LoginKind::Administrator));
    const QString loader = identifier(schemaRole(schema, LoginKind::LoadServer));
    const QString all = QStringList{base, op, admin, loader}.join(QStringLiteral(", "));
    for (const char *ddl : kAccountObjects)
        run(where, QLatin1String(ddl));

    setDefaultPrivileges(schema);
    run(where, QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(s, all));
    run(where, QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2").arg(s, all));
    run(where, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(s, base));
    run(where, QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(s, base));
    run(where, QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2").arg(s, base));

    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT upper(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE n.nspname = ? AND c.relkind IN ('r', 'p')"));
    q.addBindValue(schema.toLower());
    if (!q.exec())
        throw makeError(q.lastError(), where, QStringLiteral("cannot list the tables"));
    QStringList existing;
    while (q.next())
        existing << q.value(0).toString();
    q.finish();

    QHash<QString, TablePrivilege> listed;
    for (const TablePrivilege &t : tables)
        listed.insert(t.table.toUpper(), t);
    QHash<QString, QStringList> writable; // role -> tables
    for (const QString &table : existing) {
        const auto it = listed.constFind(table);
        const TableWriters writers = it == listed.cend() ? TableWriters::Administrators : it->writers;
        const QString t = s + u'.' + identifier(table);
        if (writers != TableWriters::Nobody)
            writable[admin] << t;
        if (writers == TableWriters::Operators)
            writable[op] << t;
        if (writers == TableWriters::LoadServer || writers == TableWriters::ServicesAndLoadServer)
            writable[loader] << t;
        if (writers == TableWriters::OwnRows) {
            writable[base] << t;
            restrictToOwnRows(t, identifier(it->loginColumn), base, admin);
        } else if (it != listed.cend() && !it->passwordChangeColumn.isEmpty()) {
            allowPasswordChangeMark(t, identifier(it->loginColumn), identifier(it->passwordChangeColumn), base, admin);
        }
    }
    for (auto it = writable.cbegin(); it != writable.cend(); ++it)
        run(where, QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(it.value().join(QStringLiteral(", ")), it.key()));
}

// The server tries to compress every large value it stores, on a copy of it as large as
// the value: for a software body of megabytes that copy (beside the ones the server
// reads the message into and builds the row from) makes the server hand its memory back
// to the system after each body and fault it in afresh for the next, which halves the
// rate at which it stores bodies, and bodies are mostly compressed files already.
void PostgresEngine::applyColumnStorage(const QString &schema)
{
    const QString where = QStringLiteral("ServerAdmin::applyColumnStorage");
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                             " JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relkind IN ('r', 'p')"
                             " AND a.attnum > 0 AND NOT a.attisdropped AND a.atttypid = 'bytea'::regtype"
                             " AND a.attstorage <> 'e' ORDER BY 1, 2"));
    q.addBindValue(schema.toLower());
    if (!q.exec())
        throw makeError(q.lastError(), where, QStringLiteral("cannot list the byte columns"));
    QList<QPair<QString, QString>> columns;
    while (q.next())
        columns.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    // The names as the catalogue spells them, quoted as they are.
    const auto quoted = [](QString name) { return u'"' + name.replace(u'"', QLatin1String("\"\"")) + u'"'; };
    for (const auto &[table, column] : columns)
        run(where, QStringLiteral("ALTER TABLE %1.%2 ALTER COLUMN %3 SET STORAGE EXTERNAL")
                       .arg(identifier(schema), quoted(table), quoted(column)));
}

// Every login reads every row and changes its own; administrators change every row.
void PostgresEngine::restrictToOwnRows(const QString &table, const QString &column, const QString &base, const QString &admin)
{
    const QString where = QStringLiteral("ServerAdmin::applyTablePrivileges");
    const QString own = QStringLiteral("%1 = upper(session_user)").arg(column);
    dropOwnPolicies(table);
    run(where, QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table));
    run(where, QStringLiteral("CREATE POLICY kiv_read ON %1 FOR SELECT USING (true)").arg(table));
    run(where, QStringLiteral("CREATE POLICY kiv_own ON %1 FOR ALL TO %2 USING (%3) WITH CHECK (%3)").arg(table, base, own));
    run(where, QStringLiteral("CREATE POLICY kiv_admin ON %1 FOR ALL TO %2 USING (true) WITH CHECK (true)").arg(table, admin));
}

// Every login reads every row; administrators change every row; a login clears the mark
// of its own row that tells it to change its password, once it has changed it.
void PostgresEngine::allowPasswordChangeMark(const QString &table, const QString &loginColumn, const QString &markColumn,
                                             const QString &base, const QString &admin)
{
    const QString where = QStringLiteral("ServerAdmin::applyTablePrivileges");
    dropOwnPolicies(table);
    run(where, QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table));
    run(where, QStringLiteral("CREATE POLICY kiv_read ON %1 FOR SELECT USING (true)").arg(table));
    run(where, QStringLiteral("CREATE POLICY kiv_admin ON %1 FOR ALL TO %2 USING (true) WITH CHECK (true)").arg(table, admin));
    run(where, QStringLiteral("CREATE POLICY kiv_own ON %1 FOR UPDATE TO %2 USING (%3 = upper(session_user))"
                              " WITH CHECK (%3 = upper(session_user) AND %4 = 0 AND kiv_accounts.password_changed_now())")
                   .arg(table, base, loginColumn, markColumn));
    run(where, QStringLiteral("GRANT UPDATE (%1) ON %2 TO %3").arg(markColumn, table, base));
}

void PostgresEngine::dropOwnPolicies(const QString &table)
{
    for (const char *policy : {"kiv_read", "kiv_own", "kiv_admin"})
        run(QStringLiteral("ServerAdmin::applyTablePrivileges"),
            QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(QLatin1String(policy), table));
}

void PostgresEngine::setLoginKind(const QString &user, const QString &schema, LoginKind kind)
{
    QuietNotices quiet(this);
    requireUser(user);
    const QString where = QStringLiteral("Accounts::setLoginKind");
    const QString login = identifier(roleName(user));
    if (!roleExists(schemaRole(schema, LoginKind::Reader)))
        throw Error(ErrorCode::RoleNotFound, where, QStringLiteral("schema %1 has no login roles").arg(schema.toUpper()),
                    QString(), QString(), engineName());
    run(where, QStringLiteral("GRANT %1 TO %2").arg(identifier(schemaRole(schema, LoginKind::Reader)), login));
    for (LoginKind other : kWritingKinds) {
        if (other != kind && hasMembership(user, schemaRole(schema, other)))
            run(where, QStringLiteral("REVOKE %1 FROM %2").arg(identifier(schemaRole(schema, other)), login));
    }
    if (kind != LoginKind::Reader)
        run(where, QStringLiteral("GRANT %1 TO %2").arg(identifier(schemaRole(schema, kind)), login));
    // A load server answers agents while operators work: it waits for an operator's lock
    // as long as the embedded engine waits for its writer, then fails as busy (ORA-00054),
    // which its agents retry, instead of waiting as long as the operator's transaction.
    // An agent told that its status is stored drops it, so the load server's commits reach
    // the log on disk before they are answered, also on a server whose default trades the
    // last commits before a crash for speed (synchronous_commit = off).
    const QList<std::pair<QString, QString>> loadServerSettings{
        {QStringLiteral("lock_timeout"), QStringLiteral("'%1ms'").arg(kLoadServerLockWaitMs)},
        {QStringLiteral("synchronous_commit"), QStringLiteral("on")}};
    for (const auto &[setting, value] : loadServerSettings) {
        if (kind == LoginKind::LoadServer) {
            run(where, QStringLiteral("ALTER ROLE %1 SET %2 = %3").arg(login, setting, value));
        } else if (scalar(where,
                          QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole, "
                                         "unnest(s.setconfig) c WHERE r.rolname = ? AND c LIKE ?"),
                          {roleName(user), setting + QStringLiteral("=%")})
                       .toInt()
                   > 0) {
            run(where, QStringLiteral("ALTER ROLE %1 RESET %2").arg(login, setting));
        }
    }
    if (kind == LoginKind::Administrator) {
        grantAccountAdmin(user);
        return;
    }
    // A login that is no administrator any more makes no logins either.
    if (scalar(where, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ? AND rolcreaterole"), {roleName(user)}).toInt() > 0)
        run(where, QStringLiteral("ALTER ROLE %1 NOCREATEROLE").arg(login));
    for (LoginKind any : {LoginKind::Reader, LoginKind::Operator, LoginKind::Administrator, LoginKind::LoadServer}) {
        const QString role = schemaRole(schema, any);
        if (hasAdminOption(user, role))
            run(where, QStringLiteral("REVOKE ADMIN OPTION FOR %1 FROM %2").arg(identifier(role), login));
    }
}

bool PostgresEngine::hasMembership(const QString &user, const QString &role)
{
    return scalar(QStringLiteral("Accounts"),
                  QStringLiteral("SELECT COUNT(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid"
                                 " JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = ? AND r.rolname = ?"),
                  {roleName(user), role}).toInt() > 0;
}

void PostgresEngine::dropSchema(const QString &schema)
{
    if (!schemaExists(schema))
        throw Error(ErrorCode::ObjectNotFound, QStringLiteral("ServerAdmin::dropSchema"),
                    QStringLiteral("schema %1 does not exist").arg(schema.toUpper()), QString(), QString(), engineName());
    run(QStringLiteral("ServerAdmin::dropSchema"), QStringLiteral("DROP SCHEMA %1 CASCADE").arg(identifier(schema)));
}

QStringList PostgresEngine::schemas()
{
    QSqlQuery q(database());
    QStringList names;
    if (q.exec(QStringLiteral("SELECT upper(nspname) FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND nspname NOT IN"
                              " ('information_schema', 'public', 'kiv_accounts') ORDER BY 1")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

} // namespace db
