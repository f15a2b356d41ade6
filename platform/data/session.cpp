#include "session.h"

#include "dataset.h"
#include "engine_p.h"
#include "field.h"
#include "session_p.h"
#include "sqltext_p.h"

#include <QtCore/QElapsedTimer>

namespace db {

namespace {

Error notConnected(const QString &where)
{
    return Error(ErrorCode::NotLoggedOn, where, QStringLiteral("not logged on"));
}

} // namespace

// ---- SessionPrivate ------------------------------------------------------------------

SessionPrivate *SessionPrivate::of(Session *session, const QString &where)
{
    if (!session)
        throw Error(ErrorCode::NotLoggedOn, where, QStringLiteral("no session given"));
    if (!session->d->connected)
        throw notConnected(where);
    return session->d.get();
}

Engine *engineOf(Session *session, const QString &where)
{
    return SessionPrivate::of(session, where)->engine.get();
}

QString SessionPrivate::schemaMacroValue(const QString &schemaName) const
{
    const QString s = schemaName.isEmpty() ? schema : schemaName;
    if (s.isEmpty())
        throw Error(ErrorCode::ObjectNotFound, QStringLiteral("Session"), QStringLiteral("no schema is chosen"));
    return s;
}

// "&schema" (or "&shema") is the schema; "&sysdate" the local time at which the statement
// started, on every engine (CURRENT_TIMESTAMP is the transaction's start on some, and a
// session keeps its transaction open for as long as the program runs).
QString SessionPrivate::expandSchemaMacros(const QString &sql, const QString &schemaName) const
{
    return sqltext::expandMacros(sql, [&](const QString &name) {
        const QString n = name.toUpper();
        if (n == QLatin1String("SCHEMA") || n == QLatin1String("SHEMA"))
            return schemaMacroValue(schemaName);
        if (n == QLatin1String("SYSDATE"))
            return engine->statementTimeSql();
        throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("Session::execute"),
                    QStringLiteral("macro &%1 has no value").arg(name));
    });
}

QString SessionPrivate::paramsText(const QStringList &names, const QVariantList &values)
{
    QStringList lines;
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        lines << names[i] + u'=' + SqlMonitor::maskedValue(names[i], canonicalText(values[i]));
    return lines.join(u'\n');
}

void SessionPrivate::report(TraceKind kind, const QString &text, const QString &params, qint64 elapsed,
                            DataSet *sender) const
{
    SqlMonitor &monitor = SqlMonitor::instance();
    if (!monitor.isActive())
        return;
    MonitorEvent e;
    e.kind = kind;
    e.text = text;
    e.params = params;
    e.elapsedMicroseconds = elapsed;
    e.session = q;
    e.dataSet = sender;
    e.senderName = sender ? sender->name() : QString();
    monitor.report(e);
}

void SessionPrivate::fail(Error error)
{
    // A lost connection cannot carry on; the caller connects again.
    if (error.code() == ErrorCode::ConnectionLost || (engine && connected && !engine->isAlive())) {
        if (error.code() != ErrorCode::ConnectionLost)
            error = Error(ErrorCode::ConnectionLost, error.where(), QStringLiteral("the connection to the server is lost"),
                          error.engineText(), error.nativeCode(), error.engineName());
        connected = false;
    }
    lastError = error;
    report(TraceKind::Error, error.message());
    if (onError)
        onError(*q, error);
    throw error;
}

namespace {

// Values by name as statements name them: upper case, without a leading colon.
QVariantMap byStatementName(const QVariantMap &params)
{
    QVariantMap upper;
    for (auto it = params.begin(); it != params.end(); ++it) {
        QString key = it.key().toUpper();
        if (key.startsWith(u':'))
            key = key.mid(1);
        upper.insert(key, it.value());
    }
    return upper;
}

} // namespace

void SessionPrivate::flushSent()
{
    try {
        engine->flushWrites();
    } catch (const Error &e) {
        failSent(e);
    }
}

void SessionPrivate::failSent(const Error &error)
{
    // Only a WholeRun sends statements ahead, and a failure undoes it.
    if (wholeRunDepth > 0)
        undoWholeRun();
    fail(error);
}

void SessionPrivate::send(const QString &where, const QString &sql, const QVariantMap &params)
{
    // Only a routine call of a run that is undone whole may leave a failure to be reported
    // by a later statement: that undoes the run all the same.
    if (connected && wholeRunDepth > 0 && !wholeRunFailed && guardedBodies > 0 && !engine->autoCommit()) {
        const QString text = engine->rewriteStatement(sql);
        const sqltext::Positional positional = sqltext::toPositional(text);
        const QVariantMap upper = byStatementName(params);
        QVariantList values;
        bool bound = !sqltext::isQuery(text);
        for (const QString &name : positional.names) {
            const auto it = upper.constFind(name);
            bound = bound && it != upper.constEnd();
            values << (bound ? it.value() : QVariant());
        }
        try {
            if (bound && engine->sendWrite(where, text, values)) {
                if (SqlMonitor::instance().isActive())
                    report(TraceKind::Execute, text, paramsText(positional.names, values));
                return;
            }
        } catch (const Error &e) {
            failSent(e);
        }
    }
    run(where, sql, params);
}

QSqlQuery SessionPrivate::run(const QString &where, const QString &sql, const QVariantMap &params,
                              DataSet *sender, bool keepRows, std::unique_ptr<DirectRows> *directRows)
{
    const QVariantMap upper = byStatementName(params);
    return run(where, sql, [&](const QString &name) {
        const auto it = upper.constFind(name);
        if (it == upper.constEnd())
            throw Error(ErrorCode::NotAllBound, where, QStringLiteral("parameter :%1 has no value").arg(name));
        return it.value();
    }, sender, keepRows, directRows);
}

std::optional<QVariant> SessionPrivate::firstValue(const QString &where, const QString &sql, const QVariantMap &params)
{
    std::unique_ptr<DirectRows> rows;
    QSqlQuery query = run(where, sql, params, nullptr, false, &rows);
    if (rows)
        return rows->rowCount() > 0 ? std::optional<QVariant>(rows->value(0, 0)) : std::nullopt;
    return query.next() ? std::optional<QVariant>(query.value(0)) : std::nullopt;
}

QSqlQuery SessionPrivate::run(const QString &where, const QString &sql,
                              const std::function<QVariant(const QString &)> &valueOf, DataSet *sender, bool keepRows,
                              std::unique_ptr<DirectRows> *directRows)
{
    if (!connected)
        fail(notConnected(where));
    // Outside a routine call nothing is sent ahead; what a run sent must have run first.
    if (guardedBodies == 0)
        flushSent();
    const QString text = engine->rewriteStatement(sql);
    const sqltext::Positional positional = sqltext::toPositional(text);
    QVariantList values;
    try {
        for (const QString &name : positional.names)
            values << valueOf(name);
    } catch (const Error &e) {
        fail(e);
    }
    const bool writes = !sqltext::isQuery(text);
    const bool wrap = engine->wrapsStatements() && guardedBodies == 0;
    try {
        engine->beforeStatement(writes);
        if (wrap)
            engine->savepoint(QStringLiteral("kiv_stmt"));
    } catch (const Error &e) {
        fail(e);
    }
    const QString shownParams = SqlMonitor::instance().isActive() ? paramsText(positional.names, values) : QString();
    report(TraceKind::Execute, text, shownParams, -1, sender);
    QElapsedTimer timer;
    timer.start();

    QSqlQuery query(engine->database());
    // A result the engine cannot keep open (see readsResultsWhole) is read whole by the
    // driver, so that statements run meanwhile (the savepoint's release) leave it intact.
    query.setForwardOnly(!keepRows || !engine->readsResultsWhole());
    QSqlError directError;
    bool direct = false;
    try {
        direct = writes ? engine->execDirect(text, values, &rowsAffected, &directError)
                        : directRows && readDirect(where, text, values, directRows, &directError, wrap);
        // The driver runs the statement once those sent before it have run.
        if (!direct)
            engine->flushWrites();
    } catch (const Error &e) {
        // A statement sent before failed (or the connection went).
        failSent(e);
    }
    bool ok;
    if (direct) {
        ok = !directError.isValid();
    } else if (positional.names.isEmpty()) {
        ok = query.exec(positional.text);
    } else {
        ok = query.prepare(positional.text);
        for (const QVariant &v : values)
            query.addBindValue(engine->toDb(v));
        ok = ok && query.exec();
    }
    if (!direct)
        rowsAffected = query.numRowsAffected();
    if (!ok) {
        Error error = engine->makeError(direct ? directError : query.lastError(), where, QString());
        error.setStatement(text);
        if (!engine->isAlive()) {
            error = Error(ErrorCode::ConnectionLost, where, QStringLiteral("the connection to the server is lost"),
                          error.engineText(), error.nativeCode(), engine->engineName());
            connected = false;
            fail(error);
        }
        if (error.code() == ErrorCode::ParentKeyNotFound && text.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
            error = Error(ErrorCode::ChildRecordFound, where, error.whatText(), error.engineText(), error.nativeCode(),
                          error.engineName());
        if (wrap) {
            try {
                engine->run(where, QStringLiteral("ROLLBACK TO SAVEPOINT kiv_stmt"));
                engine->run(where, QStringLiteral("RELEASE SAVEPOINT kiv_stmt"));
            } catch (const Error &) {
                // The statement's own error is the one to report; the savepoint failing
                // too means the connection is gone, which the next call reports.
            }
        }
        // Freed only now: the server refuses to free a statement in an aborted transaction.
        query = QSqlQuery();
        error.setStatement(text);
        fail(error);
    }
    if (wrap) {
        // The release travels with the session's next savepoint command, commit or
        // rollback: one round trip to the server less for each statement.
        try {
            engine->releaseSavepointSoon(QStringLiteral("kiv_stmt"));
        } catch (const Error &e) {
            fail(e);
        }
    }
    report(TraceKind::Execute, text, shownParams, timer.nsecsElapsed() / 1000, sender);
    return query;
}

bool SessionPrivate::readDirect(const QString &where, const QString &text, const QVariantList &values,
                                std::unique_ptr<DirectRows> *rows, QSqlError *error, bool wrapped)
{
    switch (engine->queryDirect(text, values, rows, error, rowReader)) {
    case Engine::DirectRun::Ran:
        if (*rows)
            rowsAffected = (*rows)->rowCount();
        return true;
    case Engine::DirectRun::Refused:
        if (!wrapped && engine->wrapsStatements()) {
            // Inside a guarded routine call the refusal aborted the transaction up to the
            // call's savepoint: the driver cannot run the query any more, so the server's
            // reason is the statement's error.
            return true;
        }
        if (wrapped) {
            try {
                engine->run(where, QStringLiteral("ROLLBACK TO SAVEPOINT kiv_stmt"));
            } catch (const Error &e) {
                fail(e);
            }
        }
        return false;
    case Engine::DirectRun::Declined:
        break;
    }
    return false;
}

void SessionPrivate::protect(const QString &where, const std::function<void()> &body)
{
    if (!connected)
        fail(notConnected(where));
    if (engine->autoCommit()) {
        body();
        return;
    }
    struct GuardedBody
    {
        explicit GuardedBody(int &depth) : depth(depth) { ++depth; }
        ~GuardedBody() { --depth; }
        int &depth;
    };
    if (wholeRunDepth > 0) {
        if (wholeRunFailed)
            fail(Error(ErrorCode::Unmapped, where,
                       QStringLiteral("a call of this run failed before it, and the run was undone")));
        try {
            const GuardedBody guarded(guardedBodies);
            body();
        } catch (...) {
            undoWholeRun();
            throw;
        }
        return;
    }
    const bool pending = engine->hasPendingChanges();
    if (!pending) {
        // Nothing is pending yet, so undoing everything undoes only this call.
        try {
            const GuardedBody guarded(guardedBodies);
            body();
        } catch (...) {
            try { engine->rollback(); engine->begin(); } catch (const Error &) { connected = engine->isAlive(); }
            throw;
        }
        return;
    }
    const QString name = QStringLiteral("kiv_call_%1").arg(++protectDepth);
    try {
        engine->savepoint(name);
    } catch (const Error &e) {
        --protectDepth;
        fail(e);
    }
    try {
        const GuardedBody guarded(guardedBodies);
        body();
    } catch (...) {
        try {
            engine->rollbackToSavepoint(name);
            engine->releaseSavepoint(name);
        } catch (const Error &) {
            connected = engine->isAlive();
        }
        --protectDepth;
        throw;
    }
    --protectDepth;
    engine->releaseSavepointSoon(name);
}

// ---- Session ------------------------------------------------------------------------

Session::Session() : d(std::make_unique<SessionPrivate>())
{
    d->q = this;
}

Session::~Session()
{
    try {
        disconnect();
    } catch (const Error &e) {
        qWarning("Session::~Session: %s", e.what());
    }
    // Data sets may outlive the session they borrowed: they forget it.
    const QList<DataSet *> sets = d->dataSets;
    for (DataSet *set : sets)
        set->setSession(nullptr);
}

void Session::connect(const QString &server, const QString &user, const QString &password)
{
    if (d->connected)
        disconnect();
    if (d->beforeConnect)
        d->beforeConnect(*this);
    try {
        d->engine = Engine::forServer(server);
        d->wholeRunSavepoint.clear();
        d->server = d->engine->displayServer();
        d->report(TraceKind::Connect, QStringLiteral("connect %1@%2").arg(user.toUpper(), d->server));
        d->engine->setAutoCommit(d->autoCommit);
        d->engine->open(user, password);
        d->owner = false;
    } catch (const Error &e) {
        d->engine.reset();
        d->fail(e);
    }
    d->connected = true;
    try {
        d->schema = d->engine->defaultSchema();
        d->engine->applySchema(d->schema);
        d->engine->createSessionTables(d->schema);
        d->engine->begin();
    } catch (const Error &e) {
        d->engine->close();
        d->connected = false;
        d->fail(e);
    }
    if (d->afterConnect)
        d->afterConnect(*this);
    if (d->onConnectChange)
        d->onConnectChange(*this, true);
}

void Session::connectOwner(const QString &server)
{
    if (d->connected)
        disconnect();
    if (d->beforeConnect)
        d->beforeConnect(*this);
    try {
        d->engine = Engine::forServer(server);
        d->wholeRunSavepoint.clear();
        d->server = d->engine->displayServer();
        d->engine->setAutoCommit(d->autoCommit);
        d->engine->openOwner();
        d->connected = true;
        d->owner = true;
        d->schema = d->engine->defaultSchema();
        d->engine->applySchema(d->schema);
        d->engine->begin();
    } catch (const Error &e) {
        d->connected = false;
        d->engine.reset();
        d->fail(e);
    }
    if (d->afterConnect)
        d->afterConnect(*this);
    if (d->onConnectChange)
        d->onConnectChange(*this, true);
}

void Session::disconnect()
{
    // Close the data sets first: their statements belong to this connection.
    const QList<DataSet *> sets = d->dataSets;
    for (DataSet *set : sets)
        set->close();
    if (!d->engine)
        return;
    const bool was = d->connected;
    d->connected = false;
    if (was) {
        try {
            d->engine->rollback();
        } catch (const Error &e) {
            qWarning("Session::disconnect: rollback failed: %s", e.what());
        }
    }
    d->engine->close();
    d->engine.reset();
    if (was && d->onConnectChange)
        d->onConnectChange(*this, false);
}

bool Session::isConnected() const { return d->connected; }
QString Session::server() const { return d->server; }
QString Session::userName() const { return d->engine ? d->engine->userName() : QString(); }
bool Session::isOwner() const { return d->connected && d->owner; }
QString Session::schema() const { return d->schema; }

void Session::setSchema(const QString &schema)
{
    const QString s = schema.trimmed().toUpper();
    if (!s.isEmpty() && !isValidIdentifier(s))
        d->fail(Error(ErrorCode::InvalidIdentifier, QStringLiteral("Session::setSchema"),
                      QStringLiteral("\"%1\" is not a schema name").arg(schema)));
    d->schema = s;
    if (d->connected) {
        try {
            d->engine->applySchema(s);
            d->engine->createSessionTables(s);
        } catch (const Error &e) {
            d->fail(e);
        }
    }
}

void Session::commit()
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::commit"));
    p->flushSent();
    try {
        p->report(TraceKind::Transact, QStringLiteral("COMMIT"));
        p->wholeRunSavepoint.clear();
        p->engine->commitAndBegin();
    } catch (const Error &e) {
        p->connected = p->engine->isAlive();
        p->fail(e);
    }
}

void Session::rollback()
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::rollback"));
    // Open results must survive the rollback, as cursors did on the original's database.
    for (DataSet *set : std::as_const(p->dataSets))
        if (set->isActive())
            set->fetchAll();
    try {
        p->report(TraceKind::Transact, QStringLiteral("ROLLBACK"));
        p->wholeRunSavepoint.clear();
        p->engine->rollbackAndBegin(p->schema);
    } catch (const Error &e) {
        p->connected = p->engine->isAlive();
        p->fail(e);
    }
}

void SessionPrivate::savepointCommand(const QString &where, const QString &name, SavepointCommand command,
                                      const QString &monitorText)
{
    if (!Session::isValidIdentifier(name))
        fail(Error(ErrorCode::InvalidIdentifier, where, QStringLiteral("\"%1\" is not a savepoint name").arg(name)));
    if (command != &Engine::rollbackToSavepoint)
        flushSent();
    try {
        if (!monitorText.isEmpty())
            report(TraceKind::Transact, monitorText + u' ' + name);
        (engine.get()->*command)(name);
    } catch (const Error &e) {
        fail(e);
    }
}

void Session::savepoint(const QString &name)
{
    const QString where = QStringLiteral("Session::savepoint");
    SessionPrivate::of(this, where)->savepointCommand(where, name, &Engine::savepoint, QStringLiteral("SAVEPOINT"));
}

void Session::rollbackToSavepoint(const QString &name)
{
    const QString where = QStringLiteral("Session::rollbackToSavepoint");
    SessionPrivate *p = SessionPrivate::of(this, where);
    // Open data sets keep what they show: their rows are read before the rollback.
    if (isValidIdentifier(name))
        for (DataSet *set : std::as_const(p->dataSets))
            if (set->isActive())
                set->fetchAll();
    p->savepointCommand(where, name, &Engine::rollbackToSavepoint, QStringLiteral("ROLLBACK TO SAVEPOINT"));
}

void Session::releaseSavepoint(const QString &name)
{
    const QString where = QStringLiteral("Session::releaseSavepoint");
    SessionPrivate::of(this, where)->savepointCommand(where, name, &Engine::releaseSavepoint);
}

bool Session::autoCommit() const { return d->autoCommit; }

void Session::setAutoCommit(bool on)
{
    if (on == d->autoCommit)
        return;
    d->autoCommit = on;
    if (!d->connected)
        return;
    try {
        if (on) {
            // What is pending is kept, as switching auto-commit on commits it.
            d->wholeRunSavepoint.clear();
            d->engine->commit();
            d->engine->setAutoCommit(true);
        } else {
            d->engine->setAutoCommit(false);
            d->engine->begin();
        }
    } catch (const Error &e) {
        d->fail(e);
    }
}

bool Session::hasPendingChanges() const { return d->connected && d->engine->hasPendingChanges(); }

int Session::execute(const QString &sql, const QVariantMap &params)
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::execute"));
    QString text;
    try {
        text = p->expandSchemaMacros(sql);
    } catch (const Error &e) {
        p->fail(e);
    }
    p->run(QStringLiteral("Session::execute"), text, params);
    return p->rowsAffected;
}

QVariant Session::singleValue(const QString &sql, const QVariantMap &params)
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::singleValue"));
    QString text;
    try {
        text = p->expandSchemaMacros(sql);
    } catch (const Error &e) {
        p->fail(e);
    }
    const std::optional<QVariant> value = p->firstValue(QStringLiteral("Session::singleValue"), text, params);
    if (!value)
        p->fail(Error(ErrorCode::NoDataFound, QStringLiteral("Session::singleValue"), QStringLiteral("no data found")));
    return *value;
}

void Session::forEachRow(const QString &sql, const QVariantMap &params, const RowReader &reader)
{
    const QString where = QStringLiteral("Session::forEachRow");
    SessionPrivate *p = SessionPrivate::of(this, where);
    QString text;
    try {
        text = p->expandSchemaMacros(sql);
    } catch (const Error &e) {
        p->fail(e);
    }
    std::unique_ptr<DirectRows> rows;
    p->rowReader = &reader;
    QSqlQuery query;
    try {
        query = p->run(where, text, params, nullptr, true, &rows);
    } catch (...) {
        p->rowReader = nullptr;
        throw;
    }
    p->rowReader = nullptr;
    if (rows) {
        if (rows->readerFailure)
            std::rethrow_exception(rows->readerFailure);
        return;
    }
    // The driver read the result: it is handed over from there.
    QVariantList values;
    const int columns = query.record().count();
    while (query.next()) {
        values.resize(columns);
        for (int i = 0; i < columns; ++i)
            values[i] = query.value(i);
        reader(values);
    }
}

bool Session::objectExists(const QString &objectName, const QString &schemaName)
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::objectExists"));
    const QString s = schemaName.isEmpty() ? p->schema : schemaName;
    if (!isValidIdentifier(s) || !isValidIdentifier(objectName))
        return false;
    try {
        return p->engine->objectExists(s.toUpper(), objectName.toUpper());
    } catch (const Error &e) {
        p->fail(e);
    }
}

bool Session::schemaExists(const QString &schemaName)
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::schemaExists"));
    if (!isValidIdentifier(schemaName))
        return false;
    try {
        return p->engine->schemaExists(schemaName.toUpper());
    } catch (const Error &e) {
        p->fail(e);
    }
}

qint64 Session::nextSequenceValue(const QString &sequence, const QString &schemaName)
{
    SessionPrivate *p = SessionPrivate::of(this, QStringLiteral("Session::nextSequenceValue"));
    const QString s = schemaName.isEmpty() ? p->schema : schemaName;
    if (!isValidIdentifier(s) || !isValidIdentifier(sequence))
        p->fail(Error(ErrorCode::InvalidIdentifier, QStringLiteral("Session::nextSequenceValue"),
                      QStringLiteral("\"%1.%2\" is not a sequence name").arg(s, sequence)));
    try {
        p->report(TraceKind::Execute, QStringLiteral("NEXTVAL %1.%2").arg(s, sequence));
        return p->engine->nextSequenceValue(s.toUpper(), sequence.toUpper());
    } catch (const Error &e) {
        p->fail(e);
    }
}

bool Session::hasCapability(Capability capability) const
{
    return d->engine && d->engine->hasCapability(capability);
}

QString Session::quoteIdentifier(const QString &name) const
{
    if (!isValidIdentifier(name))
        throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("Session::quoteIdentifier"),
                    QStringLiteral("\"%1\" is not a valid name").arg(name));
    if (!d->engine)
        throw notConnected(QStringLiteral("Session::quoteIdentifier"));
    return d->engine->identifier(name);
}

bool Session::isValidIdentifier(const QString &name) { return sqltext::isIdentifier(name); }

Error Session::lastError() const { return d->lastError; }
int Session::lastErrorCode() const { return d->lastError.code(); }

void Session::setBeforeConnect(Handler handler) { d->beforeConnect = std::move(handler); }
const Session::Handler &Session::beforeConnect() const { return d->beforeConnect; }
void Session::setAfterConnect(Handler handler) { d->afterConnect = std::move(handler); }
const Session::Handler &Session::afterConnect() const { return d->afterConnect; }
void Session::setOnConnectChange(ConnectChangeHandler handler) { d->onConnectChange = std::move(handler); }
const Session::ConnectChangeHandler &Session::onConnectChange() const { return d->onConnectChange; }
void Session::setOnError(ErrorHandler handler) { d->onError = std::move(handler); }
const Session::ErrorHandler &Session::onError() const { return d->onError; }

void Session::registerDataSet(DataSet *dataSet)
{
    if (!d->dataSets.contains(dataSet))
        d->dataSets << dataSet;
}

void Session::unregisterDataSet(DataSet *dataSet) { d->dataSets.removeAll(dataSet); }

Engine *Session::engine() const { return d->engine.get(); }

} // namespace db
