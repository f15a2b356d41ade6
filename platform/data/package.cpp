#include "package.h"

#include "error.h"
#include "routinecall.h"

#include <QtCore/QHash>

namespace db {

struct Package::Data
{
    QString name;
    QHash<QString, RoutineSignature> signatures;
    QHash<QString, RoutineBody> bodies;
    QStringList order;
};

Package::Package(const QString &name) : d(std::make_unique<Data>())
{
    d->name = name.trimmed().toUpper();
}

Package::~Package() = default;

QString Package::name() const { return d->name; }

const RoutineSignature *Package::signature(const QString &routine) const
{
    const auto it = d->signatures.constFind(routine.trimmed().toUpper());
    return it == d->signatures.constEnd() ? nullptr : &it.value();
}

QStringList Package::routineNames() const { return d->order; }

void Package::run(const QString &routine, RoutineCall &call) const
{
    const auto it = d->bodies.constFind(routine.trimmed().toUpper());
    if (it == d->bodies.constEnd())
        throw Error(ErrorCode::UnknownRoutine, QStringLiteral("Package::run"),
                    QStringLiteral("%1.%2 is not a routine").arg(d->name, routine.toUpper()));
    it.value()(call);
}

namespace {
RoutineSignature makeSignature(const QString &package, const QString &name, const QList<ParamSpec> &params)
{
    RoutineSignature s;
    s.packageName = package;
    s.name = name.trimmed().toUpper();
    for (ParamSpec p : params) {
        p.name = p.name.trimmed().toUpper();
        s.params << p;
    }
    return s;
}
} // namespace

void Package::addProcedure(const QString &name, const QList<ParamSpec> &params, RoutineBody body)
{
    RoutineSignature s = makeSignature(d->name, name, params);
    d->order << s.name;
    d->bodies.insert(s.name, std::move(body));
    d->signatures.insert(s.name, s);
}

void Package::addFunction(const QString &name, FieldType resultType, const QList<ParamSpec> &params, RoutineBody body)
{
    RoutineSignature s = makeSignature(d->name, name, params);
    s.isFunction = true;
    s.resultType = resultType;
    d->order << s.name;
    d->bodies.insert(s.name, std::move(body));
    d->signatures.insert(s.name, s);
}

} // namespace db
