#pragma once

#include "win_global.h"

#include <QtCore/QString>

namespace win {

// The folder of the running executable, where the system keeps its modules and data.
WIN_EXPORT QString programFolder();
// Overrides programFolder() for this process (tests); an empty folder restores it.
WIN_EXPORT void setProgramFolder(const QString &folder);
// The temporary folder, with a trailing separator as the system builds paths on it.
WIN_EXPORT QString tempFolder();
// The login name of the user running the process.
WIN_EXPORT QString userName();

} // namespace win
