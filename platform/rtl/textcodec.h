#pragma once

#include "rtl_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The code pages the system's files and consoles use.
namespace rtl {

// Windows-1251, the code page of every file the system writes for terminals and
// of its ini files. Characters it cannot hold become '?'.
RTL_EXPORT QByteArray toCp1251(QStringView text);
RTL_EXPORT QString fromCp1251(QByteArrayView bytes);

// CP866, the code page of a Russian Windows console.
RTL_EXPORT QByteArray toCp866(QStringView text);
RTL_EXPORT QString fromCp866(QByteArrayView bytes);

// Console output of a Windows-1251 text: its letters become their CP866 codes,
// the other characters of the upper half that CP866 lacks become a similar
// character ('"' for typographic quotes, '-' for dashes, a Latin letter for a
// Cyrillic one that looks the same) or '_'.
RTL_EXPORT QByteArray cp1251ToConsole(QByteArrayView cp1251);
RTL_EXPORT QByteArray toConsole(QStringView text);

} // namespace rtl
