#pragma once

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

// The daily log of the load server: one file a day, "Log/dd.mm.yyyy.log" in the program
// folder, in Windows-1251 with CR LF line ends. The process keeps the day's file open and
// appends each line with one write; lines of all task objects of the process are
// serialised, so they never interleave.
class DailyLog
{
public:
    explicit DailyLog(const QString &exeFolder, int language);

    QString exeFolder() const { return m_exeFolder; }
    int language() const { return m_language; }
    QString folder() const;
    QString fileNameFor(const QDate &day) const;
    // The text of a log key in this log's language.
    QString text(const QString &key) const;

    // "[time] message"; creates the folder "Log" when missing. A failure writes an error
    // line and throws LoadServerError with the text of rsWordError.
    void addDebug(const QString &message) const;
    // "[date time] text [ERROR[message]]"; never creates the folder. Throws
    // LoadServerError when the line cannot be written.
    void addError(const QString &text, const QString &message) const;

    static QString dateTimeToLogText(const QDateTime &dateTime);
    static QString timeToLogText(const QTime &time);
    static QString dateToLogText(const QDate &date);
    // Characters 1-2 day, 4-5 month, 7-10 year; throws LoadServerError for a text that
    // is not a valid date.
    static QDate logTextToDate(const QString &text);

private:
    void appendLine(const QDateTime &now, const QString &line) const;

    QString m_exeFolder;
    int m_language;
};
