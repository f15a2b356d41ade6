#include "storedproc.h"

#include "dataset_p.h"
#include "error.h"
#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "routinecall.h"
#include "session.h"
#include "session_p.h"
#include "sqltext_p.h"

#include <QtCore/QElapsedTimer>

namespace db {

class StoredProcPrivate
{
public:
    QString name;
    QString packageName;
    QString routineName;
    const RoutineSignature *signature = nullptr;
    QList<Param> params;
    QVariant result;
    QMap<QString, RoutineCall::CursorSpec> cursors;

    void parseName(const QString &text)
    {
        name = text.trimmed();
        QStringList parts = name.toUpper().split(u'.');
        // A schema prefix always means the session's schema.
        if (parts.size() == 3)
            parts.removeFirst();
        packageName = parts.size() == 2 ? parts[0] : QString();
        routineName = parts.last();
        signature = nullptr;
        params.clear();
    }
};

StoredProc::StoredProc(Session *session) : DataSet(session), p(std::make_unique<StoredProcPrivate>()) {}
StoredProc::~StoredProc() = default;

QString StoredProc::storedProcName() const { return p->name; }

void StoredProc::setStoredProcName(const QString &name)
{
    if (isActive())
        close();
    p->parseName(name);
}

void StoredProc::prepare()
{
    if (p->signature)
        return;
    const QStringList parts = p->name.split(u'.');
    bool valid = !p->name.isEmpty() && parts.size() <= 3;
    for (const QString &part : parts)
        valid = valid && sqltext::isIdentifier(part.trimmed());
    p->signature = valid ? PackageRegistry::instance().find(p->packageName, p->routineName) : nullptr;
    if (!p->signature) {
        Error e(ErrorCode::UnknownRoutine, QStringLiteral("StoredProc::prepare"),
                QStringLiteral("%1 is not a valid function or procedure name").arg(p->name));
        if (session() && session()->isConnected())
            SessionPrivate::of(session(), QStringLiteral("StoredProc::prepare"))->fail(e);
        throw e;
    }
    p->params.clear();
    if (p->signature->isFunction)
        p->params << Param(QStringLiteral("RESULT"), p->signature->resultType, ParamDirection::Result);
    for (const ParamSpec &spec : p->signature->params) {
        Param param(spec.name, spec.type, spec.direction);
        p->params << param;
    }
}

bool StoredProc::isPrepared() const { return p->signature != nullptr; }

int StoredProc::paramCount() const
{
    const_cast<StoredProc *>(this)->prepare();
    return int(p->params.size());
}

Param &StoredProc::param(int index)
{
    prepare();
    if (index < 0 || index >= p->params.size())
        throw Error(ErrorCode::WrongArguments, QStringLiteral("StoredProc::param"),
                    QStringLiteral("%1 has no parameter number %2").arg(p->name).arg(index));
    return p->params[index];
}

Param *StoredProc::findParam(const QString &name)
{
    prepare();
    QString n = name.trimmed().toUpper();
    if (n.startsWith(u':'))
        n = n.mid(1);
    for (Param &param : p->params)
        if (param.name() == n)
            return &param;
    return nullptr;
}

Param &StoredProc::paramByName(const QString &name)
{
    Param *param = findParam(name);
    if (!param)
        throw Error(ErrorCode::WrongArguments, QStringLiteral("StoredProc::paramByName"),
                    QStringLiteral("wrong number or types of arguments in call to %1: no parameter %2").arg(p->name, name));
    return *param;
}

void StoredProc::setParamValue(const QString &name, const QVariant &value) { paramByName(name).setValue(value); }

void StoredProc::setArguments(const QVariantList &values)
{
    prepare();
    int i = 0;
    for (Param &param : p->params) {
        if (param.direction() == ParamDirection::Result || param.direction() == ParamDirection::Out)
            continue;
        if (i < values.size())
            param.setValue(values[i]);
        ++i;
    }
    if (values.size() > i)
        throw Error(ErrorCode::WrongArguments, QStringLiteral("StoredProc::setArguments"),
                    QStringLiteral("wrong number or types of arguments in call to %1").arg(p->name));
}

void StoredProc::execProc()
{
    SessionPrivate *sp = SessionPrivate::of(session(), QStringLiteral("StoredProc::execProc"));
    prepare();
    const Package *package = PackageRegistry::instance().package(p->signature->packageName);
    RoutineCall call(*session(), session()->schema(), *p->signature);
    QStringList names;
    QVariantList values;
    for (int i = 0; i < p->signature->params.size(); ++i) {
        const ParamSpec &spec = p->signature->params[i];
        if (spec.direction == ParamDirection::Out)
            continue;
        const Param *param = findParam(spec.name);
        QVariant v = param && param->isBound() ? param->value() : (spec.hasDefault ? spec.defaultValue : QVariant());
        bool ok = true;
        if (!v.isNull() && spec.type != FieldType::Cursor) {
            const QVariant converted = convertValue(v, spec.type, &ok);
            if (!ok)
                sp->fail(Error(ErrorCode::InvalidNumber, QStringLiteral("StoredProc::execProc"),
                               QStringLiteral("argument %1 of %2: \"%3\" does not fit its type").arg(spec.name, p->name, v.toString())));
            v = converted;
        }
        call.setArg(spec.name, v);
        names << spec.name;
        values << v;
    }
    const QString routine = p->signature->packageName.isEmpty() ? p->signature->name
                                                                : p->signature->packageName + u'.' + p->signature->name;
    const QString shown = SqlMonitor::instance().isActive() ? SessionPrivate::paramsText(names, values) : QString();
    sp->report(TraceKind::Execute, routine, shown, -1, this);
    QElapsedTimer timer;
    timer.start();
    try {
        sp->protect(QStringLiteral("StoredProc::execProc"), [&] { package->run(p->signature->name, call); });
    } catch (const Error &e) {
        Error wrapped(e.code(), QStringLiteral("StoredProc::execProc"), routine + QStringLiteral(": ") + e.whatText(),
                      e.engineText(), e.nativeCode(), e.engineName());
        wrapped.setStatement(e.statement());
        sp->fail(wrapped);
    }
    sp->report(TraceKind::Execute, routine, shown, timer.nsecsElapsed() / 1000, this);
    p->result = call.resultValue();
    p->cursors = call.cursors();
    const QVariantMap outs = call.outValues();
    for (Param &param : p->params) {
        if (param.direction() == ParamDirection::Result)
            param.setValue(p->result);
        else if ((param.direction() == ParamDirection::Out || param.direction() == ParamDirection::InOut) && outs.contains(param.name()))
            param.setValue(convertValue(outs.value(param.name()), param.dataType()));
    }
}

QVariant StoredProc::result() const { return p->result; }

std::unique_ptr<Query> StoredProc::cursor(const QString &paramName) const
{
    const auto it = p->cursors.constFind(paramName.trimmed().toUpper());
    if (it == p->cursors.constEnd())
        throw Error(ErrorCode::WrongArguments, QStringLiteral("StoredProc::cursor"),
                    QStringLiteral("%1 returned no cursor %2").arg(p->name, paramName));
    auto q = std::make_unique<Query>(session());
    SessionPrivate *sp = SessionPrivate::of(session(), QStringLiteral("StoredProc::cursor"));
    q->setSql(sp->expandSchemaMacros(it->sql));
    for (auto v = it->params.begin(); v != it->params.end(); ++v)
        q->setParamValue(v.key(), v.value());
    q->open();
    return q;
}

QVariant StoredProc::call(Session &session, const QString &routine, const QVariantList &arguments)
{
    StoredProc proc(&session);
    proc.setStoredProcName(routine);
    proc.setArguments(arguments);
    proc.execProc();
    return proc.result();
}

QVariant StoredProc::call(Session &session, const QString &routine, const QVariantMap &arguments)
{
    StoredProc proc(&session);
    proc.setStoredProcName(routine);
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        proc.setParamValue(it.key(), it.value());
    proc.execProc();
    return proc.result();
}

namespace {

// The rows of a cursor, moved out of the query that read them.
class CursorRowSource : public RowSource
{
public:
    explicit CursorRowSource(std::unique_ptr<Query> query) : m_query(std::move(query))
    {
        for (int i = 0; i < m_query->fieldCount(); ++i) {
            Field *f = m_query->field(i);
            m_columns << ColumnInfo{f->fieldName(), f->dataType(), f->size()};
        }
    }
    QList<ColumnInfo> columns() const override { return m_columns; }
    bool fetch(QVariantList &row) override
    {
        if (m_query->isEmpty() || m_query->isEof())
            return false;
        for (int i = 0; i < m_columns.size(); ++i)
            row << m_query->field(i)->value();
        m_query->next(); // past the last row, Eof is set and the record stays
        return true;
    }

private:
    std::unique_ptr<Query> m_query;
    QList<ColumnInfo> m_columns;
};

} // namespace

std::unique_ptr<RowSource> StoredProc::openRows()
{
    execProc();
    QString name;
    if (p->cursors.contains(QStringLiteral("RESULT")))
        name = QStringLiteral("RESULT");
    else if (!p->cursors.isEmpty())
        name = p->cursors.firstKey();
    if (name.isEmpty())
        SessionPrivate::of(session(), QStringLiteral("StoredProc::open"))
            ->fail(Error(ErrorCode::InvalidSql, QStringLiteral("StoredProc::open"),
                         QStringLiteral("%1 returns no cursor").arg(p->name)));
    return std::make_unique<CursorRowSource>(cursor(name));
}

QString StoredProc::statementText() const { return p->name; }

} // namespace db
