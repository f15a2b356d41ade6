#pragma once

#include "rtl_global.h"

#include <QtCore/QString>

// Case and trimming as the system's texts need them, the same on every
// machine whatever its locale: Cyrillic letters (Ё included) change case like
// Latin ones, and a text keeps its length.
namespace rtl {

RTL_EXPORT QString ansiUpperCase(QStringView text);
RTL_EXPORT QString ansiLowerCase(QStringView text);

// Only the ASCII letters a-z and A-Z change; every other character stays.
RTL_EXPORT QString upperCase(QStringView text);
RTL_EXPORT QString lowerCase(QStringView text);

// Compares ignoring case: < 0, 0 or > 0. Letters in alphabetical order, Ё
// right after Е, Latin before Cyrillic.
RTL_EXPORT int ansiCompareText(QStringView a, QStringView b);
RTL_EXPORT bool ansiSameText(QStringView a, QStringView b);

// Strips every character up to ' ' (blanks, tabs, line breaks, other control
// characters) from both ends.
RTL_EXPORT QString trimDelphi(QStringView text);

} // namespace rtl
