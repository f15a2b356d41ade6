#include "uGridDialogsLib.h"

#include "moduleloader.h"
#include "systemfolders.h"
#include "uComExceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

const QString LibraryName = QStringLiteral("GridDialogs.dll");

win::ModuleLoader::Handle &handle()
{
    static win::ModuleLoader::Handle module = 0;
    return module;
}

} // namespace

void TGridDialogsLibrary::load()
{
    if (handle())
        return;
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    const QString path = QDir(win::programFolder()).filePath(win::ModuleLoader::mapFileName(LibraryName));
    if (!QFileInfo::exists(path))
        throw Exception(QStringLiteral("uGridDialogsInt.LoadLib: \"%1\" library is not found").arg(path));
    const win::ModuleLoader::Handle module = loader.load(LibraryName);
    if (!module)
        throw Exception(QStringLiteral("uGridDialogsInt.LoadLib: %1").arg(loader.errorString()));
    handle() = module;
}

bool TGridDialogsLibrary::isLoaded()
{
    return handle() != 0;
}

void *TGridDialogsLibrary::find(const char *name)
{
    load();
    return win::ModuleLoader::instance().resolve(handle(), name);
}

void *TGridDialogsLibrary::resolve(const char *name)
{
    void *address = find(name);
    Assert(address != nullptr, QStringLiteral("uGridDialogsInt: \"%1\" procedure not found in GridDialogs.dll")
                                   .arg(QString::fromLatin1(name)));
    return address;
}
