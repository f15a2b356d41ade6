// Format: "%" directives filled with arguments bound by position.

#include "delphiformat.h"
#include "delphiformat_p.h"

#include <cmath>
#include <optional>

namespace rtl {

namespace {

enum class FormatError { None, Invalid, Missing };

struct Directive
{
    std::optional<int> index;
    bool left = false;
    std::optional<int> width;
    std::optional<int> precision;
    QChar type;
};

class Formatter
{
public:
    Formatter(QStringView format, const QList<FormatArg> &args, QChar decimal, QChar thousand)
        : m_format(format), m_args(args), m_decimal(decimal), m_thousand(thousand)
    {
    }

    FormatError run(QString &out);

private:
    FormatError parse(qsizetype &i, Directive &d);
    FormatError number(qsizetype &i, std::optional<int> &value);
    const FormatArg *next();
    FormatError convert(const Directive &d, const FormatArg &arg, QString &text) const;
    QString integerText(const Directive &d, const FormatArg &arg) const;
    QString floatText(const Directive &d, double value) const;

    QStringView m_format;
    QList<FormatArg> m_args;
    QChar m_decimal;
    QChar m_thousand;
    qsizetype m_next = 0;
};

const FormatArg *Formatter::next()
{
    if (m_next >= m_args.size())
        return nullptr;
    return &m_args[m_next++];
}

FormatError Formatter::number(qsizetype &i, std::optional<int> &value)
{
    if (i < m_format.size() && m_format[i] == u'*') {
        ++i;
        const FormatArg *arg = next();
        if (!arg)
            return FormatError::Missing;
        if (!arg->integer() || *arg->integer() < 0 || *arg->integer() > 1000000)
            return FormatError::Invalid;
        value = int(*arg->integer());
        return FormatError::None;
    }
    qint64 n = -1;
    while (i < m_format.size() && m_format[i].isDigit() && m_format[i].unicode() < 128) {
        n = qMax<qint64>(n, 0) * 10 + (m_format[i].unicode() - u'0');
        if (n > 1000000)
            return FormatError::Invalid; // a width no message needs, and no memory should hold
        ++i;
    }
    if (n >= 0)
        value = int(n);
    return FormatError::None;
}

FormatError Formatter::parse(qsizetype &i, Directive &d)
{
    // An index looks like a width until its ':'.
    qsizetype start = i;
    std::optional<int> first;
    if (FormatError e = number(i, first); e != FormatError::None)
        return e;
    if (i < m_format.size() && m_format[i] == u':') {
        if (!first || m_format[start] == u'*')
            return FormatError::Invalid;
        d.index = first;
        m_next = *first;
        ++i;
        first.reset();
        start = i;
    } else if (first) {
        d.width = first;
    }
    if (!d.width) {
        if (i < m_format.size() && m_format[i] == u'-') {
            d.left = true;
            ++i;
        }
        if (FormatError e = number(i, d.width); e != FormatError::None)
            return e;
    }
    if (i < m_format.size() && m_format[i] == u'.') {
        ++i;
        if (FormatError e = number(i, d.precision); e != FormatError::None)
            return e;
        if (!d.precision)
            d.precision = 0;
    }
    if (i >= m_format.size())
        return FormatError::Invalid;
    d.type = m_format[i++].toLower();
    return FormatError::None;
}

QString Formatter::integerText(const Directive &d, const FormatArg &arg) const
{
    qint64 v = *arg.integer();
    if (d.type == u'x' || d.type == u'u') {
        // A negative value shows its two's complement in the width of its type.
        quint64 bits = arg.isWide() ? quint64(v) : quint64(quint32(qint32(v)));
        QString digits = d.type == u'x' ? QString::number(bits, 16).toUpper() : QString::number(bits);
        return digits.rightJustified(d.precision.value_or(0), u'0');
    }
    QString digits = QString::number(v < 0 ? -quint64(v) : quint64(v)).rightJustified(d.precision.value_or(0), u'0');
    return v < 0 ? u'-' + digits : digits;
}

QString Formatter::floatText(const Directive &d, double value) const
{
    if (!std::isfinite(value))
        return floatToStr(value, m_decimal);
    if (d.type == u'g')
        return formatFloat(QString(), value, m_decimal);
    if (d.type == u'e') {
        int digits = qBound(1, d.precision.value_or(15), fullPrecision);
        QString fmt = QStringLiteral("0.") + QString(digits - 1, u'0') + QStringLiteral("E+000");
        if (digits == 1)
            fmt = QStringLiteral("0E+000");
        return formatFloat(fmt, value, m_decimal);
    }
    int decimals = qMin(d.precision.value_or(2), fullPrecision);
    FixedDigits f = fixedDigits(value, decimals);
    QString integer = f.integer.isEmpty() ? QStringLiteral("0") : f.integer;
    if (d.type == u'n')
        integer = groupThousands(integer, m_thousand);
    QString out = f.negative && !f.isZero() ? u'-' + integer : integer;
    if (decimals > 0)
        out += m_decimal + f.fraction;
    return out;
}

FormatError Formatter::convert(const Directive &d, const FormatArg &arg, QString &text) const
{
    const char16_t type = d.type.unicode();
    if (type == u'd' || type == u'u' || type == u'x') {
        if (!arg.integer())
            return FormatError::Invalid;
        text = integerText(d, arg);
    } else if (type == u'f' || type == u'e' || type == u'g' || type == u'n') {
        if (!arg.floating())
            return FormatError::Invalid;
        text = floatText(d, *arg.floating());
    } else if (type == u's') {
        if (!arg.text())
            return FormatError::Invalid;
        text = d.precision ? arg.text()->left(*d.precision) : *arg.text();
    } else {
        return FormatError::Invalid;
    }
    return FormatError::None;
}

FormatError Formatter::run(QString &out)
{
    for (qsizetype i = 0; i < m_format.size(); ++i) {
        if (m_format[i] != u'%') {
            out += m_format[i];
            continue;
        }
        ++i;
        if (i < m_format.size() && m_format[i] == u'%') {
            out += u'%';
            continue;
        }
        Directive d;
        if (FormatError e = parse(i, d); e != FormatError::None)
            return e;
        --i;
        const FormatArg *arg = next();
        if (!arg)
            return FormatError::Missing;
        QString text;
        if (FormatError e = convert(d, *arg, text); e != FormatError::None)
            return e;
        int width = d.width.value_or(0);
        out += d.left ? text.leftJustified(width) : text.rightJustified(width);
    }
    return FormatError::None;
}

} // namespace

QString format(QStringView format, std::initializer_list<FormatArg> args, bool *ok, QChar decimalSeparator,
               QChar thousandSeparator)
{
    return rtl::format(format, QList<FormatArg>(args), ok, decimalSeparator, thousandSeparator);
}

QString format(QStringView format, const QList<FormatArg> &args, bool *ok, QChar decimalSeparator,
               QChar thousandSeparator)
{
    QString out;
    FormatError error = Formatter(format, args, decimalSeparator, thousandSeparator).run(out);
    if (ok)
        *ok = error == FormatError::None;
    switch (error) {
    case FormatError::None:
        return out;
    case FormatError::Missing:
        return QStringLiteral("No argument for format '%1'").arg(format);
    case FormatError::Invalid:
        break;
    }
    return QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format);
}

} // namespace rtl
