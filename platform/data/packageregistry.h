#pragma once

#include "data_global.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace db {

class Package;
struct RoutineSignature;
struct SqlFunction;

// The process's database packages and SQL functions, found by name without regard to
// case. Register at start-up, before the first session connects (SQL functions are bound
// to each new connection of the embedded engine).
class DATA_EXPORT PackageRegistry
{
public:
    static PackageRegistry &instance();

    // Takes ownership. A second package of the same name replaces nothing: it throws.
    void add(std::unique_ptr<Package> package);
    bool contains(const QString &packageName) const;
    const Package *package(const QString &packageName) const;
    QStringList packageNames() const;
    // "PACKAGE.ROUTINE" or a bare routine name of a package-less routine ("GET_CURRCONFIG",
    // registered under the package name ""). nullptr when absent.
    const RoutineSignature *find(const QString &packageName, const QString &routine) const;

    void addFunction(const SqlFunction &function); // replaces one of the same name
    QList<SqlFunction> functions() const;

    // Removes everything; tests only.
    void clear();

private:
    PackageRegistry();
    ~PackageRegistry();
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db
