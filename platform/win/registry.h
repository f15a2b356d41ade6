#pragma once

#include "registrykey.h"
#include "win_global.h"

#include <QtCore/QString>

namespace win {

// The registry store: one file per root, in a folder chosen by KIV_REGISTRY_DIR (both
// roots), else /var/lib/kiv/registry for HKEY_LOCAL_MACHINE and the user's config folder
// for HKEY_CURRENT_USER. Writers lock the file and replace it atomically, so writers
// in several processes never corrupt it. Key paths are backslash-separated, compare
// ignoring case and keep the case they were created with.
class WIN_EXPORT Registry
{
public:
    explicit Registry(RegistryRoot root);

    RegistryRoot root() const { return m_root; }
    bool keyExists(const QString &path) const;
    // An invalid key when the key is missing and canCreate is false. Creation failures
    // (a store that cannot be written) throw win::Exception.
    RegistryKey openKey(const QString &path, bool canCreate = false);
    // Opens an existing key for reading only; an invalid key when missing.
    RegistryKey openKeyReadOnly(const QString &path) const;
    bool createKey(const QString &path);
    // Deletes the key with all its sub-keys and values.
    bool deleteKey(const QString &path);

    // Writes the key named with its root ("HKEY_LOCAL_MACHINE\SOFTWARE\KIV") and all its
    // sub-keys to a file in the registry editor's ".reg" format (UTF-16, version 5.00).
    // Throws win::Exception for an unknown root or key or a file that cannot be written.
    static void exportKey(const QString &keyPath, const QString &fileName);

    static QString rootName(RegistryRoot root);
    static QString storeFolder(RegistryRoot root);
    // Overrides the folder of a root for this process; an empty folder restores the default.
    static void setStoreFolder(RegistryRoot root, const QString &folder);

private:
    RegistryRoot m_root;
};

} // namespace win
