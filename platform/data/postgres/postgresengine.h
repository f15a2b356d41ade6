#pragma once

#include "../engine_p.h"

#include <QtCore/QUrl>

#include <functional>

#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// The server engine: schemas are schemas, logins are roles. Role and schema names are
// the upper-case login and schema names folded to lower case, as unquoted names in SQL
// text fold. Each statement runs inside its own savepoint, since one error would
// otherwise abort the session's whole open transaction.
class PostgresEngine : public Engine
{
public:
    class StatementCache;

    explicit PostgresEngine(const QString &address);
    ~PostgresEngine() override;

    static void createServer(const QString &address);
    static void dropServer(const QString &address);
    static bool serverExists(const QString &address);

    QString engineName() const override;
    bool hasCapability(Session::Capability capability) const override;
    QString displayServer() const override;

    void open(const QString &user, const QString &password) override;
    void openOwner() override;
    void close() override;
    QString userName() const override;
    QString defaultSchema() const override;
    void applySchema(const QString &schema) override;
    bool isAlive() const override;

    void begin() override;
    void commit() override;
    void rollback() override;
    void commitAndBegin() override;
    void rollbackAndBegin(const QString &schema) override;
    void savepoint(const QString &name) override;
    void rollbackToSavepoint(const QString &name) override;
    void releaseSavepoint(const QString &name) override;
    void releaseSavepointSoon(const QString &name) override;
    bool wrapsStatements() const override;
    bool hasPendingChanges() const override;
    void beforeStatement(bool writes) override;
    void setAutoCommit(bool on) override;

    QString identifier(const QString &name) const override;
    QString statementTimeSql() const override;
    QVariant toDb(const QVariant &value) const override;
    QString rewriteStatement(const QString &sql) const override;
    Error makeError(const QSqlError &error, const QString &where, const QString &what) const override;
    bool readsResultsWhole() const override;
    bool execDirect(const QString &sql, const QVariantList &values, int *rowsAffected, QSqlError *error) override;
    DirectRun queryDirect(const QString &sql, const QVariantList &values, std::unique_ptr<DirectRows> *rows,
                          QSqlError *error, const RowReader *reader) override;
    bool sendWrite(const QString &where, const QString &sql, const QVariantList &values) override;
    void flushWrites() override;
    void discardWrites() override;
    QList<ColumnInfo> describe(const QSqlRecord &record, const QString &sql) const override;
    void grantAccountAdmin(const QString &user) override;

    bool objectExists(const QString &schema, const QString &name) override;
    bool schemaExists(const QString &schema) override;
    qint64 nextSequenceValue(const QString &schema, const QString &name) override;
    void createSessionTables(const QString &schema) override;

    AccountInfo account(const QString &user) override;
    void createUser(const QString &user, const QString &password, const QString &schema) override;
    void dropUser(const QString &user) override;
    void setPassword(const QString &user, const QString &password) override;
    void setLocked(const QString &user, bool locked) override;
    void setMustChange(const QString &user, bool mustChange) override;
    void createRole(const QString &role) override;
    bool roleExists(const QString &role) override;
    int maxRoleNameLength() override;
    void grantRole(const QString &user, const QString &role, bool admin) override;
    void revokeRole(const QString &user, const QString &role) override;
    QStringList rolesOf(const QString &user) override;
    bool hasAdminOption(const QString &user, const QString &role) override;
    void setLoginKind(const QString &user, const QString &schema, LoginKind kind) override;
    void applyTablePrivileges(const QString &schema, const QList<TablePrivilege> &tables) override;
    void applyColumnStorage(const QString &schema) override;

    void createSchema(const QString &schema) override;
    void dropSchema(const QString &schema) override;
    QStringList schemas() override;

private:
    QString searchPathCommand(const QString &schema) const;
    bool endAndBegin(const QString &where, const QString &commands);
    void connectAs(const QString &role, const QString &password, const QString &where);
    QString passwordVerifier(const QString &role, const QString &password) const;
    void requireUser(const QString &user);
    QString schemaRole(const QString &schema, LoginKind kind) const;
    void createSchemaRoles(const QString &schema);
    void requireWholeRoleNames(const QString &schema);
    void setDefaultPrivileges(const QString &schema);
    void restrictToOwnRows(const QString &table, const QString &column, const QString &base, const QString &admin);
    bool hasMembership(const QString &user, const QString &role);
    void allowPasswordChangeMark(const QString &table, const QString &loginColumn, const QString &markColumn,
                                 const QString &base, const QString &admin);
    void dropOwnPolicies(const QString &table);
    // The client library's connection when a statement may run on it directly.
    pg_conn *directConnection() const;
    static bool setGenericPlans(pg_conn *conn, bool on, QSqlError *error);
    // Ends the pipeline of the statements sent ahead: the sync point goes out and their
    // results are read; the first failure among them is thrown once all are read. A
    // statement sent after them and before the call gets its results through last, so
    // that it and the statements sent make one round trip to the server.
    void endPipeline(const std::function<void(const pg_result *)> &last = {});
    // Whether a statement may join the pipeline: it is prepared already (preparing waits
    // for the server), and the pipeline is not full.
    bool canJoinPipeline(const QString &numberedText) const;

    QUrl m_url;
    // Statements prepared on the server once and run again by name.
    std::unique_ptr<StatementCache> m_statements;
    // A savepoint whose release goes with the next savepoint command.
    QString m_releaseSoon;
    // Sequence values taken from the server ahead, per sequence, with the size of the next
    // block (it grows while a session keeps taking values).
    struct SequenceValues
    {
        std::vector<qint64> ahead;
        int nextBlock = 1;
    };
    // Forgotten when a statement changes tables: a sequence made again starts afresh.
    mutable std::unordered_map<QString, SequenceValues> m_sequences;
    // Runs the savepoint command, after the release that waits for it, in one round trip.
    void savepointCommand(const QString &where, const QString &command);
    // Statements sent ahead in the client library's pipeline, in order, each with the
    // place it came from; the pipeline is open while there are any.
    struct SentWrite
    {
        QString where;
        QString text;
    };
    std::vector<SentWrite> m_sent;
    QString m_user;
    bool m_inTransaction = false;
    bool m_owner = false;
    int m_maxIdentifierLength = 0; // the server's, asked for once
};

} // namespace db
