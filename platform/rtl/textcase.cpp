#include "textcase.h"

namespace rtl {

namespace {

// Code points one at a time; a lone surrogate passes as it is.
class CodePoints
{
public:
    explicit CodePoints(QStringView text) : m_text(text) {}
    bool hasNext() const { return m_pos < m_text.size(); }
    char32_t next()
    {
        QChar c = m_text[m_pos++];
        if (c.isHighSurrogate() && m_pos < m_text.size() && m_text[m_pos].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_text[m_pos++]);
        return c.unicode();
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Simple one-to-one case mapping per code point: "ß" stays "ß" rather than
// becoming "SS", so lengths and positions in a text never change.
template<typename Map>
QString mapCase(QStringView text, Map map)
{
    QString out;
    out.reserve(text.size());
    CodePoints it(text);
    while (it.hasNext()) {
        char32_t c = map(it.next());
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

// Sort weight of an upper-case code point: Ё between Е and Ж.
double weight(char32_t c)
{
    constexpr char32_t yo = 0x0401;  // Ё
    constexpr char32_t ie = 0x0415;  // Е
    if (c == yo)
        return ie + 0.5;
    return double(c);
}

} // namespace

QString ansiUpperCase(QStringView text)
{
    return mapCase(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString ansiLowerCase(QStringView text)
{
    return mapCase(text, [](char32_t c) { return QChar::toLower(c); });
}

QString upperCase(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return out;
}

QString lowerCase(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

int ansiCompareText(QStringView a, QStringView b)
{
    CodePoints ia(a);
    CodePoints ib(b);
    while (ia.hasNext() && ib.hasNext()) {
        double wa = weight(QChar::toUpper(ia.next()));
        double wb = weight(QChar::toUpper(ib.next()));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (ia.hasNext())
        return 1;
    if (ib.hasNext())
        return -1;
    return 0;
}

bool ansiSameText(QStringView a, QStringView b)
{
    return ansiCompareText(a, b) == 0;
}

QString trimDelphi(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace rtl
