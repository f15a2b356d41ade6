#include "parammodelroutines.h"

#include "packageregistry.h"
#include "parammodelsql_p.h"
#include "field.h"
#include "query.h"

QList<ParamModelRoutine> pckConfigAppRoutines();
QList<ParamModelRoutine> pckConfigParamRoutines();
QList<ParamModelRoutine> pckConfigSoftRoutines();
QList<ParamModelRoutine> pckFtpRoutines();

namespace parammodel {

QVariant firstValue(db::RoutineCall &c, const QString &sql, const QVariantMap &params)
{
    std::unique_ptr<db::Query> q = c.query(sql, params);
    if (!q->isActive())
        q->open();
    if (q->isEmpty())
        return {};
    return q->field(0)->value();
}

qint64 newId(db::RoutineCall &c)
{
    return c.nextId(QStringLiteral("SQ_PARAMMODEL"));
}

QVariant keyOf(const QVariant &value)
{
    return value.isNull() ? QVariant(qint64(-1)) : QVariant(value.toLongLong());
}

QVariant intOrNull(const QVariant &value)
{
    return value.isNull() ? QVariant() : QVariant(value.toLongLong());
}

} // namespace parammodel

const QList<ParamModelRoutine> &paramModelRoutines()
{
    static const QList<ParamModelRoutine> all = [] {
        QList<ParamModelRoutine> list;
        list << pckConfigAppRoutines() << pckConfigParamRoutines() << pckConfigSoftRoutines() << pckFtpRoutines();
        return list;
    }();
    return all;
}

QList<ParamModelRoutine> paramModelRoutines(const QString &package)
{
    QList<ParamModelRoutine> out;
    for (const ParamModelRoutine &r : paramModelRoutines()) {
        if (r.package.compare(package, Qt::CaseInsensitive) == 0)
            out << r;
    }
    return out;
}

namespace {

class RoutineSetPackage : public db::Package
{
public:
    RoutineSetPackage(const QString &name, const QList<ParamModelRoutine> &routines) : Package(name)
    {
        for (const ParamModelRoutine &r : routines) {
            if (r.isFunction)
                addFunction(r.name, r.resultType, r.params, r.body);
            else
                addProcedure(r.name, r.params, r.body);
        }
    }
};

} // namespace

void registerParamModelPackages()
{
    QStringList packages;
    for (const ParamModelRoutine &r : paramModelRoutines()) {
        if (!packages.contains(r.package, Qt::CaseInsensitive))
            packages << r.package;
    }
    db::PackageRegistry &registry = db::PackageRegistry::instance();
    for (const QString &name : packages) {
        if (!registry.contains(name))
            registry.add(std::make_unique<RoutineSetPackage>(name, paramModelRoutines(name)));
    }
}
