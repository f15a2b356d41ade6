#include <QtTest/QtTest>

#include "datetime.h"

#include <cmath>
#include <limits>

using rtl::DateTimeFormatSettings;

class tst_DateTime : public QObject
{
    Q_OBJECT

private slots:
    void dayCount_data();
    void dayCount();
    void fromDayCount_data();
    void fromDayCount();
    void formatDateTime_data();
    void formatDateTime();
    void settingsFromLocale_data();
    void settingsFromLocale();
    void invalidDateTime();
    void dateTimeText_data();
    void dateTimeText();
    void strToDateTime_data();
    void strToDateTime();
    void strToDateAndTime();
    void defaultLocale();
    void qtFormat_data();
    void qtFormat();

private:
    static DateTimeFormatSettings settings(QChar dateSeparator = u'.', QChar timeSeparator = u':');
};

static QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

DateTimeFormatSettings tst_DateTime::settings(QChar dateSeparator, QChar timeSeparator)
{
    DateTimeFormatSettings s;
    s.dateSeparator = dateSeparator;
    s.timeSeparator = timeSeparator;
    s.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    s.longDateFormat = QStringLiteral("d MMMM yyyy");
    s.shortTimeFormat = QStringLiteral("H:mm");
    s.longTimeFormat = QStringLiteral("H:mm:ss");
    s.amText = QStringLiteral("AM-text");
    s.pmText = QStringLiteral("PM-text");
    return s;
}

// Both directions for values that are exact in binary.
void tst_DateTime::dayCount_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("value");
    QTest::newRow("day zero") << at(1899, 12, 30) << 0.0;
    QTest::newRow("noon of day zero") << at(1899, 12, 30, 12) << 0.5;
    QTest::newRow("next day") << at(1899, 12, 31) << 1.0;
    QTest::newRow("2000") << at(2000, 1, 1) << 36526.0;
    QTest::newRow("with time") << at(2026, 3, 5, 18) << 46086.75;
    QTest::newRow("day before, 6 o'clock") << at(1899, 12, 29, 6) << -1.25;
    QTest::newRow("day before, midnight") << at(1899, 12, 29) << -1.0;
    QTest::newRow("two days before, 18 o'clock") << at(1899, 12, 28, 18) << -2.75;
    QTest::newRow("first day") << at(1, 1, 1) << -693593.0;
    QTest::newRow("last day") << at(9999, 12, 31) << 2958465.0;
}

void tst_DateTime::dayCount()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, value);
    QCOMPARE(rtl::toDelphiDateTime(dateTime), value);
    QCOMPARE(rtl::fromDelphiDateTime(value), dateTime);
}

void tst_DateTime::fromDayCount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("expected");
    const double ms = 1.0 / 86400000;
    QTest::newRow("rounded down to the millisecond") << 0.5 + 0.4 * ms << at(1899, 12, 30, 12);
    QTest::newRow("rounded up to the millisecond") << 0.5 + 0.6 * ms << at(1899, 12, 30, 12, 0, 0, 1);
    QTest::newRow("rounds into the next day") << 1.0 - 1e-10 << at(1899, 12, 31);
    QTest::newRow("negative rounds into the day before") << -1.0 - (1.0 - 1e-10) << at(1899, 12, 28);
    QTest::newRow("minus a half is noon of day zero") << -0.5 << at(1899, 12, 30, 12);
    QTest::newRow("a third of a day") << 1.0 / 3 << at(1899, 12, 30, 8);
    QTest::newRow("last millisecond") << 2958465.0 + (86400000.0 - 1) * ms << at(9999, 12, 31, 23, 59, 59, 999);
    QTest::newRow("after the last day") << 2958466.0 << QDateTime();
    QTest::newRow("before the first day") << -693594.5 << QDateTime();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QDateTime();
}

void tst_DateTime::fromDayCount()
{
    QFETCH(double, value);
    QFETCH(QDateTime, expected);
    QDateTime result = rtl::fromDelphiDateTime(value);
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(result, expected);
    QCOMPARE(rtl::toDelphiDateTime(QDateTime()), 0.0);
}

void tst_DateTime::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<DateTimeFormatSettings>("settings");
    QTest::addColumn<QString>("expected");
    const QDateTime morning = at(2026, 3, 5, 7, 8, 9, 45); // a Thursday
    const QDateTime evening = at(2026, 3, 5, 19, 30);
    const QDateTime midnight = at(2026, 3, 5);
    const DateTimeFormatSettings dots = settings();

    QTest::newRow("day month year") << "dd.mm.yyyy" << morning << dots << "05.03.2026";
    QTest::newRow("short numbers") << "d.m.yy" << morning << dots << "5.3.26";
    QTest::newRow("date separator") << "dd/mm/yyyy" << morning << settings(u'-') << "05-03-2026";
    QTest::newRow("time separator") << "hh:nn:ss" << morning << settings(u'.', u'.') << "07.08.09";
    QTest::newRow("m after h is minutes") << "hh:mm" << morning << dots << "07:08";
    QTest::newRow("m alone is month") << "mm" << morning << dots << "03";
    QTest::newRow("file list form") << "dd.mm.yy hh:mm" << morning << dots << "05.03.26 07:08";
    QTest::newRow("upper case letters") << "DD.MM.YYYY HH:NN" << morning << dots << "05.03.2026 07:08";
    QTest::newRow("no leading zeros") << "h:n:s" << morning << dots << "7:8:9";
    QTest::newRow("milliseconds") << "zzz|z" << morning << dots << "045|45";
    QTest::newRow("day names") << "ddd dddd" << morning << dots << "Thu Thursday";
    QTest::newRow("month names") << "mmm mmmm" << morning << dots << "Mar March";
    QTest::newRow("quoted text") << "yyyy 'year' \"d\"d" << morning << dots << "2026 year d5";
    QTest::newRow("other characters as they stand") << "[dd]-#" << morning << dots << "[05]-#";
    QTest::newRow("am/pm") << "h:nn am/pm" << evening << dots << "7:30 pm";
    QTest::newRow("AM/PM morning") << "hh AM/PM" << morning << dots << "07 AM";
    QTest::newRow("a/p") << "h a/p" << evening << dots << "7 p";
    QTest::newRow("ampm from settings") << "h ampm" << evening << dots << "7 PM-text";
    QTest::newRow("midnight on 12-hour clock") << "h am/pm" << midnight << dots << "12 am";
    QTest::newRow("24-hour without marker") << "h" << evening << dots << "19";
    QTest::newRow("c") << "c" << morning << dots << "05.03.2026 7:08:09";
    QTest::newRow("c at midnight") << "c" << midnight << dots << "05.03.2026";
    QTest::newRow("empty format is c") << "" << morning << dots << "05.03.2026 7:08:09";
    QTest::newRow("short and long date") << "ddddd|dddddd" << morning << dots << "05.03.2026|5 March 2026";
    QTest::newRow("short and long time") << "t|tt" << morning << dots << "7:08|7:08:09";

    DateTimeFormatSettings russian = dots;
    russian.longMonthNames = QStringList{"январь", "февраль", "март", "апрель", "май", "июнь", "июль",
                                         "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};
    QTest::newRow("names from settings") << "d mmmm yyyy" << morning << russian << "5 март 2026";
}

void tst_DateTime::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(QDateTime, dateTime);
    QFETCH(DateTimeFormatSettings, settings);
    QFETCH(QString, expected);
    QCOMPARE(rtl::formatDateTime(format, dateTime, settings), expected);
}

void tst_DateTime::settingsFromLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("russian date and time") << russian << "c" << "05.03.2026 19:08:09";
    QTest::newRow("russian separators") << russian << "dd/mm hh:nn" << "05.03 19:08";
    QTest::newRow("russian month name") << russian << "mmmm" << "март";
    // Qt's US short date has a two-digit year; the operators' systems write four.
    QTest::newRow("american date and time") << american << "c" << "3/5/2026 7:08:09 PM";
    QTest::newRow("american short date") << american << "ddddd" << "3/5/2026";
    QTest::newRow("american separators") << american << "dd/mm" << "05/03";
    QTest::newRow("american short time") << american << "t" << "7:08 PM";
}

void tst_DateTime::settingsFromLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const DateTimeFormatSettings s = DateTimeFormatSettings::fromLocale(locale);
    QCOMPARE(rtl::formatDateTime(format, at(2026, 3, 5, 19, 8, 9), s), expected);
}

void tst_DateTime::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("russian, milliseconds dropped") << russian << at(2026, 12, 18, 4, 19, 13, 911) << "18.12.2026 04:19:13";
    QTest::newRow("american, milliseconds dropped") << american << at(2026, 12, 18, 4, 19, 13, 911) << "12/18/2026 4:19:13 AM";
    QTest::newRow("midnight is a date") << russian << at(2026, 12, 18) << "18.12.2026";
    QTest::newRow("milliseconds after midnight") << american << at(2026, 12, 18, 0, 0, 0, 5) << "12/18/2026";
    QTest::newRow("invalid") << russian << QDateTime() << "";
}

// What every window shows of a date and time: the locale's, to the second.
void tst_DateTime::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    const QLocale saved;
    QLocale::setDefault(locale);
    const QString written = rtl::dateTimeText(dateTime);
    QLocale::setDefault(saved);
    QCOMPARE(written, expected);
}

void tst_DateTime::invalidDateTime()
{
    QCOMPARE(rtl::formatDateTime(u"dd.mm.yyyy", QDateTime(), settings()), QString());
}

void tst_DateTime::strToDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DateTimeFormatSettings>("settings");
    QTest::addColumn<QDateTime>("expected"); // invalid: the text is refused
    const DateTimeFormatSettings dmy = settings();
    DateTimeFormatSettings mdy = settings(u'/');
    mdy.shortDateFormat = QStringLiteral("M/d/yyyy");
    DateTimeFormatSettings ymd = settings(u'-');
    ymd.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    const int year = QDate::currentDate().year();
    const QDateTime none;

    QTest::newRow("date") << "05.03.2026" << dmy << at(2026, 3, 5);
    QTest::newRow("short numbers and time") << "5.3.2026 7:08" << dmy << at(2026, 3, 5, 7, 8);
    QTest::newRow("seconds and milliseconds") << "05.03.2026 19:08:09.045" << dmy << at(2026, 3, 5, 19, 8, 9, 45);
    QTest::newRow("blanks around numbers") << " 5 . 3 . 2026  7 : 08 " << dmy << at(2026, 3, 5, 7, 8);
    QTest::newRow("day and month only") << "5.3" << dmy << at(year, 3, 5);
    QTest::newRow("trailing separator") << "05.03.2026." << dmy << at(2026, 3, 5);
    QTest::newRow("separator without year") << "05.03." << dmy << none;
    QTest::newRow("two-digit year ahead")
        << QStringLiteral("1.1.%1").arg((year + 10) % 100, 2, 10, QChar(u'0')) << dmy << at(year + 10, 1, 1);
    QTest::newRow("two-digit year 49 back")
        << QStringLiteral("1.1.%1").arg((year - 49) % 100, 2, 10, QChar(u'0')) << dmy << at(year - 49, 1, 1);
    QTest::newRow("two-digit year 51 back is ahead")
        << QStringLiteral("1.1.%1").arg((year - 51) % 100, 2, 10, QChar(u'0')) << dmy << at(year + 49, 1, 1);
    QTest::newRow("month first") << "3/5/2026 1:02:03" << mdy << at(2026, 3, 5, 1, 2, 3);
    QTest::newRow("year first") << "2026-03-05" << ymd << at(2026, 3, 5);
    QTest::newRow("pm after") << "05.03.2026 7:08 PM" << dmy << at(2026, 3, 5, 19, 8);
    QTest::newRow("pm before") << "05.03.2026 pm 7:08" << dmy << at(2026, 3, 5, 19, 8);
    QTest::newRow("12 am is midnight") << "05.03.2026 12:30 AM" << dmy << at(2026, 3, 5, 0, 30);
    QTest::newRow("marker text of the settings") << "05.03.2026 7 PM-text" << dmy << at(2026, 3, 5, 19);
    QTest::newRow("time alone is on day zero") << "7:08" << dmy << at(1899, 12, 30, 7, 8);
    QTest::newRow("bare hour is a time") << "12" << dmy << at(1899, 12, 30, 12);
    QTest::newRow("no such day") << "31.02.2026" << dmy << none;
    QTest::newRow("no such hour") << "05.03.2026 25:00" << dmy << none;
    QTest::newRow("13 pm") << "05.03.2026 13:00 PM" << dmy << none;
    QTest::newRow("text after") << "05.03.2026x" << dmy << none;
    QTest::newRow("text after the time") << "05.03.2026 7:08 tomorrow" << dmy << none;
    QTest::newRow("other separator") << "05-03-2026" << dmy << none;
    QTest::newRow("empty") << "" << dmy << none;
}

void tst_DateTime::strToDateTime()
{
    QFETCH(QString, text);
    QFETCH(DateTimeFormatSettings, settings);
    QFETCH(QDateTime, expected);
    bool ok = !expected.isValid();
    QDateTime result = rtl::strToDateTime(text, &ok, settings);
    QCOMPARE(ok, expected.isValid());
    QCOMPARE(result, expected);
}

void tst_DateTime::strToDateAndTime()
{
    bool ok = false;
    QCOMPARE(rtl::strToDate(u"05.03.2026", &ok, settings()), QDate(2026, 3, 5));
    QVERIFY(ok);
    QCOMPARE(rtl::strToDate(u"05.03.2026 7:08", &ok, settings()), QDate());
    QVERIFY(!ok);
    QCOMPARE(rtl::strToTime(u"7:08:09", &ok, settings()), QTime(7, 8, 9));
    QVERIFY(ok);
    QCOMPARE(rtl::strToTime(u"05.03.2026", &ok, settings()), QTime());
    QVERIFY(!ok);
}

// Without settings, the default QLocale's are used.
void tst_DateTime::defaultLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    bool ok = false;
    const QDateTime read = rtl::strToDateTime(u"05.03.2026 19:08", &ok);
    const QString written = rtl::formatDateTime(u"c", at(2026, 3, 5, 19, 8, 9));
    QLocale::setDefault(saved);
    QVERIFY(ok);
    QCOMPARE(read, at(2026, 3, 5, 19, 8));
    QCOMPARE(written, QStringLiteral("05.03.2026 19:08:09"));
}

// The converted format is checked by what Qt writes with it.
void tst_DateTime::qtFormat_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("written");
    QTest::newRow("russian date") << "dd.MM.yyyy" << "dd.MM.yyyy" << "05.03.2026";
    QTest::newRow("24-hour time") << "H:mm:ss" << "H:mm:ss" << "19:08:09";
    QTest::newRow("12-hour time") << "h:mm:ss tt" << "h:mm:ss AP" << "7:08:09 PM";
    QTest::newRow("one-letter marker") << "hh:mm t" << "hh:mm AP" << "07:08 PM";
    QTest::newRow("one-letter year") << "d/M/y" << "d/M/yy" << "5/3/26";
    QTest::newRow("quoted text") << "yyyy'г.'" << "yyyy'г.'" << "2026г.";
    QTest::newRow("unterminated quote") << "dd 'at" << "dd 'at'" << "05 at";
    QTest::newRow("era dropped") << "gg yyyy" << " yyyy" << " 2026";
    QTest::newRow("stray letter kept literal") << "dd z" << "dd 'z'" << "05 z";
    QTest::newRow("names") << "dddd, MMMM d" << "dddd, MMMM d" << "Thursday, March 5";
}

void tst_DateTime::qtFormat()
{
    QFETCH(QString, windows);
    QFETCH(QString, qt);
    QFETCH(QString, written);
    QString converted = rtl::qtDateFormatFromWindows(windows);
    QCOMPARE(converted, qt);
    QCOMPARE(QLocale::c().toString(at(2026, 3, 5, 19, 8, 9), converted), written);
}

QTEST_GUILESS_MAIN(tst_DateTime)
#include "tst_datetime.moc"
