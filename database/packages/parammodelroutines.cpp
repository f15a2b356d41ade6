#include "parammodelroutines.h"

#include "parammodelsql_p.h"
#include "field.h"
#include "query.h"

QList<PackageRoutine> pckConfigAppRoutines();
QList<PackageRoutine> pckConfigParamRoutines();
QList<PackageRoutine> pckConfigSoftRoutines();
QList<PackageRoutine> pckFtpRoutines();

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

QList<PackageRoutine> paramModelRoutines()
{
    QList<PackageRoutine> list;
    list << pckConfigAppRoutines() << pckConfigParamRoutines() << pckConfigSoftRoutines() << pckFtpRoutines();
    return list;
}
