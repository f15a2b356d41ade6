#pragma once

#include "data_global.h"
#include "error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace db {

class Engine;
class DataSet;
class SessionPrivate;

// One login to a server. The server is named by text:
//   a folder, or "sqlite:" + folder        (embedded engine; the folder holds server.db and one file per schema)
//   "postgresql://[user[:password]@]host[:port]/database"  (server engine)
// After connect() and after every commit() or rollback() a transaction is open;
// a failing statement or routine call undoes only its own work.
class DATA_EXPORT Session
{
public:
    enum class Capability {
        Savepoints,
        TemporaryTables,
        Sequences,
        ServerSideFunctions, // SQL functions live in the database, not in this process
        ConcurrentWriters,   // several sessions may write at the same time
        ValueSlices          // a slice of a large stored value is read without the rest of it
    };

    using Handler = std::function<void(Session &)>;
    using ConnectChangeHandler = std::function<void(Session &, bool connected)>;
    using ErrorHandler = std::function<void(Session &, const Error &)>;
    // Takes one row's values by column position.
    using RowReader = std::function<void(const QVariantList &values)>;

    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Logs in. Throws Error: 1017 wrong user or password, 28000 locked, 28001 password
    // must be changed, 12154/12541/12545 server not reachable.
    void connect(const QString &server, const QString &user, const QString &password);
    // Logs in as the server's owner: for a folder, whoever may write it; for an address,
    // the user and password it carries. Used by the installer and by tests.
    void connectOwner(const QString &server);
    void disconnect();
    bool isConnected() const;

    QString server() const;     // without any password
    QString userName() const;   // upper case, as the database names users
    bool isOwner() const;

    // The schema that "&schema" macros and "SCHEMA." prefixes of routine names mean.
    // After connect it is the user's default schema (set when the account was made).
    QString schema() const;
    void setSchema(const QString &schema);

    // Transactions.
    void commit();
    void rollback();
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);
    bool autoCommit() const;
    void setAutoCommit(bool on);
    bool hasPendingChanges() const;

    // Runs one statement with values bound by name (":NAME" in the text, keys without
    // the colon). "&schema" is expanded. Returns the number of rows changed.
    int execute(const QString &sql, const QVariantMap &params = {});
    // One row, one column; throws 1403 when there is no row.
    QVariant singleValue(const QString &sql, const QVariantMap &params = {});
    // Runs a query ("&schema" expanded, values bound by name) and hands its rows to reader
    // one by one, in order, without keeping them: where the engine can, each row as the
    // server sends it, so that the caller works while the rest arrive. The reader must not
    // use the session (the connection is busy until the last row); what it throws is
    // thrown here once the statement has ended.
    void forEachRow(const QString &sql, const QVariantMap &params, const RowReader &reader);
    // Does the table, view or sequence exist in the schema (the session's schema when empty)?
    bool objectExists(const QString &objectName, const QString &schema = {});
    bool schemaExists(const QString &schema);
    // The next value of a sequence of the schema (the session's schema when empty).
    qint64 nextSequenceValue(const QString &sequence, const QString &schema = {});

    bool hasCapability(Capability capability) const;
    // Checks an identifier (letter first, then letters, digits, _, $ and #, at most 30
    // characters) and returns it in the form SQL text of this engine must use.
    QString quoteIdentifier(const QString &name) const;
    static bool isValidIdentifier(const QString &name);

    Error lastError() const;
    int lastErrorCode() const;

    // Events (one replaceable handler each).
    void setBeforeConnect(Handler handler);
    const Handler &beforeConnect() const;
    void setAfterConnect(Handler handler);
    const Handler &afterConnect() const;
    void setOnConnectChange(ConnectChangeHandler handler);
    const ConnectChangeHandler &onConnectChange() const;
    void setOnError(ErrorHandler handler);
    const ErrorHandler &onError() const;

    // Data sets register themselves so that disconnect() closes them first.
    void registerDataSet(DataSet *dataSet);
    void unregisterDataSet(DataSet *dataSet);

    // The engine behind the session; only the data-access layer uses it.
    Engine *engine() const;

private:
    friend class SessionPrivate;
    std::unique_ptr<SessionPrivate> d;
};

} // namespace db
