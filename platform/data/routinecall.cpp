/*
 * Carries one routine call between its caller and the routine's body. The caller stores the
 * arguments, the body reads them, runs SQL and leaves its outputs, and the caller collects those
 * afterwards. Names are kept in upper case, and those the body uses are checked against the
 * signature. Statements run on the caller's session, after the schema macros are replaced by the
 * schema of the call.
 */
#include "routinecall.h"

#include "error.h"
#include "package.h"
#include "query.h"
#include "session.h"
#include "session_p.h"

namespace db {

struct RoutineCall::Data
{
    // Borrowed, like the signature below: both must outlive the call object.
    Session *session = nullptr;
    QString schema;
    const RoutineSignature *signature = nullptr;
    QVariantMap args;
    QVariantMap outs;
    QVariant result;
    QMap<QString, CursorSpec> cursors;
};

RoutineCall::RoutineCall(Session &session, const QString &schema, const RoutineSignature &signature)
    : d(std::make_unique<Data>())
{
    d->session = &session;
    d->schema = schema;
    d->signature = &signature;
}

// Defined here, where Data is complete, as the unique_ptr needs for deleting it.
RoutineCall::~RoutineCall() = default;

Session &RoutineCall::session() const { return *d->session; }
QString RoutineCall::schema() const { return d->schema; }

QString RoutineCall::routineName() const
{
    return d->signature->packageName.isEmpty() ? d->signature->name : d->signature->packageName + u'.' + d->signature->name;
}

namespace {
// The comparison is exact, so callers pass the name in upper case and the signature must declare
// it that way.
void checkDeclared(const RoutineSignature &s, const QString &name, const QString &where)
{
    for (const ParamSpec &p : s.params)
        if (p.name == name)
            return;
    throw Error(ErrorCode::WrongArguments, where,
                QStringLiteral("%1 has no parameter %2").arg(s.name, name));
}
} // namespace

QVariant RoutineCall::arg(const QString &name) const
{
    const QString n = name.toUpper();
    checkDeclared(*d->signature, n, QStringLiteral("RoutineCall::arg"));
    // A declared argument that was never set reads as null: argInt() then gives 0 and argString()
    // an empty text.
    return d->args.value(n);
}

QString RoutineCall::argString(const QString &name) const { return arg(name).toString(); }
qint64 RoutineCall::argInt(const QString &name) const { return arg(name).toLongLong(); }
bool RoutineCall::isNull(const QString &name) const { return arg(name).isNull(); }

void RoutineCall::setOut(const QString &name, const QVariant &value)
{
    const QString n = name.toUpper();
    checkDeclared(*d->signature, n, QStringLiteral("RoutineCall::setOut"));
    d->outs.insert(n, value);
}

void RoutineCall::setResult(const QVariant &value) { d->result = value; }

void RoutineCall::setCursor(const QString &name, const QString &sql, const QVariantMap &params)
{
    const QString n = name.toUpper();
    // RESULT stands for the routine's own result and needs no declared parameter. The statement is
    // only stored, with its macros unexpanded.
    if (n != QLatin1String("RESULT"))
        checkDeclared(*d->signature, n, QStringLiteral("RoutineCall::setCursor"));
    d->cursors.insert(n, {sql, params});
}

int RoutineCall::exec(const QString &sql, const QVariantMap &params)
{
    SessionPrivate *p = SessionPrivate::of(d->session, routineName());
    p->run(routineName(), p->expandSchemaMacros(sql, d->schema), params);
    // Read right after run(), before another statement on the session can replace it.
    return p->rowsAffected;
}

void RoutineCall::send(const QString &sql, const QVariantMap &params)
{
    SessionPrivate *p = SessionPrivate::of(d->session, routineName());
    p->send(routineName(), p->expandSchemaMacros(sql, d->schema), params);
}

QVariant RoutineCall::value(const QString &sql, const QVariantMap &params)
{
    SessionPrivate *p = SessionPrivate::of(d->session, routineName());
    // No row gives an invalid value, which isNull() does not tell apart from a null in the first
    // row.
    return p->firstValue(routineName(), p->expandSchemaMacros(sql, d->schema), params).value_or(QVariant());
}

std::unique_ptr<Query> RoutineCall::query(const QString &sql, const QVariantMap &params)
{
    auto q = std::make_unique<Query>(d->session);
    SessionPrivate *p = SessionPrivate::of(d->session, routineName());
    // Expanded before the query sees it, so the call's schema applies and not the session's. The
    // values have to follow the text, since setParamValue() throws for a name the text does not
    // contain.
    q->setSql(p->expandSchemaMacros(sql, d->schema));
    for (auto it = params.begin(); it != params.end(); ++it)
        q->setParamValue(it.key(), it.value());
    q->open();
    return q;
}

qint64 RoutineCall::nextId(const QString &sequence) { return d->session->nextSequenceValue(sequence, d->schema); }

QVariantMap RoutineCall::outValues() const { return d->outs; }
QVariant RoutineCall::resultValue() const { return d->result; }
QMap<QString, RoutineCall::CursorSpec> RoutineCall::cursors() const { return d->cursors; }
// Names are not checked here; an undeclared one is stored, but arg() will refuse to read it.
void RoutineCall::setArg(const QString &name, const QVariant &value) { d->args.insert(name.toUpper(), value); }

} // namespace db
