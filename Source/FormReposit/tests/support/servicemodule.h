#pragma once

// A service module as the host's loader finds it: loaded by file name from the program
// folder, its exports looked up by name.

#include "uServiceTable.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QStringList>

using GetServiceListFn = const char16_t *const *(*)();
using GetServiceAttributeFn = void (*)(TServiceAttribute &, const char16_t *);
using GetAccessListFn = const TServiceAccess *(*)(const char16_t *);
using InitServiceFormFn = QWidget *(*)(const char16_t *, const QString &, TICallback *);

struct ServiceModule
{
    // Name: the module's file name without its ".so".
    explicit ServiceModule(const QString &name = QString())
    {
        if (!name.isEmpty())
            load(name);
    }

    // Empty when the module loaded and has the four exports the host looks up; otherwise
    // the loader's error or the names of the missing exports.
    QString load(const QString &name)
    {
        library.setFileName(QDir(QStringLiteral(KIV_BIN_DIR)).filePath(name + QStringLiteral(".so")));
        if (!library.load())
            return library.errorString();
        QStringList missing;
        for (const char *exportName : {"GetServiceList", "GetServiceAttribute", "GetAccessList", "InitServiceForm"}) {
            if (!library.resolve(exportName))
                missing << QLatin1String(exportName);
        }
        return missing.isEmpty() ? QString() : QStringLiteral("missing exports: ") + missing.join(QLatin1String(", "));
    }

    template<typename Fn> Fn resolve(const char *name) { return reinterpret_cast<Fn>(library.resolve(name)); }

    QLibrary library;
};
