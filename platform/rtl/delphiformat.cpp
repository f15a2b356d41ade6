#include "delphiformat.h"
#include "delphiformat_p.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {

namespace {

constexpr int generalPrecision = 15;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Decimal digits of a double

DecimalDigits decimalDigits(double value, int significant)
{
    DecimalDigits out;
    out.negative = std::signbit(value);
    double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        out.exponent = 0;
        return out;
    }
    // glibc prints the exact binary value to any length; round the digits half
    // away from zero ourselves, as the system's number texts always did.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.40e", magnitude);
    QByteArray all;
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            all.append(*p);
    }
    int exponent = std::atoi(p + 1) + 1;
    QByteArray digits = all.left(significant);
    if (all.size() > significant && all[significant] >= '5') {
        int i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.prepend('1');
            digits.chop(1);
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (digits.endsWith('0'))
        digits.chop(1);
    out.digits = QString::fromLatin1(digits);
    out.exponent = digits.isEmpty() ? 0 : exponent;
    return out;
}

DecimalDigits roundDigits(const DecimalDigits &value, int keep)
{
    DecimalDigits out = value;
    if (keep >= value.digits.size())
        return out;
    if (keep < 0) {
        out.digits.clear();
        out.exponent = 0;
        return out;
    }
    bool up = value.digits[keep] >= u'5';
    out.digits = value.digits.left(keep);
    if (up) {
        int i = int(out.digits.size()) - 1;
        while (i >= 0 && out.digits[i] == u'9')
            out.digits[i--] = u'0';
        if (i < 0) {
            out.digits.prepend(u'1');
            ++out.exponent;
        } else {
            out.digits[i] = QChar(out.digits[i].unicode() + 1);
        }
    }
    while (out.digits.endsWith(u'0'))
        out.digits.chop(1);
    if (out.digits.isEmpty())
        out.exponent = 0;
    return out;
}

bool FixedDigits::isZero() const
{
    return integer.isEmpty() && fraction.count(u'0') == fraction.size();
}

FixedDigits fixedDigits(double value, int decimals)
{
    DecimalDigits d = decimalDigits(value, fullPrecision);
    d = roundDigits(d, d.exponent + decimals);
    FixedDigits out;
    out.negative = d.negative && !d.digits.isEmpty();
    if (d.digits.isEmpty()) {
        out.fraction = QString(decimals, u'0');
        return out;
    }
    QString all = d.digits;
    if (d.exponent > 0) {
        if (all.size() < d.exponent + decimals)
            all += QString(d.exponent + decimals - all.size(), u'0');
        out.integer = all.left(d.exponent);
        out.fraction = all.mid(d.exponent, decimals);
    } else {
        all = QString(-d.exponent, u'0') + all;
        out.fraction = (all + QString(decimals, u'0')).left(decimals);
    }
    return out;
}

QString groupThousands(const QString &digits, QChar separator)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += digits[i];
        qsizetype rest = digits.size() - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            out += separator;
    }
    return out;
}

// ---------------------------------------------------------------------------
// FloatToStr

QString floatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    DecimalDigits d = decimalDigits(value, generalPrecision);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += u'-';
    if (d.exponent > generalPrecision || d.exponent < -3) {
        // Scientific: one digit before the separator, the exponent without
        // leading zeros and without "+".
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += decimalSeparator + d.digits.mid(1);
        out += u'E' + QString::number(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += u'0' + QString(decimalSeparator) + QString(-d.exponent, u'0') + d.digits;
    } else if (d.digits.size() <= d.exponent) {
        out += d.digits + QString(d.exponent - d.digits.size(), u'0');
    } else {
        out += d.digits.left(d.exponent) + decimalSeparator + d.digits.mid(d.exponent);
    }
    return out;
}

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

// ---------------------------------------------------------------------------
// StrToInt

int strToInt(QStringView text, bool *ok)
{
    bool dummy = false;
    bool &good = ok ? *ok : dummy;
    good = false;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return 0;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = hex ? hexDigit(text[i]) : (isDigit(text[i]) ? text[i].unicode() - u'0' : -1);
        if (digit < 0)
            return 0;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > 0xFFFFFFFFull)
            return 0;
    }
    qint64 value;
    if (hex) {
        // Eight hexadecimal digits fill the 32 bits: $FFFFFFFF is -1.
        value = qint32(quint32(magnitude));
    } else {
        if (magnitude > (negative ? 2147483648ull : 2147483647ull))
            return 0;
        value = qint64(magnitude);
    }
    good = true;
    return int(negative ? -value : value);
}

int strToIntDef(QStringView text, int defaultValue)
{
    bool ok = false;
    int value = strToInt(text, &ok);
    return ok ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// StrToFloat

double strToFloat(QStringView text, bool *ok, QChar decimalSeparator)
{
    bool dummy = false;
    bool &good = ok ? *ok : dummy;
    good = false;
    QStringView t = text.trimmed();
    QByteArray c; // the same number in the C form for from_chars
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            c.append('-');
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++mantissaDigits)
        c.append(char(t[i].unicode()));
    if (i < t.size() && t[i] == decimalSeparator) {
        c.append('.');
        for (++i; i < t.size() && isDigit(t[i]); ++i, ++mantissaDigits)
            c.append(char(t[i].unicode()));
    }
    if (mantissaDigits == 0)
        return 0;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        c.append('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            c.append(char(t[i++].unicode()));
        int exponentDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++exponentDigits)
            c.append(char(t[i].unicode()));
        if (exponentDigits == 0)
            return 0;
    }
    if (i != t.size())
        return 0;
    double value = 0;
    const char *begin = c.constData();
    if (*begin == '-')
        ++begin;
    std::from_chars_result r = std::from_chars(begin, c.constData() + c.size(), value);
    if (r.ec == std::errc::result_out_of_range && c.contains("e-"))
        value = 0; // too small for a double: zero, as the system always read it
    else if (r.ec != std::errc() || r.ptr != c.constData() + c.size() || std::isinf(value))
        return 0;
    good = true;
    return c.startsWith('-') ? -value : value;
}

double strToFloatDef(QStringView text, double defaultValue, QChar decimalSeparator)
{
    bool ok = false;
    double value = strToFloat(text, &ok, decimalSeparator);
    return ok ? value : defaultValue;
}

} // namespace rtl
