// Reading dates and times typed by the user.

#include "datetime.h"

#include <QtCore/QLocale>

#include <optional>

namespace rtl {

namespace {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

DateOrder dateOrderOf(const QString &format)
{
    for (QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'D':
            return DateOrder::DayMonthYear;
        case u'M':
            return DateOrder::MonthDayYear;
        case u'Y':
        case u'E':
            return DateOrder::YearMonthDay;
        default:
            break;
        }
    }
    return DateOrder::MonthDayYear;
}

class Scanner
{
public:
    Scanner(QStringView text, const DateTimeFormatSettings &settings) : m_text(text), m_s(settings) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }
    void reset(qsizetype pos) { m_pos = pos; }

    void blanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos;
    }

    // Digits up to a value of 1000; the count of digits read goes to *length.
    std::optional<int> number(int *length = nullptr)
    {
        blanks();
        qsizetype start = m_pos;
        int n = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9' && n < 1000)
            n = n * 10 + (m_text[m_pos++].unicode() - u'0');
        if (m_pos == start)
            return std::nullopt;
        if (length)
            *length = int(m_pos - start);
        return n;
    }

    bool character(QChar c)
    {
        blanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool word(QStringView w)
    {
        blanks();
        if (w.isEmpty() || !m_text.mid(m_pos).startsWith(w, Qt::CaseInsensitive))
            return false;
        m_pos += w.size();
        return true;
    }

    // -1 without a marker, 0 for AM, 12 for PM.
    int marker()
    {
        if (word(m_s.amText) || word(u"AM"))
            return 0;
        if (word(m_s.pmText) || word(u"PM"))
            return 12;
        return -1;
    }

    std::optional<QDate> date();
    std::optional<QTime> time();

private:
    QStringView m_text;
    const DateTimeFormatSettings &m_s;
    qsizetype m_pos = 0;
};

std::optional<QDate> Scanner::date()
{
    const DateOrder order = dateOrderOf(m_s.shortDateFormat);
    int length1 = 0;
    std::optional<int> n1 = number(&length1);
    if (!n1 || !character(m_s.dateSeparator))
        return std::nullopt;
    std::optional<int> n2 = number();
    if (!n2)
        return std::nullopt;
    const int thisYear = QDate::currentDate().year();
    int year = thisYear;
    int yearLength = 4;
    int month = 0;
    int day = 0;
    if (character(m_s.dateSeparator)) {
        int length3 = 0;
        std::optional<int> n3 = number(&length3);
        if (!n3)
            return std::nullopt;
        switch (order) {
        case DateOrder::DayMonthYear:
            day = *n1, month = *n2, year = *n3, yearLength = length3;
            break;
        case DateOrder::MonthDayYear:
            month = *n1, day = *n2, year = *n3, yearLength = length3;
            break;
        case DateOrder::YearMonthDay:
            year = *n1, month = *n2, day = *n3, yearLength = length1;
            break;
        }
    } else if (order == DateOrder::DayMonthYear) {
        day = *n1, month = *n2;
    } else {
        month = *n1, day = *n2;
    }
    character(m_s.dateSeparator); // "05.03.2026." is a date too
    blanks();
    if (yearLength <= 2) {
        const int base = thisYear - m_s.twoDigitYearWindow;
        year += base / 100 * 100;
        if (m_s.twoDigitYearWindow > 0 && year < base)
            year += 100;
    }
    QDate date(year, month, day);
    if (!date.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    return date;
}

std::optional<QTime> Scanner::time()
{
    int base = marker();
    std::optional<int> hour = number();
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (character(m_s.timeSeparator)) {
        std::optional<int> m = number();
        if (!m)
            return std::nullopt;
        minute = *m;
        if (character(m_s.timeSeparator)) {
            std::optional<int> s = number();
            if (!s)
                return std::nullopt;
            second = *s;
            if (character(m_s.decimalSeparator)) {
                std::optional<int> ms = number();
                if (!ms)
                    return std::nullopt;
                msec = *ms;
            }
        }
    }
    if (base < 0)
        base = marker();
    int h = *hour;
    if (base >= 0) {
        if (h == 0 || h > 12)
            return std::nullopt;
        h = (h == 12 ? 0 : h) + base;
    }
    blanks();
    QTime time(0, 0);
    if (h > 23 || minute > 59 || second > 59 || msec > 999 || !time.setHMS(h, minute, second, msec))
        return std::nullopt;
    return time;
}

} // namespace

QDate strToDate(QStringView text, bool *ok, const DateTimeFormatSettings &settings)
{
    Scanner scanner(text, settings);
    std::optional<QDate> date = scanner.date();
    const bool good = date && scanner.atEnd();
    if (ok)
        *ok = good;
    return good ? *date : QDate();
}

QTime strToTime(QStringView text, bool *ok, const DateTimeFormatSettings &settings)
{
    Scanner scanner(text, settings);
    std::optional<QTime> time = scanner.time();
    const bool good = time && scanner.atEnd();
    if (ok)
        *ok = good;
    return good ? *time : QTime();
}

// A date with an optional time after it, or else a time alone.
QDateTime strToDateTime(QStringView text, bool *ok, const DateTimeFormatSettings &settings)
{
    Scanner scanner(text, settings);
    std::optional<QDate> date = scanner.date();
    if (date) {
        std::optional<QTime> time = scanner.atEnd() ? QTime(0, 0) : scanner.time();
        if (time && scanner.atEnd()) {
            if (ok)
                *ok = true;
            return QDateTime(*date, *time);
        }
    }
    bool timeOk = false;
    QTime time = strToTime(text, &timeOk, settings);
    if (ok)
        *ok = timeOk;
    return timeOk ? QDateTime(QDate(1899, 12, 30), time) : QDateTime();
}

QDateTime strToDateTime(QStringView text, bool *ok)
{
    return strToDateTime(text, ok, DateTimeFormatSettings::fromLocale(QLocale()));
}

} // namespace rtl
