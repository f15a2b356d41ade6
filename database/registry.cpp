// The database packages and SQL functions of the schema. A new package is a class in
// packages/ added to the list below; a new function an entry in functions().

#include "schemainstaller.h"

#include "packageregistry.h"
#include "sqlfunction.h"

#include "packages/langpack.h"
#include "packages/tempselectpack.h"

#include <mutex>

namespace kivdb {

namespace {

QList<db::SqlFunction> functions()
{
    return {LangPack::currentUserFunction()};
}

} // namespace

void registerDatabaseObjects()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::PackageRegistry &registry = db::PackageRegistry::instance();
        registry.add(std::make_unique<TempSelectPack>());
        registry.add(std::make_unique<LangPack>());
        for (const db::SqlFunction &f : functions())
            registry.addFunction(f);
    });
}

} // namespace kivdb
