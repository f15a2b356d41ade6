#include "moduleloader.h"

#include "systemfolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <dlfcn.h>

namespace win {

namespace {

struct LoadedModule
{
    void *library = nullptr;
    QString path;
    int loads = 0;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("win::ModuleLoader", text);
}

} // namespace

class ModuleLoaderPrivate
{
public:
    mutable QMutex mutex;
    QHash<ModuleLoader::Handle, LoadedModule> modules;
    ModuleLoader::Handle nextHandle = 0x400000;
    mutable QString error;

    ModuleLoader::Handle findByPath(const QString &path) const
    {
        for (auto it = modules.cbegin(); it != modules.cend(); ++it) {
            if (it->path == path)
                return it.key();
        }
        return 0;
    }
};

ModuleLoader::ModuleLoader() : d(std::make_unique<ModuleLoaderPrivate>()) {}

ModuleLoader::~ModuleLoader() = default;

ModuleLoader &ModuleLoader::instance()
{
    // Never destroyed: libraries stay loaded until the process ends.
    static auto *loader = new ModuleLoader;
    return *loader;
}

QString ModuleLoader::mapFileName(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return fileName.chopped(4) + QStringLiteral(".so");
    return fileName;
}

bool ModuleLoader::isBareFileName(const QString &fileName)
{
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
           && fileName != QLatin1String(".") && fileName != QLatin1String("..") && !fileName.contains(QChar(0));
}

ModuleLoader::Handle ModuleLoader::load(const QString &fileName)
{
    QMutexLocker lock(&d->mutex);
    d->error.clear();
    if (!isBareFileName(fileName)) {
        d->error = tr("Cannot load \"%1\": only a file name of the program folder is allowed").arg(fileName);
        return 0;
    }
    const QString path = QDir(programFolder()).filePath(mapFileName(fileName));
    if (const Handle known = d->findByPath(path)) {
        ++d->modules[known].loads;
        return known;
    }
    if (!QFileInfo(path).isFile()) {
        d->error = tr("Cannot load \"%1\": the file \"%2\" does not exist").arg(fileName, path);
        return 0;
    }
    // A full path keeps the dynamic loader off its search path.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        d->error = tr("Cannot load \"%1\": %2").arg(fileName, QString::fromLocal8Bit(reason ? reason : "unknown error"));
        return 0;
    }
    const Handle handle = d->nextHandle;
    d->nextHandle += 0x10000;
    d->modules.insert(handle, LoadedModule{library, path, 1});
    return handle;
}

ModuleLoader::Handle ModuleLoader::handleOf(const QString &fileName) const
{
    QMutexLocker lock(&d->mutex);
    if (!isBareFileName(fileName))
        return 0;
    return d->findByPath(QDir(programFolder()).filePath(mapFileName(fileName)));
}

void *ModuleLoader::resolve(Handle module, const char *symbol) const
{
    QMutexLocker lock(&d->mutex);
    const auto it = d->modules.constFind(module);
    if (it == d->modules.cend() || !symbol || !*symbol)
        return nullptr;
    dlerror();
    return dlsym(it->library, symbol);
}

bool ModuleLoader::unload(Handle module)
{
    QMutexLocker lock(&d->mutex);
    d->error.clear();
    auto it = d->modules.find(module);
    if (it == d->modules.end()) {
        d->error = tr("Cannot unload module %1: it is not loaded").arg(module);
        return false;
    }
    if (--it->loads > 0)
        return true;
    const QString path = it->path;
    void *library = it->library;
    d->modules.erase(it);
    if (dlclose(library) != 0) {
        const char *reason = dlerror();
        d->error = tr("Cannot unload \"%1\": %2").arg(path, QString::fromLocal8Bit(reason ? reason : ""));
        return false;
    }
    return true;
}

QString ModuleLoader::filePath(Handle module) const
{
    QMutexLocker lock(&d->mutex);
    return d->modules.value(module).path;
}

QString ModuleLoader::errorString() const
{
    QMutexLocker lock(&d->mutex);
    return d->error;
}

QString ModuleLoader::fileOfAddress(const void *address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    const QString name = QFile::decodeName(info.dli_fname);
    // The main program reports the name it was started with; make it absolute.
    return QFileInfo(name).isAbsolute() ? name : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace win
