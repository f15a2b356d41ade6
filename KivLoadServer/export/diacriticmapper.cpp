/*
 * Swaps accented Latin letters for plain spellings while copying a text up to a length limit. The
 * default table is built on first use and then shared by the mappers that load it. loadTable
 * replaces the whole table, so calls of addMapping belong after it.
 */
#include "diacriticmapper.h"

#include <limits>

DiacriticMapper::DiacriticMapper() = default;

void DiacriticMapper::addMapping(QChar from, const QString &to)
{
    // m_lowest has to stay at or below the smallest key, because mapString looks up nothing below
    // it.
    m_table.insert(from, to);
    m_lowest = qMin(m_lowest, from.unicode());
}

namespace {

// Latin-1 Supplement and Latin Extended-A/B without their combining marks, plus the usual
// spelling of a few ligatures and stroked letters. Built once: normalising costs more than
// an export's whole mapping.
QHash<QChar, QString> buildDefaultTable()
{
    QHash<QChar, QString> table;
    for (char16_t c = 0x00C0; c <= 0x024F; ++c) {
        const QChar ch(c);
        if (!ch.isLetter())
            continue;
        QString base;
        for (const QChar part : QString(ch).normalized(QString::NormalizationForm_D)) {
            if (part.category() != QChar::Mark_NonSpacing)
                base += part;
        }
        // Ø has no decomposition and equals its own base; Ǽ reduces to Æ, which is not ASCII. Both
        // are left out here, and the list below adds Ø.
        if (!base.isEmpty() && base != QString(ch) && base.at(0).unicode() < 0x80)
            table.insert(ch, base);
    }
    const struct { char16_t from; const char *to; } special[] = {
        {0x00DF, "ss"}, {0x00C6, "AE"}, {0x00E6, "ae"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x00D8, "O"},
        {0x00F8, "o"},  {0x0110, "D"},  {0x0111, "d"},  {0x0141, "L"},  {0x0142, "l"},  {0x00D0, "D"},
        {0x00F0, "d"},  {0x00DE, "Th"}, {0x00FE, "th"},
    };
    for (const auto &s : special)
        table.insert(QChar(s.from), QString::fromLatin1(s.to));
    return table;
}

} // namespace

void DiacriticMapper::loadTable()
{
    static const QHash<QChar, QString> defaultTable = buildDefaultTable();
    m_table = defaultTable;
    m_lowest = 0x00C0;
}

QString DiacriticMapper::mapString(const QString &text, int maxLength) const
{
    const qsizetype limit = maxLength > 0 ? maxLength : std::numeric_limits<qsizetype>::max();
    QString result;
    result.reserve(qMin(text.size(), limit));
    for (const QChar c : text) {
        const auto it = c.unicode() < m_lowest ? m_table.constEnd() : m_table.constFind(c);
        if (it == m_table.constEnd()) {
            if (result.size() + 1 > limit)
                break;
            result += c;
        } else {
            // A replacement goes in whole or not at all: with a limit of 3, "abß" gives "ab",
            // since "ss" would make 4.
            if (result.size() + it->size() > limit)
                break;
            result += *it;
        }
    }
    return result;
}
