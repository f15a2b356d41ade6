#pragma once

#include <QtCore/QString>

// The shared forms library "GridDialogs" as this module binds it: loaded once from the
// program folder on first use and kept until the process ends; its procedures are
// looked up by name at the moment of use, since behaviour depends on a lookup failing.
class TGridDialogsLibrary
{
public:
    // Loads the library when it is not loaded yet. Throws when the file is missing
    // ("uGridDialogsInt.LoadLib: "<path>" library is not found") or cannot be loaded.
    static void load();
    static bool isLoaded();
    // The procedure's address, nullptr when the library does not export it (loads first).
    static void *find(const char *name);
    // The procedure's address; a missing one fails the assertion
    // "uGridDialogsInt: "<name>" procedure not found in GridDialogs.dll".
    static void *resolve(const char *name);
    // The procedure as a typed pointer.
    template<typename Proc>
    static Proc procedure(const char *name)
    {
        return reinterpret_cast<Proc>(resolve(name));
    }
};
