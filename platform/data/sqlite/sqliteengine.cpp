#include "sqliteengine.h"

#include "../packageregistry.h"
#include "../sqlfunction.h"
#include "../field.h"
#include "../sqltext_p.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QPasswordDigestor>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlField>
#include <QtSql/QSqlQuery>

#include <sqlite3.h>

namespace db {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kHashIterations = 100000;
const char *kServerFile = "server.db";

const char *kAccountTables[] = {
    "CREATE TABLE IF NOT EXISTS KIV_USERS (NAME TEXT PRIMARY KEY, SALT BLOB NOT NULL, HASH BLOB NOT NULL,"
    " ITERATIONS INTEGER NOT NULL, LOCKED INTEGER NOT NULL DEFAULT 0, MUST_CHANGE INTEGER NOT NULL DEFAULT 0,"
    " DEFAULT_SCHEMA TEXT)",
    "CREATE TABLE IF NOT EXISTS KIV_ROLES (NAME TEXT PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS KIV_USER_ROLES (USER_NAME TEXT NOT NULL, ROLE_NAME TEXT NOT NULL,"
    " ADMIN_OPTION INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (USER_NAME, ROLE_NAME))",
    "CREATE TABLE IF NOT EXISTS KIV_SCHEMAS (NAME TEXT PRIMARY KEY)",
};

QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return salt;
}

// Compares without an early exit, so timing tells nothing about the hash.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The server's files hold password hashes and every schema's data: only their owner
// reads or writes them. SQLite gives its journal files the mode of the database file, so
// making each database file before SQLite does is enough.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnly | QFileDevice::ExeOwner;

void createOwnerOnlyFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    // An empty file is an empty database to SQLite.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(kOwnerOnly))
        throw Error(ErrorCode::Unmapped, QStringLiteral("ServerAdmin"),
                    QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
}

QSqlDatabase openServerFile(const QString &connection, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return db;
}

QVariant fromSqlite(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void toSqlite(sqlite3_context *ctx, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) { sqlite3_result_null(ctx); return; }
    switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float:
        sqlite3_result_double(ctx, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = canonicalText(v).toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

void callFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *fn = static_cast<const SqlFunction *>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args << fromSqlite(argv[i]);
    try {
        toSqlite(ctx, fn->evaluate(args));
    } catch (const std::exception &e) {
        // The engine reports this as the statement's error.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void deleteFunction(void *p) { delete static_cast<SqlFunction *>(p); }

// current_user(): the login of the connection that runs the statement, as CURRENT_USER
// is on the server engine.
void currentUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *engine = static_cast<const SqliteEngine *>(sqlite3_user_data(ctx));
    const QByteArray user = engine->userName().toUtf8();
    sqlite3_result_text(ctx, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

} // namespace

SqliteEngine::SqliteEngine(const QString &folder) : Engine(folder), m_folder(QDir::cleanPath(folder)) {}
SqliteEngine::~SqliteEngine() = default;

QString SqliteEngine::engineName() const { return QStringLiteral("sqlite"); }

bool SqliteEngine::hasCapability(Session::Capability capability) const
{
    switch (capability) {
    case Session::Capability::Savepoints:
    case Session::Capability::TemporaryTables:
        return true;
    default:
        return false;
    }
}

QString SqliteEngine::displayServer() const { return m_folder; }

bool SqliteEngine::serverExists(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QLatin1String(kServerFile)));
}

void SqliteEngine::createServer(const QString &folder)
{
    // A folder made here is its owner's only; a folder that was there keeps its mode.
    const bool made = !QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        throw Error(ErrorCode::UnknownServer, QStringLiteral("ServerAdmin::createServer"),
                    QStringLiteral("cannot create folder %1").arg(folder));
    if (made)
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    createOwnerOnlyFile(QDir(folder).filePath(QLatin1String(kServerFile)));
    SqliteEngine engine(folder);
    engine.openFile();
    for (const char *ddl : kAccountTables)
        engine.run(QStringLiteral("ServerAdmin::createServer"), QLatin1String(ddl));
    engine.close();
}

void SqliteEngine::dropServer(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        throw Error(ErrorCode::Unmapped, QStringLiteral("ServerAdmin::dropServer"),
                    QStringLiteral("cannot remove %1").arg(folder));
}

void SqliteEngine::openFile()
{
    const QString path = QDir(m_folder).filePath(QLatin1String(kServerFile));
    if (!QFileInfo::exists(path) && !QFileInfo(m_folder).isDir())
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::UnknownServer,
                              QStringLiteral("server folder does not exist"));
    QSqlDatabase db = openServerFile(m_connectionName, path);
    if (!db.open())
        throw makeError(db.lastError(), QStringLiteral("Session::connect"), QStringLiteral("cannot open the server"));
    run(QStringLiteral("Session::connect"), QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("Session::connect"), QStringLiteral("PRAGMA foreign_keys=ON"));
    // LIKE compares case, as on the server engine.
    run(QStringLiteral("Session::connect"), QStringLiteral("PRAGMA case_sensitive_like=ON"));
}

void SqliteEngine::attachSchemas()
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT NAME FROM KIV_SCHEMAS ORDER BY NAME")))
        throw makeError(q.lastError(), QStringLiteral("Session::connect"), QStringLiteral("cannot read the schema list"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    for (const QString &name : names) {
        run(QStringLiteral("Session::connect"), QStringLiteral("ATTACH DATABASE ? AS ") + identifier(name),
            {schemaFile(name)});
        run(QStringLiteral("Session::connect"), QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(identifier(name)));
    }
}

void SqliteEngine::open(const QString &user, const QString &password)
{
    if (!serverExists(m_folder))
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::UnknownServer,
                              QStringLiteral("no server in this folder"));
    openFile();
    const QString name = user.trimmed().toUpper();
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT SALT, HASH, ITERATIONS, LOCKED, MUST_CHANGE, DEFAULT_SCHEMA FROM KIV_USERS WHERE NAME = ?"));
    q.addBindValue(name);
    if (!q.exec()) {
        close();
        throw makeError(q.lastError(), QStringLiteral("Session::connect"), QStringLiteral("cannot read the accounts"));
    }
    // A missing user costs the same hashing as a wrong password.
    const bool found = q.next();
    const QByteArray salt = found ? q.value(0).toByteArray() : QByteArray(16, 'x');
    const int iterations = found ? q.value(2).toInt() : kHashIterations;
    const bool match = sameBytes(hashPassword(password, salt, iterations), found ? q.value(1).toByteArray() : QByteArray());
    const bool locked = found && q.value(3).toInt() != 0;
    const bool mustChange = found && q.value(4).toInt() != 0;
    const QString schema = found ? q.value(5).toString() : QString();
    q.finish();
    if (!found || !match) {
        close();
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::InvalidLogin,
                              QStringLiteral("invalid username/password; logon denied"));
    }
    if (locked) {
        close();
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::AccountLocked, QStringLiteral("the account is locked"));
    }
    if (mustChange && !m_ignoreExpiry) {
        close();
        throw connectionError(QStringLiteral("Session::connect"), ErrorCode::PasswordExpired, QStringLiteral("the password has expired"));
    }
    m_user = name;
    m_defaultSchema = schema.toUpper();
    attachSchemas();
    registerFunctions();
}

void SqliteEngine::openOwner()
{
    if (!serverExists(m_folder))
        throw connectionError(QStringLiteral("Session::connectOwner"), ErrorCode::UnknownServer,
                              QStringLiteral("no server in this folder"));
    openFile();
    m_user = QStringLiteral("SYSTEM");
    attachSchemas();
    registerFunctions();
}

void SqliteEngine::close()
{
    m_inTransaction = false;
    Engine::close();
}

QString SqliteEngine::userName() const { return m_user; }

QString SqliteEngine::defaultSchema() const
{
    if (!m_defaultSchema.isEmpty())
        return m_defaultSchema;
    const QStringList all = const_cast<SqliteEngine *>(this)->schemas();
    return all.size() == 1 ? all.first() : QString();
}

void SqliteEngine::applySchema(const QString &schema) { m_currentSchema = schema.toUpper(); }

void SqliteEngine::begin() {}

void SqliteEngine::commit()
{
    if (!m_inTransaction)
        return;
    run(QStringLiteral("Session::commit"), QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void SqliteEngine::rollback()
{
    if (!m_inTransaction)
        return;
    run(QStringLiteral("Session::rollback"), QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

void SqliteEngine::beforeStatement(bool writes)
{
    if (!writes || m_autoCommit || m_inTransaction)
        return;
    // Take the write lock now: a deferred upgrade could fail with a stale snapshot
    // when another process wrote in between.
    run(QStringLiteral("Session::execute"), QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

bool SqliteEngine::wrapsStatements() const { return false; }
bool SqliteEngine::hasPendingChanges() const { return m_inTransaction; }

QString SqliteEngine::identifier(const QString &name) const
{
    return u'"' + name.toUpper() + u'"';
}

QVariant SqliteEngine::toDb(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return value.isNull() ? QVariant() : QVariant(canonicalText(value));
    case QMetaType::Bool:
        return value.isNull() ? QVariant() : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

// 'now' is fixed for the length of one statement; without 'localtime' it is UTC.
QString SqliteEngine::statementTimeSql() const
{
    return QStringLiteral("datetime('now', 'localtime')");
}

QString SqliteEngine::rewriteStatement(const QString &text) const
{
    // An object created or dropped without a schema goes into the session's schema, as a
    // search path would place it, not into the account file.
    static const QRegularExpression unqualified(
        QStringLiteral("^(\\s*(?:--[^\\n]*\\n\\s*)*(?:CREATE|DROP)\\s+(?:UNIQUE\\s+)?(?:TABLE|VIEW|INDEX|SEQUENCE|TRIGGER)\\s+"
                       "(?:IF\\s+(?:NOT\\s+)?EXISTS\\s+)?)([A-Za-z_][A-Za-z0-9_$#]*)(?![A-Za-z0-9_$#]|\\s*\\.)"),
        QRegularExpression::CaseInsensitiveOption);
    QString sql = text;
    if (!m_currentSchema.isEmpty()) {
        const auto m = unqualified.match(sql);
        if (m.hasMatch())
            sql = m.captured(1) + m_currentSchema + u'.' + m.captured(2) + sql.mid(m.capturedEnd(2));
    }
    // Sequences are rows of the schema's KIV_SEQUENCES table here.
    static const QRegularExpression seq(
        QStringLiteral("^\\s*(?:--[^\\n]*\\n\\s*)*CREATE\\s+SEQUENCE\\s+(?:([A-Za-z][A-Za-z0-9_$#]*)\\.)?([A-Za-z][A-Za-z0-9_$#]*)"
                       "(?:\\s+START\\s+WITH\\s+(\\d+))?(?:\\s+INCREMENT\\s+BY\\s+1)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = seq.match(sql);
    if (!m.hasMatch())
        return sql;
    const QString schema = m.captured(1);
    const qint64 start = m.captured(3).isEmpty() ? 1 : m.captured(3).toLongLong();
    return QStringLiteral("INSERT INTO %1KIV_SEQUENCES (NAME, VALUE) VALUES ('%2', %3)")
        .arg(schema.isEmpty() ? QString() : identifier(schema) + u'.', m.captured(2).toUpper())
        .arg(start - 1);
}

Error SqliteEngine::makeError(const QSqlError &error, const QString &where, const QString &what) const
{
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    const QString native = error.nativeErrorCode();
    int code = ErrorCode::Unmapped;
    auto has = [&](const char *s) { return text.contains(QLatin1String(s), Qt::CaseInsensitive); };
    if (has("UNIQUE constraint") || has("PRIMARY KEY constraint"))
        code = ErrorCode::UniqueViolated;
    else if (has("FOREIGN KEY constraint"))
        code = ErrorCode::ParentKeyNotFound;
    else if (has("NOT NULL constraint"))
        code = ErrorCode::CannotInsertNull;
    else if (has("CHECK constraint"))
        code = ErrorCode::CheckViolated;
    else if (has("no such table") || has("unknown database"))
        code = ErrorCode::ObjectNotFound;
    else if (has("no such column") || has("no such function") || has("wrong number of arguments"))
        code = ErrorCode::InvalidIdentifier;
    else if (has("datatype mismatch"))
        code = ErrorCode::InvalidNumber;
    else if (has("database is locked") || has("database table is locked"))
        code = ErrorCode::ResourceBusy;
    else if (has("syntax error") || has("incomplete input") || has("unrecognized token"))
        code = ErrorCode::InvalidSql;
    return Error(code, where, what, text, native, engineName());
}

bool SqliteEngine::readsResultsWhole() const { return false; }

// A statement not reset keeps its read transaction, and with it the connection's snapshot:
// a list left half read would freeze the session's view at the moment it opened, and its
// first write would fail at once on the stale snapshot instead of waiting for the writer.
bool SqliteEngine::resultHoldsSnapshot() const { return true; }

QList<ColumnInfo> SqliteEngine::describe(const QSqlRecord &record, const QString &sql) const
{
    // The driver hides declared types and sizes; ask the library without running the statement.
    QList<ColumnInfo> columns = Engine::describe(record, sql);
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return columns;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt)
        return columns;
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const int n = qMin(int(columns.size()), sqlite3_column_count(stmt));
    for (int i = 0; i < n; ++i) {
        const char *decl = sqlite3_column_decltype(stmt, i);
        if (!decl)
            continue;
        const QString t = QString::fromUtf8(decl).toUpper();
        columns[i].type = typeFromDeclaration(t, record.field(i).metaType().id());
        const auto m = sizeRe.match(t);
        columns[i].size = columns[i].type == FieldType::String && m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    sqlite3_finalize(stmt);
    return columns;
}

void SqliteEngine::grantAccountAdmin(const QString &user)
{
    // Every login that can open the folder can change accounts here; the role records it.
    createRole(QStringLiteral("KIV_ACCOUNT_ADMIN"));
    grantRole(user, QStringLiteral("KIV_ACCOUNT_ADMIN"), true);
}

bool SqliteEngine::objectExists(const QString &schema, const QString &name)
{
    if (!schemaExists(schema))
        return false;
    const QVariant n = scalar(QStringLiteral("Session::objectExists"),
                              QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE UPPER(name) = ? AND type IN ('table','view')")
                                  .arg(identifier(schema)),
                              {name.toUpper()});
    if (n.toInt() > 0)
        return true;
    return scalar(QStringLiteral("Session::objectExists"),
                  QStringLiteral("SELECT COUNT(*) FROM %1.KIV_SEQUENCES WHERE NAME = ?").arg(identifier(schema)),
                  {name.toUpper()}).toInt() > 0;
}

bool SqliteEngine::schemaExists(const QString &schema)
{
    if (!sqltext::isIdentifier(schema))
        return false;
    return scalar(QStringLiteral("Session::schemaExists"), QStringLiteral("SELECT COUNT(*) FROM KIV_SCHEMAS WHERE NAME = ?"),
                  {schema.toUpper()}).toInt() > 0;
}

qint64 SqliteEngine::nextSequenceValue(const QString &schema, const QString &name)
{
    beforeStatement(true);
    const QString table = identifier(schema) + QStringLiteral(".KIV_SEQUENCES");
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE %1 SET VALUE = VALUE + 1 WHERE NAME = ? RETURNING VALUE").arg(table));
    q.addBindValue(name.toUpper());
    if (!q.exec())
        throw makeError(q.lastError(), QStringLiteral("Session::nextSequenceValue"), name);
    if (!q.next())
        throw Error(ErrorCode::ObjectNotFound, QStringLiteral("Session::nextSequenceValue"),
                    QStringLiteral("sequence %1.%2 does not exist").arg(schema, name), QString(), QString(), engineName());
    return q.value(0).toLongLong();
}

void SqliteEngine::createSessionTables(const QString &schema)
{
    if (schema.isEmpty() || !schemaExists(schema))
        return;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT NAME, COLUMNS FROM %1.KIV_SESSION_TABLES").arg(identifier(schema))))
        return; // a schema without per-session tables
    QList<QPair<QString, QString>> tables;
    while (q.next())
        tables.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const auto &t : tables) {
        if (!sqltext::isIdentifier(t.first))
            continue;
        run(QStringLiteral("Session::connect"),
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(identifier(t.first), t.second));
    }
}

void SqliteEngine::registerFunctions()
{
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    for (const SqlFunction &fn : PackageRegistry::instance().functions()) {
        if (!fn.evaluate)
            continue;
        auto *copy = new SqlFunction(fn);
        const QByteArray name = fn.name.toUtf8();
        const int flags = SQLITE_UTF8 | (fn.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, name.constData(), fn.argumentCount, flags, copy, callFunction,
                                   nullptr, nullptr, deleteFunction);
    }
    sqlite3_create_function_v2(db, "current_user", 0, SQLITE_UTF8, this, currentUser, nullptr, nullptr, nullptr);
}

AccountInfo SqliteEngine::account(const QString &user)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT LOCKED, MUST_CHANGE FROM KIV_USERS WHERE NAME = ?"));
    q.addBindValue(user.toUpper());
    if (!q.exec())
        throw makeError(q.lastError(), QStringLiteral("Accounts"), QStringLiteral("cannot read the accounts"));
    AccountInfo info;
    if (q.next()) {
        info.exists = true;
        info.locked = q.value(0).toInt() != 0;
        info.mustChange = q.value(1).toInt() != 0;
    }
    return info;
}

void SqliteEngine::requireUser(const QString &user)
{
    if (!account(user).exists)
        throw Error(ErrorCode::UserNotFound, QStringLiteral("Accounts"),
                    QStringLiteral("user %1 does not exist").arg(user.toUpper()), QString(), QString(), engineName());
}

void SqliteEngine::createUser(const QString &user, const QString &password, const QString &schema)
{
    if (account(user).exists || roleExists(user))
        throw Error(ErrorCode::UserExists, QStringLiteral("Accounts::createUser"),
                    QStringLiteral("user name %1 conflicts with another user or role").arg(user.toUpper()),
                    QString(), QString(), engineName());
    beforeStatement(true);
    const QByteArray salt = newSalt();
    run(QStringLiteral("Accounts::createUser"),
        QStringLiteral("INSERT INTO KIV_USERS (NAME, SALT, HASH, ITERATIONS, DEFAULT_SCHEMA) VALUES (?, ?, ?, ?, ?)"),
        {user.toUpper(), salt, hashPassword(password, salt, kHashIterations), kHashIterations,
         schema.isEmpty() ? QVariant() : QVariant(schema.toUpper())});
}

void SqliteEngine::dropUser(const QString &user)
{
    requireUser(user);
    beforeStatement(true);
    run(QStringLiteral("Accounts::dropUser"), QStringLiteral("DELETE FROM KIV_USER_ROLES WHERE USER_NAME = ?"), {user.toUpper()});
    run(QStringLiteral("Accounts::dropUser"), QStringLiteral("DELETE FROM KIV_USERS WHERE NAME = ?"), {user.toUpper()});
}

void SqliteEngine::setPassword(const QString &user, const QString &password)
{
    requireUser(user);
    beforeStatement(true);
    const QByteArray salt = newSalt();
    run(QStringLiteral("Accounts::setPassword"),
        QStringLiteral("UPDATE KIV_USERS SET SALT = ?, HASH = ?, ITERATIONS = ?, MUST_CHANGE = 0 WHERE NAME = ?"),
        {salt, hashPassword(password, salt, kHashIterations), kHashIterations, user.toUpper()});
}

void SqliteEngine::setLocked(const QString &user, bool locked)
{
    requireUser(user);
    beforeStatement(true);
    run(QStringLiteral("Accounts::lock"), QStringLiteral("UPDATE KIV_USERS SET LOCKED = ? WHERE NAME = ?"),
        {locked ? 1 : 0, user.toUpper()});
}

void SqliteEngine::setMustChange(const QString &user, bool mustChange)
{
    requireUser(user);
    beforeStatement(true);
    run(QStringLiteral("Accounts::expirePassword"), QStringLiteral("UPDATE KIV_USERS SET MUST_CHANGE = ? WHERE NAME = ?"),
        {mustChange ? 1 : 0, user.toUpper()});
}

void SqliteEngine::createRole(const QString &role)
{
    if (roleExists(role))
        return;
    if (account(role).exists)
        throw Error(ErrorCode::UserExists, QStringLiteral("Accounts::createRole"),
                    QStringLiteral("role name %1 conflicts with a user").arg(role.toUpper()), QString(), QString(), engineName());
    beforeStatement(true);
    run(QStringLiteral("Accounts::createRole"), QStringLiteral("INSERT INTO KIV_ROLES (NAME) VALUES (?)"), {role.toUpper()});
}

bool SqliteEngine::roleExists(const QString &role)
{
    return scalar(QStringLiteral("Accounts::roleExists"), QStringLiteral("SELECT COUNT(*) FROM KIV_ROLES WHERE NAME = ?"),
                  {role.toUpper()}).toInt() > 0;
}

void SqliteEngine::grantRole(const QString &user, const QString &role, bool admin)
{
    requireUser(user);
    if (!roleExists(role))
        throw Error(ErrorCode::RoleNotFound, QStringLiteral("Accounts::grantRole"),
                    QStringLiteral("role %1 does not exist").arg(role.toUpper()), QString(), QString(), engineName());
    beforeStatement(true);
    run(QStringLiteral("Accounts::grantRole"),
        QStringLiteral("INSERT INTO KIV_USER_ROLES (USER_NAME, ROLE_NAME, ADMIN_OPTION) VALUES (?, ?, ?) "
                       "ON CONFLICT (USER_NAME, ROLE_NAME) DO UPDATE SET ADMIN_OPTION = MAX(ADMIN_OPTION, excluded.ADMIN_OPTION)"),
        {user.toUpper(), role.toUpper(), admin ? 1 : 0});
}

void SqliteEngine::revokeRole(const QString &user, const QString &role)
{
    beforeStatement(true);
    run(QStringLiteral("Accounts::revokeRole"), QStringLiteral("DELETE FROM KIV_USER_ROLES WHERE USER_NAME = ? AND ROLE_NAME = ?"),
        {user.toUpper(), role.toUpper()});
}

bool SqliteEngine::hasAdminOption(const QString &user, const QString &role)
{
    return scalar(QStringLiteral("Accounts::hasAdminOption"),
                  QStringLiteral("SELECT COUNT(*) FROM KIV_USER_ROLES WHERE USER_NAME = ? AND ROLE_NAME = ? AND ADMIN_OPTION <> 0"),
                  {user.toUpper(), role.toUpper()}).toInt() > 0;
}

QStringList SqliteEngine::rolesOf(const QString &user)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT ROLE_NAME FROM KIV_USER_ROLES WHERE USER_NAME = ? ORDER BY ROLE_NAME"));
    q.addBindValue(user.toUpper());
    if (!q.exec())
        throw makeError(q.lastError(), QStringLiteral("Accounts::rolesOf"), QString());
    QStringList roles;
    while (q.next())
        roles << q.value(0).toString();
    return roles;
}

QString SqliteEngine::schemaFile(const QString &schema) const
{
    return QDir(m_folder).filePath(schema.toUpper() + QStringLiteral(".db"));
}

void SqliteEngine::createSchema(const QString &schema)
{
    const QString name = schema.toUpper();
    if (name == QLatin1String("MAIN") || name == QLatin1String("TEMP"))
        throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("ServerAdmin::createSchema"),
                    QStringLiteral("%1 is a reserved name").arg(name));
    if (schemaExists(name))
        throw Error(ErrorCode::NameInUse, QStringLiteral("ServerAdmin::createSchema"),
                    QStringLiteral("schema %1 exists").arg(name), QString(), QString(), engineName());
    // Attaching is impossible inside a transaction: what is pending is committed first,
    // as a DDL statement commits on the original's database.
    commit();
    createOwnerOnlyFile(schemaFile(name));
    run(QStringLiteral("ServerAdmin::createSchema"), QStringLiteral("ATTACH DATABASE ? AS ") + identifier(name), {schemaFile(name)});
    run(QStringLiteral("ServerAdmin::createSchema"), QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(identifier(name)));
    run(QStringLiteral("ServerAdmin::createSchema"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.KIV_SEQUENCES (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL)").arg(identifier(name)));
    run(QStringLiteral("ServerAdmin::createSchema"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.KIV_SESSION_TABLES (NAME TEXT PRIMARY KEY, COLUMNS TEXT NOT NULL)").arg(identifier(name)));
    run(QStringLiteral("ServerAdmin::createSchema"), QStringLiteral("INSERT INTO KIV_SCHEMAS (NAME) VALUES (?)"), {name});
}

void SqliteEngine::dropSchema(const QString &schema)
{
    const QString name = schema.toUpper();
    if (!schemaExists(name))
        throw Error(ErrorCode::ObjectNotFound, QStringLiteral("ServerAdmin::dropSchema"),
                    QStringLiteral("schema %1 does not exist").arg(name), QString(), QString(), engineName());
    commit();
    run(QStringLiteral("ServerAdmin::dropSchema"), QStringLiteral("DETACH DATABASE ") + identifier(name));
    run(QStringLiteral("ServerAdmin::dropSchema"), QStringLiteral("DELETE FROM KIV_SCHEMAS WHERE NAME = ?"), {name});
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(schemaFile(name) + suffix);
}

QStringList SqliteEngine::schemas()
{
    QSqlQuery q(database());
    QStringList names;
    if (q.exec(QStringLiteral("SELECT NAME FROM KIV_SCHEMAS ORDER BY NAME")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

} // namespace db
