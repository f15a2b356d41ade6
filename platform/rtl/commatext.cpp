#include "commatext.h"

namespace rtl {

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// The quoted item at text[i] (a quote); i moves past its closing quote, or to
// the end when there is none.
QString quotedItem(QStringView text, qsizetype &i, QChar quote)
{
    QString item;
    ++i;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                item += quote;
                i += 2;
                continue;
            }
            ++i;
            return item;
        }
        item += text[i++];
    }
    return item;
}

void skipBlanks(QStringView text, qsizetype &i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
}

bool needsQuotes(const QString &item, QChar delimiter, QChar quote)
{
    for (QChar c : item) {
        if (isBlank(c) || c == delimiter || c == quote)
            return true;
    }
    return false;
}

} // namespace

QStringList delimitedTextToList(QStringView text, QChar delimiter, QChar quote)
{
    QStringList list;
    qsizetype i = 0;
    skipBlanks(text, i);
    while (i < text.size()) {
        if (text[i] == quote) {
            list.append(quotedItem(text, i, quote));
        } else {
            qsizetype start = i;
            while (i < text.size() && !isBlank(text[i]) && text[i] != delimiter)
                ++i;
            list.append(text.mid(start, i - start).toString());
        }
        skipBlanks(text, i);
        if (i < text.size() && text[i] == delimiter) {
            if (i + 1 == text.size())
                list.append(QString()); // a delimiter at the end closes an empty item
            ++i;
            skipBlanks(text, i);
        }
    }
    return list;
}

QString delimitedText(const QStringList &list, QChar delimiter, QChar quote)
{
    if (list.size() == 1 && list.first().isEmpty())
        return QString(2, quote);
    QStringList items;
    items.reserve(list.size());
    for (const QString &item : list) {
        if (!needsQuotes(item, delimiter, quote)) {
            items.append(item);
            continue;
        }
        QString doubled = item;
        doubled.replace(quote, QString(2, quote));
        items.append(quote + doubled + quote);
    }
    return items.join(delimiter);
}

QStringList commaTextToList(QStringView text)
{
    return delimitedTextToList(text, u',', u'"');
}

QString listToCommaText(const QStringList &list)
{
    return delimitedText(list, u',', u'"');
}

} // namespace rtl
