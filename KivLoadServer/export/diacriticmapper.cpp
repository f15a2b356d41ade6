#include "diacriticmapper.h"

DiacriticMapper::DiacriticMapper() = default;

void DiacriticMapper::addMapping(QChar from, const QString &to)
{
    m_table.insert(from, to);
}

void DiacriticMapper::loadTable()
{
    m_table.clear();
    // Latin-1 Supplement and Latin Extended-A/B: drop the combining marks.
    for (char16_t c = 0x00C0; c <= 0x024F; ++c) {
        const QChar ch(c);
        if (!ch.isLetter())
            continue;
        QString base;
        for (const QChar part : QString(ch).normalized(QString::NormalizationForm_D)) {
            if (part.category() != QChar::Mark_NonSpacing)
                base += part;
        }
        if (!base.isEmpty() && base != QString(ch) && base.at(0).unicode() < 0x80)
            m_table.insert(ch, base);
    }
    const struct { char16_t from; const char *to; } special[] = {
        {0x00DF, "ss"}, {0x00C6, "AE"}, {0x00E6, "ae"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x00D8, "O"},
        {0x00F8, "o"},  {0x0110, "D"},  {0x0111, "d"},  {0x0141, "L"},  {0x0142, "l"},  {0x00D0, "D"},
        {0x00F0, "d"},  {0x00DE, "Th"}, {0x00FE, "th"},
    };
    for (const auto &s : special)
        m_table.insert(QChar(s.from), QString::fromLatin1(s.to));
}

QString DiacriticMapper::mapString(const QString &text, int maxLength) const
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const auto it = m_table.constFind(c);
        const QString piece = it == m_table.constEnd() ? QString(c) : *it;
        if (maxLength > 0 && result.size() + piece.size() > maxLength)
            break;
        result += piece;
    }
    return result;
}
