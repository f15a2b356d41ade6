#pragma once

#include "package.h"
#include "routinecall.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

// Small helpers the parameter-model routines share.
namespace parammodel {

// The first column of the first row; a null value when there is no row.
QVariant firstValue(db::RoutineCall &c, const QString &sql, const QVariantMap &params = {});
// A fresh id for any table of the model.
qint64 newId(db::RoutineCall &c);
// -1 for NULL, so that nullable keys compare with "=" on both engines.
QVariant keyOf(const QVariant &value);
// Ids travel as integers; NULL stays NULL.
QVariant intOrNull(const QVariant &value);
// Refuses (InvalidNumber) a value of a signed (base type 1) or unsigned (2) parameter
// that is not a whole number of that type written in digits alone: what the agents
// are sent is the stored text as it stands. No value (NULL or empty, one thing to the
// database) and values of other types pass.
void checkValueOfType(const db::RoutineCall &c, const QVariant &baseType, const QString &value);

inline db::ParamSpec in(const char *name, db::FieldType type = db::FieldType::Integer)
{
    db::ParamSpec p;
    p.name = QLatin1String(name);
    p.type = type;
    p.defaultValue = QVariant();
    p.hasDefault = true;
    return p;
}
inline db::ParamSpec text(const char *name) { return in(name, db::FieldType::String); }
inline db::ParamSpec out(const char *name, db::FieldType type = db::FieldType::Integer)
{
    db::ParamSpec p = in(name, type);
    p.direction = db::ParamDirection::Out;
    return p;
}
inline db::ParamSpec inOut(const char *name, db::FieldType type)
{
    db::ParamSpec p = in(name, type);
    p.direction = db::ParamDirection::InOut;
    return p;
}

} // namespace parammodel
