#pragma once

#include "rtl_global.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Lists stored as one line of text, the way the system's string lists write
// themselves: items separated by a delimiter or by blanks, items that hold a
// blank, the delimiter or the quote written in quotes with the quote doubled.
namespace rtl {

// Reading: any character up to ' ' (blanks, tabs, line breaks) separates items
// as the delimiter does; a quote starts an item that ends at the next single
// quote, "" inside standing for one quote; two delimiters in a row, or one at
// the end, give an empty item.
RTL_EXPORT QStringList delimitedTextToList(QStringView text, QChar delimiter, QChar quote);
// Writing: the items joined by the delimiter; a list of one empty item is two quotes.
RTL_EXPORT QString delimitedText(const QStringList &list, QChar delimiter, QChar quote);

// The comma form: delimiter ',' and quote '"'.
RTL_EXPORT QStringList commaTextToList(QStringView text);
RTL_EXPORT QString listToCommaText(const QStringList &list);

} // namespace rtl
