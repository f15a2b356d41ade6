#pragma once

#include "rtl_global.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QLocale;

// Dates and times as the system stores and writes them: a date-time is a
// double counting days since 1899-12-30, with the time of day as its fraction.
namespace rtl {

// What a date-time format draws from the user's locale. The formats are in the
// notation of formatDateTime, which reads Windows date and time formats
// ("dd.MM.yyyy", "H:mm:ss") as they are, except that its AM/PM marker is "ampm".
struct RTL_EXPORT DateTimeFormatSettings
{
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString longDateFormat = QStringLiteral("d MMMM yyyy");
    QString shortTimeFormat = QStringLiteral("H:mm");
    QString longTimeFormat = QStringLiteral("H:mm:ss");
    QChar decimalSeparator = u'.'; // between seconds and milliseconds when reading a time
    int twoDigitYearWindow = 50;   // a two-digit year lies within this many years before this year, or after
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");
    QStringList shortMonthNames; // January first; empty: English names
    QStringList longMonthNames;
    QStringList shortDayNames;   // Monday first; empty: English names
    QStringList longDayNames;

    static DateTimeFormatSettings fromLocale(const QLocale &locale);
};

// The wall-clock date and time of the value as a day count. An invalid
// date-time gives 0. Before 1899-12-30 the value is negative and its fraction
// still counts the time forwards: 1899-12-29 06:00 is -1.25.
RTL_EXPORT double toDelphiDateTime(const QDateTime &dateTime);

// The inverse, in local time, to the nearest millisecond. A value outside the
// years 1 to 9999 (or not a number) gives an invalid QDateTime.
RTL_EXPORT QDateTime fromDelphiDateTime(double value);

// Formats by the letters the system's format texts use: d dd ddd dddd ddddd
// dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn,
// s ss, z zzz, t tt, c, am/pm a/p ampm (which make hours 12-hour), "/" the date
// separator, ":" the time separator, quoted text as it stands. Letters in any case.
RTL_EXPORT QString formatDateTime(QStringView format, const QDateTime &dateTime,
                                  const DateTimeFormatSettings &settings);
// The same with the settings of the default QLocale. An invalid date-time gives "".
RTL_EXPORT QString formatDateTime(QStringView format, const QDateTime &dateTime);

// A date and time as the windows show it, by the default QLocale: its short date, then
// its long time unless the value is at midnight (format "c"), to the second.
RTL_EXPORT QString dateTimeText(const QDateTime &dateTime);

// Reading a date and time typed by the user, in the order of the day, month and
// year in shortDateFormat: two or three numbers separated by the date separator
// (two numbers are in this year; a year of one or two digits lies within
// twoDigitYearWindow years before this year or after it), then optionally a
// time: hours, then minutes, seconds and milliseconds each after its separator,
// with AM or PM before or after. Blanks may stand around the numbers. A text
// holding only a time gives that time on 1899-12-30, day zero.
RTL_EXPORT QDateTime strToDateTime(QStringView text, bool *ok, const DateTimeFormatSettings &settings);
RTL_EXPORT QDate strToDate(QStringView text, bool *ok, const DateTimeFormatSettings &settings);
RTL_EXPORT QTime strToTime(QStringView text, bool *ok, const DateTimeFormatSettings &settings);
// The same with the settings of the default QLocale.
RTL_EXPORT QDateTime strToDateTime(QStringView text, bool *ok = nullptr);

// A Windows short date or time format ("dd.MM.yyyy", "H:mm:ss", "h:mm tt") in
// the notation of QDate/QTime::toString and the Qt date-time editors.
RTL_EXPORT QString qtDateFormatFromWindows(QStringView windowsFormat);

} // namespace rtl
