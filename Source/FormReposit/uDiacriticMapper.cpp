#include "uDiacriticMapper.h"

#include "uComExceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QLocale>

#include <iconv.h>

#include <array>
#include <cerrno>

namespace {

// One row: a byte of the code page, the base letter and up to three accent codes.
struct Row
{
    unsigned char byte;
    char16_t letter;
    std::array<quint8, 3> accents;
};

constexpr quint8 x = 0; // no accent

// clang-format off
const Row Western[] = {
    {192, u'A', {0xF0, 0xB0, 0xF0}}, {193, u'A', {0xB0}}, {194, u'A', {0xBB}}, {196, u'A', {0xB6}},
    {199, u'C', {0xC1}}, {200, u'E', {0xF0, 0xB0, 0xF0}}, {201, u'E', {0xB0}}, {202, u'E', {0xBB}},
    {203, u'E', {0xB6}}, {204, u'I', {0xF0, 0xB0, 0xF0}}, {205, u'I', {0xB0}}, {206, u'I', {0xBB}},
    {207, u'I', {0xB6}}, {208, u'D', {0xD2}}, {210, u'O', {0xF0, 0xB0, 0xF0}}, {211, u'O', {0xB0}},
    {212, u'O', {0xBB}}, {214, u'O', {0xB6}}, {216, u'O', {0xD0}}, {217, u'U', {0xF0, 0xB0, 0xF0}},
    {218, u'U', {0xB0}}, {219, u'U', {0xBB}}, {220, u'U', {0xB6}}, {221, u'Y', {0xB0}},
    {224, u'a', {0xF0, 0xB0, 0xF0}}, {225, u'a', {0xB0}}, {226, u'a', {0xBB}}, {228, u'a', {0xB6}},
    {231, u'c', {0xC1}}, {232, u'e', {0xF0, 0xB0, 0xF0}}, {233, u'e', {0xB0}}, {234, u'e', {0xBB}},
    {235, u'e', {0xB6}}, {236, u'i', {0xF0, 0xB0, 0xF0}}, {237, u'i', {0xB0}}, {238, u'i', {0xBB}},
    {239, u'i', {0xB6}}, {242, u'o', {0xF0, 0xB0, 0xF0}}, {243, u'o', {0xB0}}, {244, u'o', {0xBB}},
    {246, u'o', {0xB6}}, {248, u'o', {0xD0}}, {249, u'u', {0xF0, 0xB0, 0xF0}}, {250, u'u', {0xB0}},
    {251, u'u', {0xBB}}, {252, u'u', {0xB6}},
    // y with acute and y with diaeresis, with the accents of their capitals and kin.
    {253, u'y', {0xB0}}, {255, u'y', {0xB6}},
};

const Row CentralEuropean[] = {
    {138, u'S', {0xBA}}, {140, u'S', {0xB0}}, {141, u'T', {0xBA}}, {142, u'Z', {0xBA}}, {143, u'Z', {0xB0}},
    {154, u's', {0xBA}}, {156, u's', {0xB0}}, {158, u'z', {0xBA}}, {159, u'z', {0xB0}}, {163, u'L', {0xD0}},
    {165, u'A', {0xC0}}, {170, u'S', {0xC1}}, {175, u'Z', {0xB7}}, {179, u'l', {0xD0}}, {185, u'a', {0xC0}},
    {186, u's', {0xC1}}, {191, u'z', {0xB7}}, {192, u'R', {0xB0}}, {193, u'A', {0xB0}}, {195, u'A', {0xBA}},
    {196, u'A', {0xB6}}, {197, u'L', {0xB0}}, {198, u'C', {0xB0}}, {199, u'C', {0xC1}}, {200, u'C', {0xBA}},
    {201, u'E', {0xB0}}, {202, u'E', {0xC0}}, {203, u'E', {0xB6}}, {204, u'E', {0xBA}}, {205, u'I', {0xB0}},
    {207, u'D', {0xBA}}, {209, u'N', {0xB0}}, {210, u'N', {0xBA}}, {211, u'O', {0xB0}}, {213, u'O', {0xBB}},
    {214, u'O', {0xB6}}, {216, u'R', {0xBA}}, {218, u'U', {0xB0}}, {219, u'U', {0xBB}}, {220, u'U', {0xB6}},
    {221, u'Y', {0xB0}}, {222, u'T', {0xC1}}, {224, u'r', {0xB0}}, {225, u'a', {0xB0}}, {226, u'a', {0xBB}},
    {227, u'a', {0xBA}}, {228, u'a', {0xB6}}, {229, u'l', {0xB0}}, {230, u'c', {0xB0}}, {231, u'c', {0xC1}},
    {232, u'c', {0xBA}}, {233, u'e', {0xB0}}, {234, u'e', {0xC0}}, {235, u'e', {0xB6}}, {236, u'e', {0xBA}},
    {237, u'i', {0xB0}}, {238, u'i', {0xBB}}, {241, u'n', {0xB0}}, {242, u'n', {0xBA}}, {243, u'o', {0xB0}},
    {244, u'o', {0xBB}}, {246, u'o', {0xB6}}, {248, u'r', {0xBA}}, {250, u'u', {0xB0}}, {252, u'u', {0xB6}},
    {253, u'y', {0xB0}}, {254, u't', {0xC1}},
};

const Row Cyrillic[] = {
    {161, u'У', {0xBA}}, {162, u'у', {0xBA}}, {165, u'Г', {x}}, {168, u'E', {0xB6}}, {170, u'Э', {0xF0}},
    {175, u'I', {0xB6}}, {178, u'I', {x}}, {179, u'i', {x}}, {180, u'г', {x}}, {184, u'e', {0xB6}},
    {186, u'э', {0xF0}}, {188, u'j', {x}}, {189, u'S', {x}}, {190, u's', {x}}, {191, u'i', {0xB6}},
};

const Row KazakhMongolian[] = {
    {128, u'Y', {0xC2, 0xD3}}, {143, u'Y', {x}}, {144, u'v', {0xC2, 0xD3}}, {159, u'y', {x}},
    {161, u'У', {0xBA}}, {162, u'у', {0xBA}}, {168, u'E', {0xB6}}, {170, u'Э', {0xF0}}, {175, u'I', {0xB6}},
    {178, u'I', {x}}, {179, u'i', {x}}, {184, u'e', {0xB6}}, {186, u'э', {0xF0}}, {189, u'Э', {0xD1}},
    {190, u'э', {0xD1}}, {191, u'i', {0xB6}}, {138, u'О', {x}}, {154, u'о', {x}},
    // Г and г with their two accents, written as regular sequences like every other row.
    {129, u'Г', {0xF1, 0xD2}}, {131, u'г', {0xF1, 0xD2}},
};
// clang-format on

QString replacementOf(const Row &row)
{
    QString text(QChar(row.letter));
    for (quint8 accent : row.accents)
        if (accent != x)
            text += QStringLiteral("\\\\x") + QString::number(accent, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return text;
}

// The character a byte of a Windows code page stands for; a null character when the
// code page leaves the byte undefined.
QChar decodeByte(const char *codePage, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Exception(QStringLiteral("TDiacriticMapper.LoadTable: code page %1 is not available")
                            .arg(QLatin1String(codePage)));
    char in[1] = {char(byte)};
    char out[4] = {};
    char *inPtr = in;
    char *outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1) || outLeft != 2)
        return QChar();
    return QChar(char16_t(quint8(out[0]) | (quint8(out[1]) << 8)));
}

template <size_t N>
void fill(QHash<QChar, QString> &table, const char *codePage, const Row (&rows)[N])
{
    table.clear();
    for (const Row &row : rows) {
        const QChar c = decodeByte(codePage, row.byte);
        if (!c.isNull())
            table.insert(c, replacementOf(row));
    }
}

bool inFamily(int id, int base, int count)
{
    return id >= base && (id - base) % 1024 == 0 && (id - base) / 1024 < count;
}

} // namespace

void TDiacriticMapper::LoadTable()
{
    LoadTable(SystemLocaleId());
}

void TDiacriticMapper::LoadTable(int localeId)
{
    if (localeId == 1029 || localeId == 1045)
        fill(m_table, "CP1250", CentralEuropean);
    else if (inFamily(localeId, 1033, 18) || inFamily(localeId, 1034, 22) || inFamily(localeId, 1036, 15)
             || localeId == 58380)
        fill(m_table, "CP1252", Western);
    else if (localeId == 1049 || localeId == 1058 || localeId == 1059)
        fill(m_table, "CP1251", Cyrillic);
    else if (localeId == 1087 || localeId == 1104)
        fill(m_table, "CP1251", KazakhMongolian);
    else
        throw Exception(QStringLiteral("Unsupported locale settings"));
}

void TDiacriticMapper::MapString(const QString &s, int maxLen, QString &result) const
{
    result.clear();
    for (const QChar c : s) {
        const auto it = m_table.constFind(c);
        if (it == m_table.cend()) {
            result += c;
            continue;
        }
        const qsizetype total = it->size() + result.size();
        if (total <= maxLen)
            result += *it;
        if (total >= maxLen)
            break;
    }
}

int TDiacriticMapper::SystemLocaleId()
{
    // Windows numbers a locale as sub-language * 1024 + primary language; the default
    // sub-language (1) stands for every country of a language.
    struct Language
    {
        QLocale::Language language;
        int primary;
    };
    static const Language languages[] = {
        {QLocale::C, 0x09},         {QLocale::English, 0x09}, {QLocale::Spanish, 0x0A},
        {QLocale::French, 0x0C},    {QLocale::Czech, 0x05},   {QLocale::Polish, 0x15},
        {QLocale::Russian, 0x19},   {QLocale::Ukrainian, 0x22}, {QLocale::Belarusian, 0x23},
        {QLocale::Kazakh, 0x3F},    {QLocale::Mongolian, 0x50}, {QLocale::German, 0x07},
        {QLocale::Italian, 0x10},   {QLocale::Portuguese, 0x16},
    };
    const QLocale::Language current = QLocale::system().language();
    for (const Language &l : languages)
        if (l.language == current)
            return 1024 + l.primary;
    return 0;
}
