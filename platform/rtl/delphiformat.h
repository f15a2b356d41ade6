#pragma once

#include "rtl_global.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <initializer_list>
#include <variant>

// Number texts as the system has always written and read them: files,
// documents and messages depend on these exact forms.
namespace rtl {

// The general float form with 15 significant digits: "0.1", "-2.5", "1E20",
// "1.5E-7", "NAN", "INF", "-INF".
RTL_EXPORT QString floatToStr(double value, QChar decimalSeparator = u'.');

// A number by a picture of it: "0" a digit always written, "#" a digit written
// when it counts, "." the decimal separator, "," anywhere for thousand
// separators, "E+0"/"E-0" an exponent, quoted text as it stands, and up to three
// sections separated by ";" for positive, negative and zero values. Halves round
// away from zero. An empty format gives floatToStr.
RTL_EXPORT QString formatFloat(QStringView format, double value, QChar decimalSeparator = u'.',
                               QChar thousandSeparator = u',');

// Rounding to an integer with halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
RTL_EXPORT qint64 roundHalfEven(double value);

// Integers: blanks before the number, a sign, decimal digits or hexadecimal after
// "$", "x" or "0x". Nothing may follow the digits. Out of the 32-bit range is an error.
RTL_EXPORT int strToInt(QStringView text, bool *ok = nullptr);
RTL_EXPORT int strToIntDef(QStringView text, int defaultValue);

// Floats: blanks around the number, a sign, digits with the given decimal
// separator, an optional exponent. No thousand separators.
RTL_EXPORT double strToFloat(QStringView text, bool *ok = nullptr, QChar decimalSeparator = u'.');
RTL_EXPORT double strToFloatDef(QStringView text, double defaultValue, QChar decimalSeparator = u'.');

// One argument of format(). Integers keep whether they came from a 32-bit or a
// 64-bit type, which decides how %u and %x show negative values.
class RTL_EXPORT FormatArg
{
public:
    FormatArg(int v) : m_value(qint64(v)) {}
    FormatArg(unsigned v) : m_value(qint64(v)) {}
    FormatArg(long v) : m_value(qint64(v)), m_wide(true) {}
    FormatArg(unsigned long v) : m_value(qint64(v)), m_wide(true) {}
    FormatArg(long long v) : m_value(qint64(v)), m_wide(true) {}
    FormatArg(unsigned long long v) : m_value(qint64(v)), m_wide(true) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(const QString &v) : m_value(v) {}
    FormatArg(QStringView v) : m_value(v.toString()) {}
    FormatArg(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    FormatArg(QChar v) : m_value(QString(v)) {}
    FormatArg(char16_t v) : m_value(QString(QChar(v))) {}
    FormatArg(const char16_t *v) : m_value(QString::fromUtf16(v)) {}
    FormatArg(QLatin1String v) : m_value(QString(v)) {}

    const qint64 *integer() const { return std::get_if<qint64>(&m_value); }
    const double *floating() const { return std::get_if<double>(&m_value); }
    const QString *text() const { return std::get_if<QString>(&m_value); }
    bool isWide() const { return m_wide; }

private:
    std::variant<qint64, double, QString> m_value;
    bool m_wide = false;
};

// Fills a format with arguments by the rules the system's messages were written
// for: %d %u %x %s %f %e %g %n, each as %[index:][-][width][.precision]type,
// "*" for a width or precision taken from the next argument, %% for "%".
// Arguments are only ever values: a text passed as an argument is never read as
// a format. A bad directive, a missing argument or one of the wrong kind gives
// the error text "Format '...' invalid or incompatible with argument" (or "No
// argument for format '...'") instead of the result, and *ok false.
RTL_EXPORT QString format(QStringView format, std::initializer_list<FormatArg> args, bool *ok = nullptr,
                          QChar decimalSeparator = u'.', QChar thousandSeparator = u',');
// The same with arguments gathered at run time.
RTL_EXPORT QString format(QStringView format, const QList<FormatArg> &args, bool *ok = nullptr,
                          QChar decimalSeparator = u'.', QChar thousandSeparator = u',');

} // namespace rtl
