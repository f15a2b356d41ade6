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

// Rounds to the first `keep` digits, half away from zero; keep <= 0 may give zero or "1".
DecimalDigits roundDigits(const DecimalDigits &value, int keep);

// A double in fixed form: integer digits without leading zeros ("" for none) and
// exactly `decimals` fraction digits, rounded as the system always rounded.
struct FixedDigits
{
    QString integer;
    QString fraction;
    bool negative = false;
    bool isZero() const;
};

FixedDigits fixedDigits(double value, int decimals);

// Significant digits of the 18 that a number carries in the system's text
// conversions; FloatToStr shows 15 of them.
constexpr int fullPrecision = 18;

QString groupThousands(const QString &digits, QChar separator);

} // namespace rtl
