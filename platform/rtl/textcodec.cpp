#include "textcodec.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

namespace rtl {

namespace {

// QStringEncoder replaces what it cannot encode with its own substitute;
// the system's files want '?' instead, as Windows writes them.
QByteArray encode(const char *codec, QStringView text)
{
    QStringEncoder encoder(codec, QStringConverter::Flag::Stateless);
    Q_ASSERT(encoder.isValid());
    QByteArray out;
    out.reserve(text.size());
    // Encode character by character only where needed: the common case is one call.
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError() && whole.size() == text.size())
        return whole;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringEncoder single(codec, QStringConverter::Flag::Stateless);
        QByteArray bytes = single.encode(text.mid(i, len));
        if (single.hasError() || bytes.size() != 1)
            out.append('?');
        else
            out.append(bytes);
        i += len - 1;
    }
    return out;
}

QString decode(const char *codec, QByteArrayView bytes)
{
    QStringDecoder decoder(codec, QStringConverter::Flag::Stateless);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

// Stand-ins for the characters of Windows-1251 that CP866 has no code for.
char similarCharacter(char16_t c)
{
    switch (c) {
    case u'\u201A': return ',';                      // low single quote
    case u'\u201E': case u'\u201C': case u'\u201D':
    case u'\u00AB': case u'\u00BB': return '"';      // double quotes, guillemets
    case u'\u2018': case u'\u2019': return '\'';    // single quotes
    case u'\u2039': return '<';
    case u'\u203A': return '>';
    case u'\u2013': case u'\u2014': case u'\u00AD': case u'\u00AC': return '-';
    case u'\u2026': return '.';                      // ellipsis
    case u'\u2022': return '\xF9';                  // bullet: CP866's bullet operator
    case u'\u00A6': return '|';
    case u'\u00A9': return 'c';
    case u'\u00AE': return 'r';
    case u'\u2122': return 'T';
    case u'\u00B1': return '+';
    case u'\u00B5': return 'u';
    case u'\u0406': return 'I';
    case u'\u0456': return 'i';
    case u'\u0408': return 'J';
    case u'\u0458': return 'j';
    case u'\u0405': return 'S';
    case u'\u0455': return 's';
    case u'\u0403': case u'\u0490': return '\x83'; // Ѓ, Ґ: Г
    case u'\u0453': case u'\u0491': return '\xA3'; // ѓ, ґ: г
    case u'\u040C': return '\x8A';                  // Ќ: К
    case u'\u045C': return '\xAA';                  // ќ: к
    default: return '_';
    }
}

} // namespace

QByteArray cp1251ToConsole(QByteArrayView cp1251)
{
    static const QByteArray upperHalf = [] {
        QByteArray table(128, '_');
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString ch = fromCp1251(QByteArrayView(&byte, 1));
            QStringEncoder encoder("IBM866", QStringConverter::Flag::Stateless);
            const QByteArray encoded = encoder.encode(ch);
            const bool exact = !encoder.hasError() && encoded.size() == 1 && ch.size() == 1
                && decode("IBM866", encoded) == ch;
            table[b - 0x80] = exact ? encoded[0] : (ch.size() == 1 ? similarCharacter(ch[0].unicode()) : '_');
        }
        return table;
    }();
    QByteArray out(cp1251.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < cp1251.size(); ++i) {
        const uchar b = uchar(cp1251[i]);
        out[i] = b < 0x80 ? char(b) : upperHalf[b - 0x80];
    }
    return out;
}

QByteArray toConsole(QStringView text)
{
    return cp1251ToConsole(toCp1251(text));
}

QByteArray toCp1251(QStringView text) { return encode("windows-1251", text); }
QString fromCp1251(QByteArrayView bytes) { return decode("windows-1251", bytes); }
QByteArray toCp866(QStringView text) { return encode("IBM866", text); }
QString fromCp866(QByteArrayView bytes) { return decode("IBM866", bytes); }

} // namespace rtl
