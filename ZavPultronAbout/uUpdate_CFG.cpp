/*
 * Reads and writes the local update settings of a product. Each call builds its own IniFile from
 * the current program folder, so no file object or path is kept here between calls.
 */
#include "uUpdate_CFG.h"

#include "inifile.h"
#include "systemfolders.h"

#include <QtCore/QDir>

namespace {

rtl::IniFile settingsFile()
{
    return rtl::IniFile(QDir(win::programFolder()).filePath(QStringLiteral("AutoUpdate_s.ini")));
}

} // namespace

bool IsAutoUpdateEnabled(const QString &Section)
{
    return settingsFile().readBool(Section, QStringLiteral("AutoUpdateEnabled"), false);
}

void SetAutoUpdateEnabled(const QString &Section, bool Value)
{
    settingsFile().writeBool(Section, QStringLiteral("AutoUpdateEnabled"), Value);
}

void SetPathLocalUpdate(const QString &Section, const QString &Path)
{
    settingsFile().writeString(Section, QStringLiteral("PathLocalUpdate"), Path);
}
