#pragma once

// The session's statement runner, shared by queries, routine calls and scripts.

#include "session.h"
#include "sqlmonitor.h"

#include <memory>
#include <optional>

#include <QtSql/QSqlQuery>

#include <functional>

namespace db {

class DirectRows;

class SessionPrivate
{
public:
    static SessionPrivate *of(Session *session, const QString &where);

    // Runs one statement. sql holds ":NAME" placeholders (macros already expanded);
    // valueOf gives each one's value and throws for an unknown name. When directRows is
    // given, a query whose result the engine reads itself puts its rows there and returns
    // an empty QSqlQuery; callers that take them check it first.
    QSqlQuery run(const QString &where, const QString &sql,
                  const std::function<QVariant(const QString &name)> &valueOf,
                  DataSet *sender = nullptr, bool keepRows = false, std::unique_ptr<DirectRows> *directRows = nullptr);
    QSqlQuery run(const QString &where, const QString &sql, const QVariantMap &params,
                  DataSet *sender = nullptr, bool keepRows = false, std::unique_ptr<DirectRows> *directRows = nullptr);
    // Lets the engine read a query's rows itself (see Engine::queryDirect); false leaves
    // the query to the driver, with the transaction as it was before.
    bool readDirect(const QString &where, const QString &text, const QVariantList &values,
                    std::unique_ptr<DirectRows> *rows, QSqlError *error, bool wrapped);
    // While set, a query the engine reads itself hands its rows to this reader (forEachRow).
    const Session::RowReader *rowReader = nullptr;
    // Runs a statement that returns no rows, or sends it for the engine to run with the
    // statements that follow when a routine call of a WholeRun does not wait for its
    // outcome (see Engine::sendWrite).
    void send(const QString &where, const QString &sql, const QVariantMap &params);
    // Waits for the statements sent ahead; a failure undoes the run that sent them and
    // is thrown.
    void flushSent();
    [[noreturn]] void failSent(const Error &error);
    // The first row's first value of a query; none when it returns no row.
    std::optional<QVariant> firstValue(const QString &where, const QString &sql, const QVariantMap &params);

    // Runs body so that a failure undoes only what body did, never the open transaction;
    // inside a WholeRun, everything the run did.
    void protect(const QString &where, const std::function<void()> &body);
    // A call of the current WholeRun failed: undoes the run, once.
    void undoWholeRun();

    // "&schema" / "&shema" and the macros named Schema/Shema expand to the session's schema;
    // others throw 904.
    QString expandSchemaMacros(const QString &sql, const QString &schema = {}) const;
    QString schemaMacroValue(const QString &schema) const;

    // Runs a savepoint command (set, roll back to, release) of the engine on a checked name;
    // monitorText, when given, is what the SQL monitor shows before the name.
    using SavepointCommand = void (Engine::*)(const QString &name);
    void savepointCommand(const QString &where, const QString &name, SavepointCommand command,
                          const QString &monitorText = {});

    // Records the error as the session's last one, tells onError and the monitor, throws it.
    [[noreturn]] void fail(Error error);
    void report(TraceKind kind, const QString &text, const QString &params = {}, qint64 elapsed = -1,
                DataSet *sender = nullptr) const;
    static QString paramsText(const QStringList &names, const QVariantList &values);

    Session *q = nullptr;
    std::unique_ptr<Engine> engine;
    QString server;
    QString schema;
    bool connected = false;
    bool owner = false;
    bool autoCommit = false;
    int protectDepth = 0;
    // Statements run inside a routine call protect() guards: the call's own savepoint (or,
    // with nothing pending, the rollback of everything) undoes them when one fails, so they
    // need no savepoint each. No routine goes on after a failed statement of its own.
    int guardedBodies = 0;
    // The WholeRun in progress: how many are open, the savepoint its undo returns to (none
    // when nothing was pending at its start, or once a commit or rollback ended the
    // transaction it was taken in) and whether one of its calls failed.
    int wholeRunDepth = 0;
    QString wholeRunSavepoint;
    bool wholeRunFailed = false;
    int rowsAffected = -1; // by the last statement run()
    Error lastError;
    QList<DataSet *> dataSets;
    Session::Handler beforeConnect;
    Session::Handler afterConnect;
    Session::ConnectChangeHandler onConnectChange;
    Session::ErrorHandler onError;
};

} // namespace db
