#pragma once

#include "rtl_global.h"

#include <QtCore/QString>

// Number texts as the system has always written and read them: files,
// documents and messages depend on these exact forms.
namespace rtl {

// The general float form with 15 significant digits: "0.1", "-2.5", "1E20",
// "1.5E-7", "NAN", "INF", "-INF".
RTL_EXPORT QString floatToStr(double value, QChar decimalSeparator = u'.');

// Integers: blanks before the number, a sign, decimal digits or hexadecimal after
// "$", "x" or "0x". Nothing may follow the digits. Out of the 32-bit range is an error.
RTL_EXPORT int strToInt(QStringView text, bool *ok);
RTL_EXPORT int strToIntDef(QStringView text, int defaultValue);

// Floats: blanks around the number, a sign, digits with the given decimal
// separator, an optional exponent. No thousand separators.
RTL_EXPORT double strToFloat(QStringView text, bool *ok, QChar decimalSeparator = u'.');
RTL_EXPORT double strToFloatDef(QStringView text, double defaultValue, QChar decimalSeparator = u'.');

} // namespace rtl
