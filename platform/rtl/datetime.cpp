#include "datetime.h"

#include <QtCore/QLocale>

#include <cmath>

namespace rtl {

namespace {

const QDate dayZero(1899, 12, 30);
constexpr qint64 msecsPerDay = 86400000;

const char *const englishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char *const englishDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

QString nameOf(const QStringList &names, int index, const char *const *english, bool shortName)
{
    if (index >= 0 && index < names.size())
        return names[index];
    QString name = QString::fromLatin1(english[index]);
    return shortName ? name.left(3) : name;
}

// Qt's locale time formats carry a time zone ("t"), which a date-time value has
// no room for, and "AP" for the marker, which formatDateTime writes as "ampm".
QString timeFormatFromQt(QString format)
{
    format.replace(QLatin1String(" t"), QString());
    format.replace(QLatin1String("AP"), QLatin1String("ampm"), Qt::CaseInsensitive);
    return format.trimmed();
}

// The operators' systems write the year of a short date in four digits where the locale's
// own data has two (the US "M/d/yy"): a list must not read 1926 and 2026 alike.
QString fourDigitYear(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == u'y')
            ++run;
        out += run < 3 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return out;
}

QChar firstSeparator(const QString &format, QChar fallback)
{
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

} // namespace

DateTimeFormatSettings DateTimeFormatSettings::fromLocale(const QLocale &locale)
{
    DateTimeFormatSettings s;
    s.shortDateFormat = fourDigitYear(locale.dateFormat(QLocale::ShortFormat));
    s.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    s.shortTimeFormat = timeFormatFromQt(locale.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = timeFormatFromQt(locale.timeFormat(QLocale::LongFormat));
    s.dateSeparator = firstSeparator(s.shortDateFormat, s.dateSeparator);
    s.timeSeparator = firstSeparator(s.longTimeFormat, s.timeSeparator);
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? u'.' : locale.decimalPoint().at(0);
    s.amText = locale.amText();
    s.pmText = locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames.append(locale.standaloneMonthName(m, QLocale::ShortFormat));
        s.longMonthNames.append(locale.standaloneMonthName(m, QLocale::LongFormat));
    }
    for (int d = 1; d <= 7; ++d) {
        s.shortDayNames.append(locale.standaloneDayName(d, QLocale::ShortFormat));
        s.longDayNames.append(locale.standaloneDayName(d, QLocale::LongFormat));
    }
    return s;
}

double toDelphiDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    qint64 days = dayZero.daysTo(dateTime.date());
    double fraction = double(dateTime.time().msecsSinceStartOfDay()) / msecsPerDay;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromDelphiDateTime(double value)
{
    // 0001-01-01 and the end of 9999-12-31.
    if (!std::isfinite(value) || value < -693594.0 || value >= 2958466.0)
        return QDateTime();
    double days = std::trunc(value);
    qint64 msecs = qint64(std::llround(std::fabs(value - days) * msecsPerDay));
    qint64 wholeDays = qint64(days);
    if (msecs >= msecsPerDay) { // rounding reached the next midnight
        msecs -= msecsPerDay;
        wholeDays += value < 0 ? -1 : 1;
    }
    QDate date = dayZero.addDays(wholeDays);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QDateTime();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

namespace {

class DateTimeWriter
{
public:
    DateTimeWriter(const QDateTime &dt, const DateTimeFormatSettings &s) : m_dt(dt), m_s(s) {}

    void write(QStringView format, int depth);
    QString result() const { return m_out; }

private:
    qsizetype run(QStringView format, qsizetype i) const;
    bool twelveHour(QStringView format, qsizetype from) const;
    bool amPm(QStringView format, qsizetype &i);
    void letter(QStringView format, qsizetype &i, int depth);
    void number(int value, qsizetype count) { m_out += QString::number(value).rightJustified(count >= 2 ? 2 : 1, u'0'); }

    const QDateTime &m_dt;
    const DateTimeFormatSettings &m_s;
    QString m_out;
    QChar m_lastLetter;
};

qsizetype DateTimeWriter::run(QStringView format, qsizetype i) const
{
    qsizetype j = i + 1;
    while (j < format.size() && format[j].toUpper() == format[i].toUpper())
        ++j;
    return j - i;
}

// An hour is written on the 12-hour clock when a marker follows it.
bool DateTimeWriter::twelveHour(QStringView format, qsizetype from) const
{
    QChar quote;
    for (qsizetype i = from; i < format.size(); ++i) {
        QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (format.mid(i).startsWith(u"am/pm", Qt::CaseInsensitive)
                   || format.mid(i).startsWith(u"a/p", Qt::CaseInsensitive)
                   || format.mid(i).startsWith(u"ampm", Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool DateTimeWriter::amPm(QStringView format, qsizetype &i)
{
    QStringView rest = format.mid(i);
    bool pm = m_dt.time().hour() >= 12;
    if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
        QStringView text = pm ? rest.mid(3, 2) : rest.left(2); // the case as written
        m_out += text;
        i += 5;
    } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
        m_out += pm ? rest[2] : rest[0];
        i += 3;
    } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
        m_out += pm ? m_s.pmText : m_s.amText;
        i += 4;
    } else {
        return false;
    }
    m_lastLetter = u'A';
    return true;
}

void DateTimeWriter::letter(QStringView format, qsizetype &i, int depth)
{
    const QDate date = m_dt.date();
    const QTime time = m_dt.time();
    QChar c = format[i].toUpper();
    qsizetype count = run(format, i);
    if (c == u'M' && m_lastLetter == u'H')
        c = u'N';
    switch (c.unicode()) {
    case u'D':
        if (count <= 2)
            number(date.day(), count);
        else if (count == 3)
            m_out += nameOf(m_s.shortDayNames, date.dayOfWeek() - 1, englishDays, true);
        else if (count == 4)
            m_out += nameOf(m_s.longDayNames, date.dayOfWeek() - 1, englishDays, false);
        else
            write(count == 5 ? m_s.shortDateFormat : m_s.longDateFormat, depth + 1);
        break;
    case u'M':
        if (count <= 2)
            number(date.month(), count);
        else
            m_out += nameOf(count == 3 ? m_s.shortMonthNames : m_s.longMonthNames, date.month() - 1,
                            englishMonths, count == 3);
        break;
    case u'Y':
        if (count <= 2)
            m_out += QString::number(date.year() % 100).rightJustified(2, u'0');
        else
            m_out += QString::number(date.year()).rightJustified(4, u'0');
        break;
    case u'H': {
        int hour = time.hour();
        if (twelveHour(format, i)) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        number(hour, count);
        break;
    }
    case u'N':
        number(time.minute(), count);
        break;
    case u'S':
        number(time.second(), count);
        break;
    case u'Z':
        m_out += QString::number(time.msec()).rightJustified(count >= 3 ? 3 : 1, u'0');
        break;
    case u'T':
        write(count == 1 ? m_s.shortTimeFormat : m_s.longTimeFormat, depth + 1);
        break;
    case u'C':
        write(m_s.shortDateFormat, depth + 1);
        if (time.msecsSinceStartOfDay() != 0) {
            m_out += u' ';
            write(m_s.longTimeFormat, depth + 1);
        }
        break;
    default:
        m_out += format.mid(i, count);
        break;
    }
    m_lastLetter = c;
    i += count;
}

void DateTimeWriter::write(QStringView format, int depth)
{
    if (depth > 2)
        return; // a locale format that names itself
    m_lastLetter = QChar();
    qsizetype i = 0;
    while (i < format.size()) {
        QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            qsizetype close = format.indexOf(c, i + 1);
            if (close < 0)
                close = format.size();
            m_out += format.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == u'/') {
            m_out += m_s.dateSeparator;
            ++i;
        } else if (c == u':') {
            m_out += m_s.timeSeparator;
            ++i;
        } else if ((c == u'a' || c == u'A') && amPm(format, i)) {
            continue;
        } else if (c.isLetter() && c.unicode() < 128) {
            letter(format, i, depth);
        } else {
            m_out += c;
            ++i;
        }
    }
}

} // namespace

QString formatDateTime(QStringView format, const QDateTime &dateTime, const DateTimeFormatSettings &settings)
{
    if (!dateTime.isValid())
        return QString();
    DateTimeWriter writer(dateTime, settings);
    writer.write(format.isEmpty() ? QStringView(u"c") : format, 0);
    return writer.result();
}

QString formatDateTime(QStringView format, const QDateTime &dateTime)
{
    return formatDateTime(format, dateTime, DateTimeFormatSettings::fromLocale(QLocale()));
}

QString dateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QTime time = dateTime.time();
    QDateTime toSecond = dateTime;
    toSecond.setTime(QTime(time.hour(), time.minute(), time.second()));
    return formatDateTime(u"c", toSecond);
}

QString qtDateFormatFromWindows(QStringView windows)
{
    QString out;
    qsizetype i = 0;
    while (i < windows.size()) {
        QChar c = windows[i];
        qsizetype j = i + 1;
        if (c == u'\'') {
            qsizetype close = windows.indexOf(u'\'', i + 1);
            if (close < 0) {
                out += windows.mid(i).toString() + u'\'';
                break;
            }
            out += windows.mid(i, close - i + 1);
            i = close + 1;
            continue;
        }
        while (j < windows.size() && windows[j] == c)
            ++j;
        qsizetype count = j - i;
        switch (c.unicode()) {
        case u'd':
        case u'M':
            out += QString(qMin<qsizetype>(count, 4), c);
            break;
        case u'y':
            out += count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
        case u'm':
        case u's':
            out += QString(qMin<qsizetype>(count, 2), c);
            break;
        case u't':
            out += QStringLiteral("AP");
            break;
        case u'g':
            break; // the era: not shown for the Gregorian calendar
        default:
            // Qt reads some other letters as fields: keep every letter literal.
            if (c.isLetter())
                out += u'\'' + windows.mid(i, count).toString() + u'\'';
            else
                out += windows.mid(i, count);
            break;
        }
        i = j;
    }
    return out;
}

} // namespace rtl
