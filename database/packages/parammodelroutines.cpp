#include "parammodelroutines.h"

#include "parammodelsql_p.h"
#include "field.h"
#include "error.h"
#include "query.h"

#include <QtCore/QRegularExpression>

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

void checkValueOfType(const db::RoutineCall &c, const QVariant &baseType, const QString &value)
{
    static const QRegularExpression unsignedNumber(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression signedNumber(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    const qint64 type = baseType.toLongLong();
    if ((type != 1 && type != 2) || value.isEmpty())
        return;
    bool fits = false;
    if ((type == 2 ? unsignedNumber : signedNumber).match(value).hasMatch()) {
        if (type == 2)
            value.toULongLong(&fits);
        else
            value.toLongLong(&fits);
    }
    if (!fits)
        throw db::Error(db::ErrorCode::InvalidNumber, c.routineName(), QString(),
                        QStringLiteral("\"%1\" is no %2 number").arg(value, QLatin1String(type == 2 ? "unsigned" : "signed")));
}

} // namespace parammodel

QList<PackageRoutine> paramModelRoutines()
{
    QList<PackageRoutine> list;
    list << pckConfigAppRoutines() << pckConfigParamRoutines() << pckConfigSoftRoutines() << pckFtpRoutines();
    return list;
}
