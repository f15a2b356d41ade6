// FormatFloat: sections, digit placeholders, thousands, exponent and literal text.

#include "delphiformat.h"
#include "delphiformat_p.h"

#include <cmath>
#include <vector>

namespace rtl {

namespace {

struct Token
{
    enum class Kind { Literal, IntDigit, Point, FracDigit, Exponent };
    Kind kind = Kind::Literal;
    QString text;        // literal text; the exponent letter
    bool zero = false;   // '0' rather than '#'
    bool alwaysSign = false;
    int exponentDigits = 0;
};

struct Section
{
    std::vector<Token> tokens;
    bool thousands = false;
    bool scientific = false;
    int intDigits = 0;
    int minInt = 0;
    int fracDigits = 0;
    int minFrac = 0;
    bool empty = true;
};

// Splits at ';' outside quoted text.
QList<QStringView> splitSections(QStringView format)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(format.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(format.mid(start));
    return sections;
}

void addLiteral(Section &s, QStringView text)
{
    if (!s.tokens.empty() && s.tokens.back().kind == Token::Kind::Literal)
        s.tokens.back().text += text;
    else
        s.tokens.push_back({Token::Kind::Literal, text.toString()});
}

Section parseSection(QStringView text)
{
    Section s;
    s.empty = text.isEmpty();
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            qsizetype close = text.indexOf(c, i + 1);
            if (close < 0)
                close = text.size();
            addLiteral(s, text.mid(i + 1, close - i - 1));
            i = close;
        } else if ((c == u'0' || c == u'#') && !s.scientific) {
            Token t{afterPoint ? Token::Kind::FracDigit : Token::Kind::IntDigit};
            t.zero = c == u'0';
            if (afterPoint) {
                ++s.fracDigits;
                if (t.zero)
                    s.minFrac = s.fracDigits;
            } else {
                if (t.zero && firstZero < 0)
                    firstZero = s.intDigits;
                ++s.intDigits;
            }
            s.tokens.push_back(t);
        } else if (c == u'.' && !s.scientific) {
            if (!afterPoint)
                s.tokens.push_back({Token::Kind::Point});
            afterPoint = true;
        } else if (c == u',') {
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')
                   && !s.scientific) {
            Token t{Token::Kind::Exponent, QString(c)};
            t.alwaysSign = text[i + 1] == u'+';
            i += 2;
            while (i < text.size() && text[i] == u'0') {
                t.exponentDigits = qMin(t.exponentDigits + 1, 4);
                ++i;
            }
            --i;
            s.scientific = true;
            s.tokens.push_back(t);
        } else {
            addLiteral(s, text.mid(i, 1));
        }
    }
    s.minInt = firstZero < 0 ? 0 : s.intDigits - firstZero;
    return s;
}

struct Digits
{
    QString integer;  // padded to the section's minimum
    QString fraction; // trailing '#' zeros dropped
    QString exponent; // sign and digits, scientific only
    bool negative = false;
    bool zero = true;
};

Digits fixedFor(const Section &s, double value)
{
    FixedDigits f = fixedDigits(value, s.fracDigits);
    Digits d;
    d.negative = f.negative;
    d.zero = f.isZero();
    d.integer = f.integer;
    d.fraction = f.fraction;
    return d;
}

Digits scientificFor(const Section &s, double value, const Token &exponentToken)
{
    int significant = qMin(s.intDigits + s.fracDigits, fullPrecision);
    DecimalDigits r = decimalDigits(value, fullPrecision);
    r = roundDigits(r, qMax(significant, 1));
    Digits d;
    d.negative = r.negative && !r.digits.isEmpty();
    d.zero = r.digits.isEmpty();
    int exponent = d.zero ? 0 : r.exponent - s.intDigits;
    QString all = r.digits.leftJustified(s.intDigits + s.fracDigits, u'0');
    d.integer = all.left(s.intDigits);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    d.fraction = all.mid(s.intDigits, s.fracDigits);
    QString sign = exponent < 0 ? QStringLiteral("-") : (exponentToken.alwaysSign ? QStringLiteral("+") : QString());
    d.exponent = exponentToken.text + sign
        + QString::number(std::abs(exponent)).rightJustified(exponentToken.exponentDigits, u'0');
    return d;
}

Digits digitsFor(const Section &s, double value)
{
    Digits d;
    if (s.scientific) {
        for (const Token &t : s.tokens) {
            if (t.kind == Token::Kind::Exponent)
                d = scientificFor(s, value, t);
        }
    } else {
        d = fixedFor(s, value);
    }
    d.integer = d.integer.rightJustified(s.minInt, u'0');
    while (d.fraction.size() > s.minFrac && d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    return d;
}

class Writer
{
public:
    Writer(const Section &s, const Digits &d, QChar decimalSeparator, QChar thousandSeparator)
        : m_s(s), m_d(d), m_decimal(decimalSeparator), m_thousand(thousandSeparator)
    {
    }

    QString write()
    {
        bool hasIntPlace = m_s.intDigits > 0;
        for (const Token &t : m_s.tokens) {
            switch (t.kind) {
            case Token::Kind::Literal:
                m_out += t.text;
                break;
            case Token::Kind::IntDigit:
                putInteger();
                break;
            case Token::Kind::Point:
                if (!hasIntPlace)
                    putAllInteger();
                if (!m_d.fraction.isEmpty())
                    m_out += m_decimal;
                break;
            case Token::Kind::FracDigit:
                if (m_frac < m_d.fraction.size())
                    m_out += m_d.fraction[m_frac];
                ++m_frac;
                break;
            case Token::Kind::Exponent:
                m_out += m_d.exponent;
                break;
            }
        }
        return m_out;
    }

private:
    // Integer digits beyond the placeholders all go to the first one.
    void putInteger()
    {
        qsizetype len = m_d.integer.size();
        qsizetype lastIndex = len - m_s.intDigits + m_place;
        qsizetype firstIndex = m_place == 0 ? 0 : lastIndex;
        for (qsizetype j = qMax<qsizetype>(firstIndex, 0); j <= lastIndex; ++j)
            putDigit(j);
        ++m_place;
    }

    void putAllInteger()
    {
        for (qsizetype j = 0; j < m_d.integer.size(); ++j)
            putDigit(j);
    }

    void putDigit(qsizetype j)
    {
        m_out += m_d.integer[j];
        qsizetype rest = m_d.integer.size() - 1 - j;
        if (m_s.thousands && rest > 0 && rest % 3 == 0)
            m_out += m_thousand;
    }

    const Section &m_s;
    const Digits &m_d;
    QChar m_decimal;
    QChar m_thousand;
    QString m_out;
    int m_place = 0;
    qsizetype m_frac = 0;
};

} // namespace

// The first section serves positive values, the second negative ones (written
// without a minus of its own), the third zero; an empty section falls back to
// the first. A value that rounds to zero is zero and carries no minus.
QString formatFloat(QStringView format, double value, QChar decimalSeparator, QChar thousandSeparator)
{
    if (format.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return floatToStr(value, decimalSeparator);
    QList<QStringView> texts = splitSections(format);
    std::vector<Section> sections;
    for (qsizetype i = 0; i < qMin<qsizetype>(texts.size(), 3); ++i)
        sections.push_back(parseSection(texts[i]));

    auto usable = [&](size_t i) { return i < sections.size() && !sections[i].empty; };
    size_t index = 0;
    if (value < 0 && usable(1))
        index = 1;
    if (value == 0 && usable(2))
        index = 2;
    Digits digits = digitsFor(sections[index], value);
    if (digits.zero && index != 2) {
        // Rounded to nothing: zero's section, or the first one, never "(0.00)".
        index = usable(2) ? 2 : 0;
        digits = digitsFor(sections[index], 0.0);
    }
    QString out = Writer(sections[index], digits, decimalSeparator, thousandSeparator).write();
    if (index == 0 && digits.negative && !digits.zero)
        out.prepend(u'-');
    return out;
}

} // namespace rtl
