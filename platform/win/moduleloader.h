#pragma once

#include "win_global.h"

#include <QtCore/QString>

#include <memory>

namespace win {

class ModuleLoaderPrivate;

// Loads the system's libraries by bare file name from the program folder only, never
// from the library search path or the current folder. A name ending in ".dll" (as the
// database and stored files give it) is mapped to ".so". Loads are counted: a library
// stays loaded until it is unloaded as often as it was loaded, or the process ends.
class WIN_EXPORT ModuleLoader
{
public:
    using Handle = quintptr;

    static ModuleLoader &instance();

    // 0 on failure; errorString() then names the file and says why.
    Handle load(const QString &fileName);
    // The handle of a library this loader already loaded, else 0 (nothing is loaded).
    Handle handleOf(const QString &fileName) const;
    // nullptr when the library has no such export; that is a normal answer.
    void *resolve(Handle module, const char *symbol) const;
    bool unload(Handle module);
    QString filePath(Handle module) const;
    QString errorString() const;

    // "KivTerminal.dll" -> "KivTerminal.so"; other names stay as they are.
    static QString mapFileName(const QString &fileName);
    static bool isBareFileName(const QString &fileName);
    // The file of the module (program or library) that holds the given code or data
    // address; used by a module to read its own resources.
    static QString fileOfAddress(const void *address);

    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

private:
    ModuleLoader();
    ~ModuleLoader();
    std::unique_ptr<ModuleLoaderPrivate> d;
};

} // namespace win
