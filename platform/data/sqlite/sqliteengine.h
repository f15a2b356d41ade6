#pragma once

#include "../engine_p.h"

namespace db {

// The embedded engine: a folder whose server.db holds the accounts and whose other
// files are schemas, attached under their names. WAL and a busy timeout let several
// processes share the folder; the write transaction starts at the first change, so
// readers see other processes' commits until this session writes.
class SqliteEngine : public Engine
{
public:
    explicit SqliteEngine(const QString &folder);
    ~SqliteEngine() override;

    static void createServer(const QString &folder);
    static void dropServer(const QString &folder);
    static bool serverExists(const QString &folder);

    QString engineName() const override;
    bool hasCapability(Session::Capability capability) const override;
    QString displayServer() const override;

    void open(const QString &user, const QString &password) override;
    void openOwner() override;
    void close() override;
    QString userName() const override;
    QString defaultSchema() const override;
    void applySchema(const QString &schema) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    void beforeStatement(bool writes) override;
    bool wrapsStatements() const override;
    bool hasPendingChanges() const override;

    QString identifier(const QString &name) const override;
    QString statementTimeSql() const override;
    QVariant toDb(const QVariant &value) const override;
    QString rewriteStatement(const QString &sql) const override;
    Error makeError(const QSqlError &error, const QString &where, const QString &what) const override;
    bool readsResultsWhole() const override;
    bool resultHoldsSnapshot() const override;
    QList<ColumnInfo> describe(const QSqlRecord &record, const QString &sql) const override;

    bool objectExists(const QString &schema, const QString &name) override;
    bool schemaExists(const QString &schema) override;
    qint64 nextSequenceValue(const QString &schema, const QString &name) override;
    void createSessionTables(const QString &schema) override;
    void registerFunctions() override;
    void grantAccountAdmin(const QString &user) override;

    AccountInfo account(const QString &user) override;
    void createUser(const QString &user, const QString &password, const QString &schema) override;
    void dropUser(const QString &user) override;
    void setPassword(const QString &user, const QString &password) override;
    void setLocked(const QString &user, bool locked) override;
    void setMustChange(const QString &user, bool mustChange) override;
    void createRole(const QString &role) override;
    bool roleExists(const QString &role) override;
    void grantRole(const QString &user, const QString &role, bool admin) override;
    void revokeRole(const QString &user, const QString &role) override;
    QStringList rolesOf(const QString &user) override;
    bool hasAdminOption(const QString &user, const QString &role) override;

    void createSchema(const QString &schema) override;
    void dropSchema(const QString &schema) override;
    QStringList schemas() override;

private:
    void openFile();
    void attachSchemas();
    void requireUser(const QString &user);
    QString schemaFile(const QString &schema) const;

    QString m_folder;
    QString m_user;
    QString m_defaultSchema;
    QString m_currentSchema;
    bool m_inTransaction = false;
};

} // namespace db
