#pragma once

// The engine interface behind Session: everything that differs between the embedded
// engine and the server engine lives behind it. Internal to the data-access layer.

#include "datatypes.h"
#include "error.h"
#include "privileges.h"
#include "session.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlRecord>

#include <exception>
#include <functional>
#include <memory>

namespace db {

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
};

using RowReader = Session::RowReader;

// The rows of a result that the engine read itself instead of through the driver.
class DirectRows
{
public:
    virtual ~DirectRows() = default;
    // The columns as the driver's record() describes them: name, type, length, precision.
    virtual QSqlRecord record() const = 0;
    virtual int rowCount() const = 0;
    // A value as the driver's QSqlQuery::value() would give it.
    virtual QVariant value(int row, int column) const = 0;
    // The same value, handed over: the rows need not keep it once the data set has it.
    virtual QVariant take(int row, int column) { return value(row, column); }

    // Set when the rows went to a reader instead and the reader threw: the engine read
    // the rest of the result all the same, so that the connection is free again.
    std::exception_ptr readerFailure;
};

struct AccountInfo
{
    bool exists = false;
    bool locked = false;
    bool mustChange = false;
};

class Engine
{
public:
    explicit Engine(const QString &server);
    virtual ~Engine();

    // Chooses the engine from the server text; throws 12154 when it names none.
    static std::unique_ptr<Engine> forServer(const QString &server);

    virtual QString engineName() const = 0;
    virtual bool hasCapability(Session::Capability capability) const = 0;
    virtual QString displayServer() const = 0;

    // Connection. open() checks the account and throws the Oracle-coded error.
    virtual void open(const QString &user, const QString &password) = 0;
    virtual void openOwner() = 0;
    // Logs in with a password that must be changed, for changing it.
    void openIgnoringExpiry(const QString &user, const QString &password);
    virtual void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    virtual QString userName() const = 0;
    virtual QString defaultSchema() const = 0;
    virtual void applySchema(const QString &schema);
    // Is the connection still there (after an error)?
    virtual bool isAlive() const;

    // Transactions. The session starts one after connect, commit and rollback.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Ends the transaction and starts the next (after a rollback with the schema applied
    // again); an engine that talks to a server sends it all in one round trip.
    virtual void commitAndBegin();
    virtual void rollbackAndBegin(const QString &schema);
    virtual void beforeStatement(bool writes);
    virtual void setAutoCommit(bool on);
    bool autoCommit() const { return m_autoCommit; }
    // Must each statement run inside its own savepoint to keep the transaction usable?
    virtual bool wrapsStatements() const = 0;
    virtual void savepoint(const QString &name);
    virtual void rollbackToSavepoint(const QString &name);
    virtual void releaseSavepoint(const QString &name);
    // Releases a savepoint no later than the next savepoint command, commit or rollback:
    // an engine that talks to a server may send the release together with that command.
    // Statements run meanwhile become part of the savepoint's work, which changes nothing
    // once it is released.
    virtual void releaseSavepointSoon(const QString &name) { releaseSavepoint(name); }
    virtual bool hasPendingChanges() const;

    // SQL.
    virtual QString identifier(const QString &name) const = 0;
    // SQL for the local date and time at which the running statement started (not the
    // transaction: a session keeps one open for as long as the program runs).
    virtual QString statementTimeSql() const = 0;
    virtual QVariant toDb(const QVariant &value) const;
    virtual QString rewriteStatement(const QString &sql) const;
    virtual Error makeError(const QSqlError &error, const QString &where, const QString &what) const = 0;
    // True when a result must be read to its end before the next statement runs on the
    // connection: the driver then reads a data set's result whole, and the data set lets
    // that copy go as soon as it has taken the last row.
    virtual bool readsResultsWhole() const = 0;
    // True when a result still being read holds the whole connection to the database as it
    // was when the statement started: no later read sees what others committed meanwhile,
    // and no write can begin. A data set's rows are then read at once when it opens.
    virtual bool resultHoldsSnapshot() const { return false; }
    // Runs a statement that returns no rows when the engine sends its values better than
    // the driver would (large byte arrays as they are, not as text); sql has ":NAME"
    // placeholders, values are in their order. False leaves the statement to the driver;
    // a failure is put into error.
    virtual bool execDirect(const QString &sql, const QVariantList &values, int *rowsAffected, QSqlError *error);
    // The same for a query whose result the engine reads better than the driver (byte
    // arrays in binary, not as hex text) and can decode column by column exactly as the
    // driver does. Ran: rows or error are set. Declined: the query is left to the driver.
    // Refused: the server refused to prepare it (often a value it cannot type without the
    // driver's literal), which aborts an open transaction up to the statement's savepoint;
    // error holds the server's reason. The caller undoes that and leaves the query to the
    // driver, which reports any error.
    // With a reader, the rows go to it as they arrive and are not kept.
    enum class DirectRun { Ran, Declined, Refused };
    virtual DirectRun queryDirect(const QString &sql, const QVariantList &values, std::unique_ptr<DirectRows> *rows,
                                  QSqlError *error, const RowReader *reader);
    // A statement whose outcome its caller does not wait for (RoutineCall::send inside a
    // WholeRun): an engine that talks to a server may send it with the statements that
    // follow instead of waiting for it. The session's next statement that is not sent so,
    // and every transaction or savepoint command, waits for the statements sent first and
    // throws the first that failed (with its own statement and place). False: the caller
    // runs the statement as usual.
    virtual bool sendWrite(const QString &where, const QString &sql, const QVariantList &values);
    // Waits for the statements sent; throws the first that failed.
    virtual void flushWrites() {}
    // Takes the outcome of the statements sent without reporting it, on the way to undoing
    // their work.
    virtual void discardWrites() {}
    // Names (upper case), types and sizes of a result's columns.
    virtual QList<ColumnInfo> describe(const QSqlRecord &record, const QString &sql) const;
    static FieldType typeFromDeclaration(const QString &declaredType, int metaTypeId);

    // Dictionary.
    virtual bool objectExists(const QString &schema, const QString &name) = 0;
    virtual bool schemaExists(const QString &schema) = 0;
    virtual qint64 nextSequenceValue(const QString &schema, const QString &name) = 0;
    virtual void createSessionTables(const QString &schema) = 0;
    virtual void registerFunctions();
    // Lets a login create and change other logins.
    virtual void grantAccountAdmin(const QString &user) = 0;

    // Accounts.
    virtual AccountInfo account(const QString &user) = 0;
    virtual void createUser(const QString &user, const QString &password, const QString &schema) = 0;
    virtual void dropUser(const QString &user) = 0;
    virtual void setPassword(const QString &user, const QString &password) = 0;
    virtual void setLocked(const QString &user, bool locked) = 0;
    virtual void setMustChange(const QString &user, bool mustChange) = 0;
    virtual void createRole(const QString &role) = 0;
    virtual bool roleExists(const QString &role) = 0;
    // The longest role name the engine keeps whole; logins keep the system's 30 characters.
    virtual int maxRoleNameLength() { return 30; }
    virtual void grantRole(const QString &user, const QString &role, bool admin) = 0;
    virtual void revokeRole(const QString &user, const QString &role) = 0;
    virtual QStringList rolesOf(const QString &user) = 0;
    virtual bool hasAdminOption(const QString &user, const QString &role) = 0;
    // Rights kept by the database itself (ServerAdmin::applyTablePrivileges,
    // Accounts::setLoginKind); engines without them do nothing.
    virtual void setLoginKind(const QString &user, const QString &schema, LoginKind kind);
    virtual void applyTablePrivileges(const QString &schema, const QList<TablePrivilege> &tables);
    // Byte columns keep their values as they come (ServerAdmin::applyColumnStorage);
    // engines that keep them so anyway do nothing.
    virtual void applyColumnStorage(const QString &schema);

    // Server administration (owner sessions).
    virtual void createSchema(const QString &schema) = 0;
    virtual void dropSchema(const QString &schema) = 0;
    virtual QStringList schemas() = 0;

    // Runs a statement outside the session's bookkeeping; throws the mapped error.
    void run(const QString &where, const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &where, const QString &sql, const QVariantList &values = {});
    QString server() const { return m_server; }

protected:
    QString m_server;
    QString m_connectionName;
    bool m_autoCommit = false;
    bool m_ignoreExpiry = false;
    Error connectionError(const QString &where, int code, const QString &text) const;
};

// The engine behind a session; the layer's classes use it.
Engine *engineOf(Session *session, const QString &where);

} // namespace db
