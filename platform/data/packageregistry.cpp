#include "packageregistry.h"

#include "error.h"
#include "package.h"
#include "sqlfunction.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <map>

namespace db {

struct PackageRegistry::Data
{
    mutable QMutex mutex;
    std::map<QString, std::unique_ptr<Package>> packages;
    QMap<QString, SqlFunction> functions;
};

PackageRegistry::PackageRegistry() : d(std::make_unique<Data>()) {}
PackageRegistry::~PackageRegistry() = default;

PackageRegistry &PackageRegistry::instance()
{
    static PackageRegistry registry;
    return registry;
}

void PackageRegistry::add(std::unique_ptr<Package> package)
{
    QMutexLocker lock(&d->mutex);
    const QString name = package->name();
    if (d->packages.count(name))
        throw Error(ErrorCode::NameInUse, QStringLiteral("PackageRegistry::add"),
                    QStringLiteral("package %1 is registered already").arg(name));
    d->packages.emplace(name, std::move(package));
}

bool PackageRegistry::contains(const QString &packageName) const
{
    QMutexLocker lock(&d->mutex);
    return d->packages.count(packageName.trimmed().toUpper()) > 0;
}

const Package *PackageRegistry::package(const QString &packageName) const
{
    QMutexLocker lock(&d->mutex);
    const auto it = d->packages.find(packageName.trimmed().toUpper());
    return it == d->packages.end() ? nullptr : it->second.get();
}

QStringList PackageRegistry::packageNames() const
{
    QMutexLocker lock(&d->mutex);
    QStringList names;
    for (const auto &entry : d->packages)
        names << entry.first;
    return names;
}

const RoutineSignature *PackageRegistry::find(const QString &packageName, const QString &routine) const
{
    const Package *p = package(packageName);
    return p ? p->signature(routine) : nullptr;
}

void PackageRegistry::addFunction(const SqlFunction &function)
{
    QMutexLocker lock(&d->mutex);
    SqlFunction f = function;
    f.name = f.name.trimmed().toUpper();
    d->functions.insert(f.name, f);
}

QList<SqlFunction> PackageRegistry::functions() const
{
    QMutexLocker lock(&d->mutex);
    return d->functions.values();
}

void PackageRegistry::clear()
{
    QMutexLocker lock(&d->mutex);
    d->packages.clear();
    d->functions.clear();
}

} // namespace db
