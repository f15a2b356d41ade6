/*
 * Runs SQL text as a data set. The text is stored as written, and its macros are expanded afresh
 * whenever it is needed, so a changed macro or parameter takes effect at the next run. Opening
 * wraps the expanded text in the server filter and the row limit, runs it through the session, and
 * hands the result to the base class as a row source. Posting and refreshing a record use texts of
 * their own, bound from the record's values first and from the parameters after that. A master
 * source drives the parameters through callbacks that close or reopen the query.
 */
#include "query.h"

#include "dataset_p.h"
#include "datasource.h"
#include "engine_p.h"
#include "error.h"
#include "field.h"
#include "session.h"
#include "session_p.h"
#include "sqltext_p.h"
#include "storedproc.h"

#include <QtSql/QSqlRecord>

namespace db {

class QueryPrivate
{
public:
    // As given to setSql(), with macros unexpanded; finalSql() yields the text that runs.
    QString sql;
    QList<Macro> macros;
    QList<Param> params;
    bool prepared = false;
    // Stays -1 until the first execSql() has finished.
    int rowsAffected = -1;
    QString filterSql;
    int rowLimit = 0;
    QString keyFields;
    QString sqlInsert, sqlUpdate, sqlDelete, sqlRefresh;
    // A routine named here takes precedence over the SQL text for the same change.
    QString insertProc, updateProc, deleteProc;
    DataSource *master = nullptr;
    // The handle addLink() returned, needed to remove the link again; -1 while none is registered.
    int masterLink = -1;

    // Accepts both spellings in any case: "Shema" becomes "SHEMA" and matches.
    static bool isSchemaMacro(const QString &name)
    {
        const QString n = name.toUpper();
        return n == QLatin1String("SCHEMA") || n == QLatin1String("SHEMA");
    }
};

namespace {

Error queryError(const QString &where, const QString &what, int code)
{
    return Error(code, where, what);
}

// The schema that "&schema" (or "&shema") names in a query's texts: the value the form
// gave the query's own macro of that name (checked as a name), else the session's schema.
QString schemaOfQuery(const QList<Macro> &macros, const Session *session)
{
    // A blank macro is passed over, so a later one may still supply the name. A value of " main "
    // is returned as "MAIN"; the check runs on this trimmed, upper-case form, while the error
    // quotes the value as it was given.
    for (const Macro &m : macros) {
        if (!QueryPrivate::isSchemaMacro(m.name()) || m.value().trimmed().isEmpty())
            continue;
        const QString schema = m.value().trimmed().toUpper();
        if (!sqltext::isIdentifier(schema))
            throw queryError(QStringLiteral("Query::open"), QStringLiteral("\"%1\" is not a schema name").arg(m.value()),
                             ErrorCode::InvalidIdentifier);
        return schema;
    }
    // Empty without a session. That is no error yet: finalSql() objects only if the text really
    // names the schema.
    return session ? session->schema() : QString();
}

} // namespace

Query::Query(Session *session) : DataSet(session), q(std::make_unique<QueryPrivate>()) {}

Query::~Query()
{
    // The link's callbacks capture this object, so they must be unregistered before it goes;
    // otherwise the source would call into a destroyed query.
    setMasterSource(nullptr);
}

QString Query::sql() const { return q->sql; }

void Query::setSql(const QString &sql)
{
    // Closed before the text changes, so that open rows never belong to a different statement.
    if (isActive())
        close();
    q->sql = sql;
    q->prepared = false;
    // Macros and parameters keep their values when the new text names them too.
    QList<Macro> macros;
    // The new list is built aside because findMacro() still searches the old one. If the old text
    // names a and b and the new one b and c, then b keeps its value, c starts empty and active,
    // and a is dropped. Macros added by setMacro() that the new text does not name are dropped
    // too.
    for (const QString &name : sqltext::macroNames(sql)) {
        Macro *old = findMacro(name);
        macros << (old ? *old : Macro(name, QString(), true));
    }
    q->macros = macros;
    QList<Param> params;
    for (const QString &name : sqltext::paramNames(sql)) {
        Param *old = findParam(name);
        params << (old ? *old : Param(name));
    }
    q->params = params;
}

void Query::setSql(const QStringList &lines) { setSql(lines.join(u'\n')); }

// Nothing is cached here. The filter and the row limit are not part of this text; openRows() wraps
// them around it.
QString Query::finalSql() const
{
    // Resolved before the expansion, so a schema macro with an unusable value throws even if the
    // text never refers to it.
    const QString schema = schemaOfQuery(q->macros, session());
    return sqltext::expandMacros(q->sql, [&](const QString &name) -> QString {
        if (QueryPrivate::isSchemaMacro(name)) {
            if (schema.isEmpty())
                throw queryError(QStringLiteral("Query::open"), QStringLiteral("no schema is chosen"), ErrorCode::ObjectNotFound);
            return schema;
        }
        for (const Macro &m : q->macros) {
            if (m.name().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // An inactive macro vanishes from the text: "SELECT * FROM T &W" runs as "SELECT *
            // FROM T ". A name that is not in the list ends the same way below.
            if (!m.isActive())
                return QString();
            // Macro values become part of the SQL itself and cannot be bound like parameters,
            // hence the check before one is returned.
            if (!sqltext::isSafeMacroValue(m.value()))
                throw queryError(QStringLiteral("Query::open"),
                                 QStringLiteral("macro &%1 has a value that cannot stand in SQL text").arg(m.name()),
                                 ErrorCode::InvalidIdentifier);
            return m.value();
        }
        return QString();
    });
}

int Query::macroCount() const { return int(q->macros.size()); }

// The reference points into the list; setSql(), assign() or a setMacro() that adds an entry can
// leave it dangling.
Macro &Query::macro(int index)
{
    if (index < 0 || index >= q->macros.size())
        throw queryError(QStringLiteral("Query::macro"), QStringLiteral("macro index %1 out of range").arg(index), ErrorCode::InvalidIdentifier);
    return q->macros[index];
}

// Compares the name as passed, without trimming or removing a leading "&"; findParam() does tidy
// its argument.
Macro *Query::findMacro(const QString &name)
{
    for (Macro &m : q->macros)
        if (m.name().compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

Macro &Query::macroByName(const QString &name)
{
    Macro *m = findMacro(name);
    if (!m)
        throw queryError(QStringLiteral("Query::macroByName"),
                         QStringLiteral("%1: macro \"%2\" not found").arg(this->name(), name), ErrorCode::InvalidIdentifier);
    return *m;
}

void Query::setMacro(const QString &name, const QString &value, bool active)
{
    Macro *m = findMacro(name);
    if (!m) {
        // The text need not name the macro yet, but the entry lasts only until the next setSql()
        // rebuilds the list.
        q->macros << Macro(name, value, active);
        return;
    }
    m->setValue(value);
    m->setActive(active);
}

int Query::paramCount() const { return int(q->params.size()); }

Param &Query::param(int index)
{
    if (index < 0 || index >= q->params.size())
        throw queryError(QStringLiteral("Query::param"), QStringLiteral("parameter index %1 out of range").arg(index), ErrorCode::WrongArguments);
    return q->params[index];
}

Param *Query::findParam(const QString &name)
{
    // " :id " is reduced to "id" and finds the parameter ID. Null means the text has no such
    // parameter.
    QString n = name.trimmed();
    if (n.startsWith(u':'))
        n = n.mid(1);
    for (Param &p : q->params)
        if (p.name().compare(n, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw queryError(QStringLiteral("Query::paramByName"),
                         QStringLiteral("%1: parameter \"%2\" not found").arg(this->name(), name), ErrorCode::WrongArguments);
    return *p;
}

void Query::setParamValue(const QString &name, const QVariant &value) { paramByName(name).setValue(value); }

// The statement is not run or handed to the engine here; its text is expanded only to bring out
// macro errors early, and the result is thrown away.
void Query::prepare()
{
    SessionPrivate::of(session(), QStringLiteral("Query::prepare"));
    finalSql(); // checks the macros
    q->prepared = true;
}

void Query::unprepare() { q->prepared = false; }
bool Query::isPrepared() const { return q->prepared; }

int Query::execSql()
{
    SessionPrivate *p = SessionPrivate::of(session(), QStringLiteral("Query::execSql"));
    QString text;
    try {
        text = finalSql();
    } catch (const Error &e) {
        p->fail(e);
    }
    // Parameters are looked up by name when the statement runs; a name that is not found yields an
    // invalid QVariant instead of an error.
    p->run(QStringLiteral("Query::execSql"), text, [this](const QString &name) {
        Param *param = findParam(name);
        return param ? param->value() : QVariant();
    }, this);
    // Copied because the session's counter is shared with the other statements that run on it.
    q->rowsAffected = p->rowsAffected;
    return q->rowsAffected;
}

int Query::rowsAffected() const { return q->rowsAffected; }
// Judged from the stored text, before macro expansion.
bool Query::returnsRows() const { return sqltext::isQuery(q->sql); }

QString Query::filterSql() const { return q->filterSql; }

// Parsing comes before the assignment, so a refused condition leaves the previous filter in place.
// Blank text clears the filter, and open rows are unaffected until the query is opened again.
void Query::setFilterSql(const QString &condition)
{
    if (!condition.trimmed().isEmpty())
        filter::parse(condition, filter::Syntax::Server); // refuses what is not a condition now, not at the next open
    q->filterSql = condition.trimmed();
}

int Query::rowLimit() const { return q->rowLimit; }

void Query::setRowLimit(int rows)
{
    if (rows < 0)
        throw queryError(QStringLiteral("Query::setRowLimit"), QStringLiteral("a row limit of %1 rows").arg(rows),
                         ErrorCode::InvalidSql);
    q->rowLimit = rows;
}

QString Query::keyFields() const { return q->keyFields; }

// Kept in two forms: the text as given for keyFields(), and a list for the base class, where "id;
// name" becomes ID and NAME.
void Query::setKeyFields(const QString &fields)
{
    q->keyFields = fields;
    QStringList keys;
    for (const QString &k : fields.split(u';', Qt::SkipEmptyParts))
        keys << k.trimmed().toUpper();
    DataSetPrivate::get(this)->keyFields = keys;
}

void Query::setSqlInsert(const QString &sql) { q->sqlInsert = sql; }
void Query::setSqlUpdate(const QString &sql) { q->sqlUpdate = sql; }
void Query::setSqlDelete(const QString &sql) { q->sqlDelete = sql; }
void Query::setSqlRefresh(const QString &sql) { q->sqlRefresh = sql; }
QString Query::sqlInsert() const { return q->sqlInsert; }
QString Query::sqlUpdate() const { return q->sqlUpdate; }
QString Query::sqlDelete() const { return q->sqlDelete; }
QString Query::sqlRefresh() const { return q->sqlRefresh; }
void Query::setInsertProcedure(const QString &routine) { q->insertProc = routine; }
void Query::setUpdateProcedure(const QString &routine) { q->updateProc = routine; }
void Query::setDeleteProcedure(const QString &routine) { q->deleteProc = routine; }

DataSource *Query::masterSource() const { return q->master; }

// The old link goes first, so one query never has two registered. Null just unlinks. Setting a
// source does not read its values; that waits for a record change or a call of
// refreshParamsFromMaster().
void Query::setMasterSource(DataSource *source)
{
    if (q->master && q->masterLink >= 0)
        q->master->removeLink(q->masterLink);
    q->master = source;
    q->masterLink = -1;
    if (!source)
        return;
    DataSource::Link link;
    // A closed query ignores scrolling, so the master never opens it this way.
    link.recordChanged = [this] {
        if (isActive())
            refreshParamsFromMaster();
    };
    // Follows the master only when it closes or loses its data set; a master that opens does not
    // open this query.
    link.activeChanged = [this] {
        DataSet *m = q->master ? q->master->dataSet() : nullptr;
        if (!m || !m->isActive())
            close();
    };
    q->masterLink = source->addLink(link);
}

void Query::refreshParamsFromMaster()
{
    DataSet *m = q->master ? q->master->dataSet() : nullptr;
    if (!m || !m->isActive())
        return;
    bool changed = false;
    for (Param &p : q->params) {
        Field *f = m->findField(p.name());
        if (!f)
            continue;
        const QVariant v = f->value();
        // Reopening costs a round of SQL, so it happens only on a real change: moving between two
        // master records that both hold 5 in the field leaves the rows alone. Nullness is compared
        // separately, so that a change between null and empty text still counts if their canonical
        // texts agree.
        if (!p.isBound() || canonicalText(p.value()) != canonicalText(v) || p.value().isNull() != v.isNull()) {
            p.setValue(v);
            changed = true;
        }
    }
    // Parameter values are read when the statement runs, so open rows can only follow them through
    // a close and an open.
    if (changed && isActive()) {
        close();
        open();
    }
}

void Query::assign(const Query &other)
{
    setSession(other.session());
    // Must precede the two copies below: it rebuilds both lists from the text, and would otherwise
    // discard macros the text does not name.
    setSql(other.q->sql);
    q->macros = other.q->macros;
    q->params = other.q->params;
    q->filterSql = other.q->filterSql;
    q->rowLimit = other.q->rowLimit;
    // Goes through the setter so that the base class's key list is updated as well. The master
    // source is not copied.
    setKeyFields(other.q->keyFields);
    q->sqlInsert = other.q->sqlInsert;
    q->sqlUpdate = other.q->sqlUpdate;
    q->sqlDelete = other.q->sqlDelete;
    q->sqlRefresh = other.q->sqlRefresh;
    q->insertProc = other.q->insertProc;
    q->updateProc = other.q->updateProc;
    q->deleteProc = other.q->deleteProc;
}

namespace {

// The callbacks keep the bare pointers, so the dialect must not outlive the query or the session.
// Any engine other than "postgres" gets the Sqlite form. The date test reads the query's fields,
// which therefore have to exist before the condition is translated.
filter::SqlDialect filterDialect(const Query *query, SessionPrivate *p)
{
    filter::SqlDialect dialect;
    dialect.engine = p->engine->engineName() == QLatin1String("postgres") ? filter::SqlDialect::Engine::Postgres
                                                                          : filter::SqlDialect::Engine::Sqlite;
    dialect.column = [p](const QString &n) { return p->engine->identifier(n); };
    dialect.isDateField = [query](const QString &n) {
        const Field *f = query->findField(n);
        return f && (f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime
                     || f->dataType() == FieldType::Time);
    };
    dialect.user = p->engine->userName();
    return dialect;
}

} // namespace

// Builds the text from the inside out. "SELECT ID FROM T ORDER BY ID" with the filter "ID > 1" and
// a limit of 10 becomes a select from the unordered statement with the condition and then the
// ORDER BY, and around that a second select with LIMIT 10.
std::unique_ptr<RowSource> Query::openRows()
{
    SessionPrivate *p = SessionPrivate::of(session(), QStringLiteral("Query::open"));
    QString text;
    QVariantMap filterBinds;
    try {
        text = finalSql();
        if (!q->filterSql.isEmpty()) {
            // The condition is checked against this query's own fields.
            if (fieldCount() == 0 || DataSetPrivate::get(this)->dataColumns == 0) {
                // The condition false for every row makes this return the columns without any
                // data, enough to build the fields the filter is checked against.
                QSqlQuery probe = p->run(QStringLiteral("Query::open"),
                                         QStringLiteral("SELECT * FROM (%1) KIV_P WHERE 1 = 0").arg(text),
                                         [this](const QString &name) { Param *x = findParam(name); return x ? x->value() : QVariant(); });
                DataSetPrivate::get(this)->buildFields(p->engine->describe(probe.record(), text));
            }
            const auto node = filter::parse(q->filterSql, filter::Syntax::Server);
            // The indexes are not used; the call is there to check the condition's names against
            // the fields.
            DataSetPrivate::get(this)->fieldIndexes(filter::fieldNames(*node));
            // SQL does not promise that an outer select keeps a subquery's order, so a trailing
            // ORDER BY is cut off and put back after the condition. A negative position means
            // there is none.
            const int order = sqltext::trailingOrderBy(text);
            const QString body = order < 0 ? text : text.left(order);
            const QString orderBy = order < 0 ? QString() : text.mid(order);
            const QString condition = filter::toSql(*node, filterDialect(this, p), filterBinds);
            text = QStringLiteral("SELECT * FROM (%1) KIV_F WHERE %2 %3").arg(body, condition, orderBy);
        }
        // The first rows in the list's own order.
        if (q->rowLimit > 0)
            text = QStringLiteral("SELECT * FROM (%1) KIV_L LIMIT %2").arg(text).arg(q->rowLimit);
    } catch (const Error &e) {
        p->fail(e);
    }
    // The result arrives in one of two ways: rows is filled when the engine read them itself,
    // otherwise the returned query delivers them.
    std::unique_ptr<DirectRows> rows;
    QSqlQuery result = p->run(QStringLiteral("Query::open"), text, [&](const QString &name) {
        // Values taken from the filter condition come first; other names are the query's own
        // parameters.
        if (filterBinds.contains(name))
            return filterBinds.value(name);
        Param *param = findParam(name);
        return param ? param->value() : QVariant();
    }, this, true, &rows);
    std::unique_ptr<RowSource> source;
    if (rows) {
        // The columns must be described before the rows are moved into the source; the same goes
        // for the result below.
        auto columns = p->engine->describe(rows->record(), text);
        source = std::make_unique<DirectRowSource>(std::move(rows), std::move(columns));
    } else {
        if (!result.isSelect())
            p->fail(Error(ErrorCode::InvalidSql, QStringLiteral("Query::open"), QStringLiteral("the statement returns no rows")));
        auto columns = p->engine->describe(result.record(), text);
        auto rowSource = std::make_unique<QueryRowSource>(std::move(result), std::move(columns));
        // Reading everything now finishes the statement, so its snapshot is not held for as long
        // as someone browses the rows.
        if (p->engine->resultHoldsSnapshot())
            rowSource->readAhead();
        source = std::move(rowSource);
    }
    q->prepared = true;
    source->setHoldsWholeResult(p->engine->readsResultsWhole());
    return source;
}

namespace {

// Values for the posting statement: ":FIELD" the new value, ":OLD_FIELD" the old one.
QVariant postingValue(const QString &name, const QVariantMap &newValues, const QVariantMap &oldValues, Query *query)
{
    // For ":OLD_ID" the new values are asked for OLD_ID first, so a field really called that wins;
    // then ID is looked up among the old values. Unlike in execSql(), a name found nowhere is an
    // error, not a null.
    if (newValues.contains(name))
        return newValues.value(name);
    if (name.startsWith(QLatin1String("OLD_")) && oldValues.contains(name.mid(4)))
        return oldValues.value(name.mid(4));
    if (Param *p = query->findParam(name))
        return p->value();
    throw Error(ErrorCode::NotAllBound, QStringLiteral("Query::post"), QStringLiteral("no value for :%1").arg(name));
}

} // namespace

void Query::applyChange(Change change, const QVariantMap &newValues, const QVariantMap &oldValues)
{
    SessionPrivate *p = SessionPrivate::of(session(), QStringLiteral("Query::post"));
    const QString sql = change == Change::Insert ? q->sqlInsert : change == Change::Update ? q->sqlUpdate : q->sqlDelete;
    const QString proc = change == Change::Insert ? q->insertProc : change == Change::Update ? q->updateProc : q->deleteProc;
    if (!proc.isEmpty()) {
        StoredProc call(session());
        call.setStoredProcName(proc);
        call.prepare();
        for (int i = 0; i < call.paramCount(); ++i) {
            Param &arg = call.param(i);
            // These only carry values back, so they get no input.
            if (arg.direction() == ParamDirection::Result || arg.direction() == ParamDirection::Out)
                continue;
            const QString n = arg.name();
            // P_ID is looked up as P_ID first and as ID second. A deletion reads the old values,
            // other changes the new ones; a parameter that matches neither name is left as
            // prepare() set it up.
            const QString bare = n.startsWith(QLatin1String("P_")) ? n.mid(2) : n;
            const QVariantMap &source = change == Change::Delete ? oldValues : newValues;
            if (source.contains(n))
                arg.setValue(source.value(n));
            else if (source.contains(bare))
                arg.setValue(source.value(bare));
        }
        call.execProc();
        return;
    }
    // Reached only when no routine is set for this kind of change.
    if (sql.isEmpty() || isReadOnly())
        p->fail(Error(ErrorCode::InsufficientPrivileges, QStringLiteral("Query::post"),
                      QStringLiteral("data set %1 cannot be modified").arg(name())));
    QString text;
    try {
        text = p->expandSchemaMacros(sql, schemaOfQuery(q->macros, session()));
    } catch (const Error &e) {
        p->fail(e);
    }
    p->run(QStringLiteral("Query::post"), text, [&](const QString &n) {
        return postingValue(n, newValues, oldValues, this);
    }, this);
    // An update or delete that touches no row means its WHERE clause no longer finds the record.
    // This notices another user's edit only as far as that clause compares old values; one on the
    // key alone notices just a missing record.
    if (change != Change::Insert && p->rowsAffected == 0)
        p->fail(Error(ErrorCode::NoDataFound, QStringLiteral("Query::post"),
                      QStringLiteral("the record was changed or deleted by another user")));
}

// An empty map means either that there is no refresh text or that the record was not found.
QVariantMap Query::refreshRecord(const QVariantMap &values)
{
    if (q->sqlRefresh.isEmpty())
        return {};
    SessionPrivate *p = SessionPrivate::of(session(), QStringLiteral("Query::post"));
    QString text = q->sqlRefresh.trimmed();
    // A bare condition ("WHERE ID = :ID") refreshes from the query's own statement.
    if (text.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive)) {
        // With "SELECT * FROM T ORDER BY NAME" as the query, "WHERE ID = :ID" is put after a
        // select from "SELECT * FROM T". The filter and the row limit stay out, so a record that
        // no longer meets the filter is still re-read.
        QString base = finalSql();
        const int order = sqltext::trailingOrderBy(base);
        if (order >= 0)
            base = base.left(order);
        text = QStringLiteral("SELECT * FROM (%1) KIV_R %2").arg(base, text);
    } else {
        text = p->expandSchemaMacros(text, schemaOfQuery(q->macros, session()));
    }
    QSqlQuery result = p->run(QStringLiteral("Query::post"), text, [&](const QString &n) {
        // The same map serves as new and old values, so ":ID" and ":OLD_ID" bind the same value
        // here.
        return postingValue(n, values, values, this);
    }, this);
    QVariantMap fresh;
    // Only the first row counts; its names are put in upper case as keys.
    if (result.next()) {
        const QSqlRecord record = result.record();
        for (int i = 0; i < record.count(); ++i)
            fresh.insert(record.fieldName(i).toUpper(), result.value(i));
    }
    return fresh;
}

QString Query::statementText() const { return q->sql; }

} // namespace db
