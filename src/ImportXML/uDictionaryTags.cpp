#include "uDictionaryTags.h"

#include "delphiformat.h"

#include "uImportErrors.h"
#include "uImportRun.h"
#include "xmldomdocument.h"

#include <cmath>

namespace {

const char *const kNoVersion = "Не указана версия приложения!";

// Four-part versions are told from decimal ones by length alone.
constexpr int kMaxDecimalLength = 5;

double toDouble(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        throw EImportFailure(QStringLiteral("uDictionaryTags: '%1' is not a valid floating point value").arg(text));
    return value;
}

int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EImportFailure(QStringLiteral("uDictionaryTags: '%1' is not a valid integer value").arg(text));
    return value;
}

TRecSinglVerIDs fourPartEntry(int p1, int p2, int p3, int p4)
{
    TRecSinglVerIDs e;
    e.Part1 = p1;
    e.Part2 = p2;
    e.Part3 = p3;
    e.Part4 = p4;
    return e;
}

// Reads parts in order; a part that does not convert stops the reading and
// leaves it and the following parts at 0, as a single value is forgiving.
void parseFourPartLenient(const QString &text, TRecSinglVerIDs &e)
{
    int parts[4] = {0, 0, 0, 0};
    try {
        ParseFourPartVersion(text, parts[0], parts[1], parts[2], parts[3]);
    } catch (const EImportFailure &) {
        // ParseFourPartVersion fills the parts it could read before failing.
    }
    e = fourPartEntry(parts[0], parts[1], parts[2], parts[3]);
}

} // namespace

double ParseDecimalVersion(const QString &Text, TRecRangeVer &Range)
{
    // The files always write "." whatever the locale, and so do we.
    if (!Text.isEmpty() && Text.back().isDigit())
        return toDouble(Text);
    if (Text.isEmpty())
        return toDouble(Text);
    Range.Letter = Text.right(1);
    return toDouble(Text.left(Text.size() - 1));
}

void ParseFourPartVersion(const QString &Text, int &Part1, int &Part2, int &Part3, int &Part4)
{
    Part1 = Part2 = Part3 = Part4 = 0;
    QStringList parts;
    QString rest = Text;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        parts << rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    parts << rest;
    int *out[4] = {&Part1, &Part2, &Part3, &Part4};
    for (int i = 0; i < 4; ++i) {
        QString part = i < parts.size() ? parts[i] : QString();
        // The second part is a two-digit fraction as in decimal versions: 5 means 50.
        if (i == 1 && part.size() == 1)
            part += QLatin1Char('0');
        *out[i] = toInt(part);
    }
}

void ExpandFourPartRange(const TRecSinglVerIDs &Min, const TRecSinglVerIDs &Max, TArrVer &List)
{
    // A part whose minimum lies above its maximum gives no entries at all.
    for (int p1 = Min.Part1; p1 <= Max.Part1; ++p1)
        for (int p2 = Min.Part2; p2 <= Max.Part2; ++p2)
            for (int p3 = Min.Part3; p3 <= Max.Part3; ++p3)
                for (int p4 = Min.Part4; p4 <= Max.Part4; ++p4)
                    List.append(fourPartEntry(p1, p2, p3, p4));
}

void ExpandDecimalRanges(const QList<TRecRangeVer> &Ranges, TArrVer &List)
{
    for (const TRecRangeVer &r : Ranges) {
        if (r.Max == 0) {
            TRecSinglVerIDs e;
            e.Number = r.Min;
            e.Letter = r.Letter;
            List.append(e);
            continue;
        }
        const long long n = std::llround((r.Max - r.Min) * 100) + 1;
        for (long long k = 0; k < n; ++k) {
            TRecSinglVerIDs e;
            e.Number = r.Min + double(k) * 0.01;
            e.Letter = r.Letter;
            List.append(e);
        }
    }
}

QVariant RepeatText(const QVariant &Value, int Count)
{
    QString result;
    for (int i = 0; i < Count; ++i)
        result += Value.toString();
    return result;
}

void ParseVersionList(const XmlDomNode &node, TArrVer &List)
{
    List.clear();
    const QList<XmlDomNode> children = node.children();
    if (children.isEmpty())
        throw EImportFailure(ImportTr(kNoVersion));
    QList<TRecRangeVer> ranges;
    TArrVer fourPart;
    for (const XmlDomNode &child : children) {
        if (child.name() == QLatin1String("value")) {
            const QString text = child.text();
            if (text.size() > kMaxDecimalLength) {
                TRecSinglVerIDs e;
                parseFourPartLenient(text, e);
                fourPart.append(e);
            } else {
                TRecRangeVer r;
                r.Min = ParseDecimalVersion(text, r);
                ranges.append(r);
            }
        } else if (child.name() == QLatin1String("range")) {
            const QString minText = child.childText(QStringLiteral("min"));
            const QString maxText = child.childText(QStringLiteral("max"));
            if (minText.size() > kMaxDecimalLength) {
                TRecSinglVerIDs lo, hi;
                ParseFourPartVersion(minText, lo.Part1, lo.Part2, lo.Part3, lo.Part4);
                ParseFourPartVersion(maxText, hi.Part1, hi.Part2, hi.Part3, hi.Part4);
                ExpandFourPartRange(lo, hi, fourPart);
            } else {
                // One record for both ends: the letter of max wins when it has one.
                TRecRangeVer r;
                r.Min = ParseDecimalVersion(minText, r);
                r.Max = ParseDecimalVersion(maxText, r);
                ranges.append(r);
            }
        } else {
            throw EImportFailure(ImportTr(kNoVersion));
        }
    }
    ExpandDecimalRanges(ranges, List);
    List.append(fourPart);
}

QString VersionNumberText(double Number)
{
    // Fifteen significant digits, shortest form: the float-to-text rule used
    // wherever a version number is written or compared.
    return rtl::floatToStr(Number);
}

QString VersionText(const TRecSinglVerIDs &Entry, bool FourPart)
{
    if (FourPart) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(Entry.Part1)
            .arg(Entry.Part2, 2, 10, QLatin1Char('0'))
            .arg(Entry.Part3, 5, 10, QLatin1Char('0'))
            .arg(Entry.Part4, 4, 10, QLatin1Char('0'));
    }
    QString text = VersionNumberText(Entry.Number);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text + QLatin1Char('.') + RepeatText(QStringLiteral("0"), 2).toString();
    while (text.size() - dot - 1 < 2)
        text += QLatin1Char('0');
    return text;
}

QString VersionText(const TArrVer &List, int Index)
{
    // Each entry in its own notation: a list mixing both must not store a
    // four-part version as "0.00".
    const TRecSinglVerIDs &entry = List.at(Index);
    return VersionText(entry, entry.isFourPart());
}

QString VersionDisplayText(const TRecSinglVerIDs &Entry)
{
    if (Entry.isFourPart())
        return VersionText(Entry, true);
    return VersionNumberText(Entry.Number) + Entry.Letter;
}

void MatchVersions(TArrVer &Nested, const TArrVer &Imported)
{
    for (TRecSinglVerIDs &e : Nested) {
        e.Id = -1;
        for (const TRecSinglVerIDs &imp : Imported) {
            if (e.isFourPart() != imp.isFourPart())
                continue;
            // Four-part versions compare all four parts; decimal ones their
            // written number and letter.
            const bool same = e.isFourPart()
                ? (e.Part1 == imp.Part1 && e.Part2 == imp.Part2 && e.Part3 == imp.Part3 && e.Part4 == imp.Part4)
                : (VersionNumberText(e.Number) == VersionNumberText(imp.Number) && e.Letter == imp.Letter);
            if (same) {
                e.Id = imp.Id;
                break;
            }
        }
    }
}

QList<int> LinkedVersionIds(const TArrVer *Nested, const TArrVer &Imported)
{
    QList<int> ids;
    if (Nested) {
        for (const TRecSinglVerIDs &e : *Nested) {
            if (e.Id != -1)
                ids.append(e.Id);
        }
        return ids;
    }
    for (const TRecSinglVerIDs &e : Imported)
        ids.append(e.Id);
    return ids;
}
