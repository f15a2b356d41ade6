#pragma once

#include <QtCore/QString>

namespace rtl {

// A double rounded to some significant decimal digits, half away from zero:
// value = 0.digits * 10^exponent. No trailing zeros; empty digits for zero.
struct DecimalDigits
{
    QString digits;
    int exponent = 0;
    bool negative = false;
};

DecimalDigits decimalDigits(double value, int significant);

} // namespace rtl
