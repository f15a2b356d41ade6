/*
 * Formats log lines and appends each to the file of its date. addDebug and addError build the
 * text; appendLine escapes and encodes it, then writes it through one file object shared by the
 * whole process, under that object's mutex. addDebug creates the folder first and reports its
 * failures through addError before throwing, whereas addError lets a write failure reach its
 * caller. logTextToDate reads the day.month.year layout that the file names use.
 */
#include "dailylog.h"

#include "loadservererror.h"
#include "logtexts.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <mutex>

#include <sys/stat.h>

namespace {

// The file lines go to, kept open from line to line: a line is one write instead of an
// open, a write and a close while every other task object of the process waits its turn.
// Another day's file, or the open one removed, is opened anew. Used under its mutex.
class OpenLogFile
{
public:
    std::mutex mutex;

    // Appends bytes to fileName; false with the reason in *why when it cannot.
    bool append(const QString &fileName, const QByteArray &bytes, QString *why)
    {
        // The name differs from the first line after midnight on. A deleted file would still
        // accept writes through the open handle, and those lines would be lost.
        if (m_file.isOpen() && (m_file.fileName() != fileName || removed()))
            m_file.close();
        if (!m_file.isOpen()) {
            m_file.setFileName(fileName);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
                *why = QStringLiteral("DailyLog: cannot open %1: %2").arg(fileName, m_file.errorString());
                return false;
            }
        }
        if (m_file.write(bytes) != bytes.size()) {
            *why = QStringLiteral("DailyLog: cannot write %1: %2").arg(fileName, m_file.errorString());
            // Closed so that the next line opens the file anew instead of using the failed handle.
            m_file.close();
            return false;
        }
        return true;
    }

private:
    bool removed() const
    {
        // A link count of 0 means the file was deleted while open. A renamed file keeps its link
        // and goes on receiving lines.
        struct stat st;
        return ::fstat(m_file.handle(), &st) != 0 || st.st_nlink == 0;
    }

    QFile m_file;
};

OpenLogFile &openLogFile()
{
    static OpenLogFile file;
    return file;
}

// Control characters of a message (an agent's values among them) are written as
// escapes, so that no message can end its line and forge the next.
QString oneLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // A line feed becomes \x0A and U+2028 becomes \x2028, as the width of 2 is only a minimum.
        // Tabs are escaped too.
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

DailyLog::DailyLog(const QString &exeFolder, int language) : m_exeFolder(exeFolder), m_language(language) {}

QString DailyLog::folder() const
{
    return QDir(m_exeFolder).filePath(KivDCOM::FolderLog);
}

QString DailyLog::fileNameFor(const QDate &day) const
{
    return QDir(folder()).filePath(dateToLogText(day) + QStringLiteral(".log"));
}

QString DailyLog::text(const QString &key) const
{
    return LogTexts::text(m_exeFolder, m_language, key);
}

void DailyLog::appendLine(const QDateTime &now, const QString &line) const
{
    const QString fileName = fileNameFor(now.date());
    // The line end is added after the escaping, which would otherwise turn it into text.
    const QByteArray bytes = rtl::toCp1251(oneLine(line)) + "\r\n";
    OpenLogFile &file = openLogFile();
    QString why;
    std::lock_guard lock(file.mutex);
    if (!file.append(fileName, bytes, &why))
        throw LoadServerError(why);
}

void DailyLog::addDebug(const QString &message) const
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!QDir().mkpath(folder())) {
        addError(text(QStringLiteral("rsDCOMServerErrorLogPath")),
                 QStringLiteral("DirName = ") + QDir(m_exeFolder).filePath(KivDCOM::FolderLog));
        throw LoadServerError(text(QStringLiteral("rsWordError")));
    }
    try {
        appendLine(now, QLatin1Char('[') + timeToLogText(now.time()) + QStringLiteral("] ") + message);
    } catch (const LoadServerError &e) {
        // The exception released appendLine's lock on its way out, so addError can take the same
        // non-recursive mutex.
        addError(text(QStringLiteral("rsDCOMServerErrorLoged")), e.message());
        throw LoadServerError(text(QStringLiteral("rsWordError")));
    }
}

void DailyLog::addError(const QString &errorText, const QString &message) const
{
    const QDateTime now = QDateTime::currentDateTime();
    // arg applies to the last literal alone, so a %1 inside errorText stays as it is.
    appendLine(now, QLatin1Char('[') + dateTimeToLogText(now) + QStringLiteral("] ") + errorText
                        + QStringLiteral(" [ERROR[%1]]").arg(message));
}

QString DailyLog::dateTimeToLogText(const QDateTime &dateTime)
{
    return dateToLogText(dateTime.date()) + QLatin1Char(' ') + timeToLogText(dateTime.time());
}

QString DailyLog::timeToLogText(const QTime &time)
{
    // The first arg call fills %1 to %3 and the second fills %4, so 9:05:07 and 42 ms give
    // 09:05:07.042.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(twoDigits(time.hour()), twoDigits(time.minute()), twoDigits(time.second()))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

QString DailyLog::dateToLogText(const QDate &date)
{
    return QStringLiteral("%1.%2.%3")
        .arg(twoDigits(date.day()), twoDigits(date.month()))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate DailyLog::logTextToDate(const QString &text)
{
    // The separators are not checked, so 05-03-2024 reads like 05.03.2024, and text after the
    // tenth character is ignored. A part that is no number leaves its flag false.
    bool okDay = false, okMonth = false, okYear = false;
    const int day = text.mid(0, 2).toInt(&okDay);
    const int month = text.mid(3, 2).toInt(&okMonth);
    const int year = text.mid(6, 4).toInt(&okYear);
    const QDate date(year, month, day);
    // isValid also rejects days the calendar lacks, such as 31.02.2024.
    if (!okDay || !okMonth || !okYear || !date.isValid())
        throw LoadServerError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}
