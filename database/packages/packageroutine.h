#pragma once

#include "package.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

// One routine of a database package, declared by the unit that implements it. Several
// units fill the same package (pck_Config, PCK_EXPORTXML, PCK_HELPERS, PCK_TERMINAL),
// so routines are declared in lists and gathered into packages in one place.
struct PackageRoutine
{
    QString package;
    QString name;
    bool isFunction = false;
    db::FieldType resultType = db::FieldType::Unknown;
    QList<db::ParamSpec> params;
    db::RoutineBody body;
};

inline PackageRoutine packageFunction(const char *package, const char *name, db::FieldType result,
                                      QList<db::ParamSpec> params, db::RoutineBody body)
{
    return {QLatin1String(package), QLatin1String(name), true, result, std::move(params), std::move(body)};
}

inline PackageRoutine packageProcedure(const char *package, const char *name, QList<db::ParamSpec> params,
                                       db::RoutineBody body)
{
    return {QLatin1String(package), QLatin1String(name), false, db::FieldType::Unknown, std::move(params),
            std::move(body)};
}

// A package made of declared routines. Header-only: the terminals module builds its
// packages from the same declarations when it runs in a process of its own.
class RoutineSetPackage : public db::Package
{
public:
    RoutineSetPackage(const QString &name, const QList<PackageRoutine> &routines) : Package(name)
    {
        for (const PackageRoutine &r : routines) {
            // A routine declared twice would run whichever body happened to be added
            // first; refuse it at start-up instead.
            if (signature(r.name))
                throw std::logic_error(QStringLiteral("RoutineSetPackage: %1.%2 is declared twice")
                                           .arg(name, r.name)
                                           .toStdString());
            if (r.isFunction)
                addFunction(r.name, r.resultType, r.params, r.body);
            else
                addProcedure(r.name, r.params, r.body);
        }
    }
};

// The routines grouped into one package per package name (names compare without
// regard to case), in the order the names first appear.
inline std::vector<std::unique_ptr<db::Package>> packagesOf(const QList<PackageRoutine> &routines)
{
    QStringList names;
    for (const PackageRoutine &r : routines) {
        if (!names.contains(r.package, Qt::CaseInsensitive))
            names << r.package;
    }
    std::vector<std::unique_ptr<db::Package>> packages;
    for (const QString &name : names) {
        QList<PackageRoutine> own;
        for (const PackageRoutine &r : routines) {
            if (r.package.compare(name, Qt::CaseInsensitive) == 0)
                own << r;
        }
        packages.push_back(std::make_unique<RoutineSetPackage>(name, own));
    }
    return packages;
}
