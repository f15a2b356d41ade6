// The database packages and SQL functions of the schema, registered in one place so
// that every program and test runs the same routines. A package whose routines come
// from several units (pck_Config, PCK_EXPORTXML, PCK_HELPERS, PCK_TERMINAL, PCK_TEMPLATE) is
// declared as routine lists and gathered here; a routine declared twice stops the
// registration. A new function is an entry in functions().

#include "schemainstaller.h"

#include "package.h"
#include "packageregistry.h"
#include "sqlfunction.h"

#include "packages/langpack.h"
#include "packages/loadserverroutines.h"
#include "packages/menupack.h"
#include "packages/parammodelroutines.h"
#include "packages/pck_terminal.h"
#include "packages/tempselectpack.h"
#include "packages/templateroutines.h"
#include "packages/templateserviceroutines.h"
#include "packages/appbuildroutines.h"
#include "packages/configurationroutines.h"
#include "packages/directoryroutines.h"
#include "packages/posroutines.h"
#include "packages/parameditorroutines.h"
#include "packages/fileoperationroutines.h"
#include "tableprivileges.h"

#include <mutex>

namespace kivdb {

namespace {

// "current_user"() is each engine's own: the login of the connection that runs the statement.
QList<db::SqlFunction> functions()
{
    return {groupRightsFunction()};
}

QList<PackageRoutine> declaredRoutines()
{
    return paramModelRoutines() + loadServerRoutines() + terminalRoutines() + templateRoutines()
        + templateServiceRoutines() + appBuildRoutines() + configurationRoutines() + directoryRoutines()
        + posRoutines() + paramEditorRoutines() + fileOperationRoutines();
}

// A module that runs without the schema's registration (the terminals module) may
// have registered its own part of a package before this runs. That package stays;
// what it lacks is named, since a call of a missing routine would fail later.
void addPackage(db::PackageRegistry &registry, std::unique_ptr<db::Package> package)
{
    const db::Package *earlier = registry.package(package->name());
    if (!earlier) {
        registry.add(std::move(package));
        return;
    }
    QStringList missing;
    for (const QString &routine : package->routineNames()) {
        if (!earlier->signature(routine))
            missing << routine;
    }
    if (!missing.isEmpty())
        qWarning("registerDatabaseObjects: %s was registered earlier without %s", qPrintable(package->name()),
                 qPrintable(missing.join(QStringLiteral(", "))));
}

} // namespace

void registerDatabaseObjects()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::PackageRegistry &registry = db::PackageRegistry::instance();
        addPackage(registry, std::make_unique<TempSelectPack>());
        addPackage(registry, std::make_unique<LangPack>());
        addPackage(registry, std::make_unique<MenuPack>());
        addPackage(registry, std::make_unique<MenuRoutines>());
        for (std::unique_ptr<db::Package> &package : packagesOf(declaredRoutines()))
            addPackage(registry, std::move(package));
        for (const db::SqlFunction &f : functions())
            registry.addFunction(f);
    });
}

} // namespace kivdb
