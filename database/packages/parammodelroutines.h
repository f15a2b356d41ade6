#pragma once

#include "package.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The routines of the parameter model that the import calls, grouped by the
// database package that holds them. Some packages also hold routines of other
// services (pck_Config, PCK_TERMINAL, PCK_EXPORTXML, PCK_HELPERS): whoever
// registers such a package adds these routines to it with
// addParamModelRoutines(); registerParamModelPackages() registers the packages
// nobody has registered yet.
struct ParamModelRoutine
{
    QString package;
    QString name;
    bool isFunction = false;
    db::FieldType resultType = db::FieldType::Unknown;
    QList<db::ParamSpec> params;
    db::RoutineBody body;
};

const QList<ParamModelRoutine> &paramModelRoutines();
QList<ParamModelRoutine> paramModelRoutines(const QString &package);

// Registers, for each package of paramModelRoutines() not in the registry yet,
// a package made of those routines.
void registerParamModelPackages();
