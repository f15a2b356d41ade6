#include "dailylog.h"

#include "loadservererror.h"
#include "logtexts.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <mutex>

namespace {

std::mutex &lineMutex()
{
    static std::mutex m;
    return m;
}

// Control characters of a message (an agent's values among them) are written as
// escapes, so that no message can end its line and forge the next.
QString oneLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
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
    std::lock_guard lock(lineMutex());
    QFile file(fileNameFor(now.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw LoadServerError(QStringLiteral("DailyLog: cannot open %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = rtl::toCp1251(oneLine(line)) + "\r\n";
    if (file.write(bytes) != bytes.size())
        throw LoadServerError(QStringLiteral("DailyLog: cannot write %1: %2").arg(file.fileName(), file.errorString()));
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
        addError(text(QStringLiteral("rsDCOMServerErrorLoged")), e.message());
        throw LoadServerError(text(QStringLiteral("rsWordError")));
    }
}

void DailyLog::addError(const QString &errorText, const QString &message) const
{
    const QDateTime now = QDateTime::currentDateTime();
    appendLine(now, QLatin1Char('[') + dateTimeToLogText(now) + QStringLiteral("] ") + errorText
                        + QStringLiteral(" [ERROR[%1]]").arg(message));
}

QString DailyLog::dateTimeToLogText(const QDateTime &dateTime)
{
    return dateToLogText(dateTime.date()) + QLatin1Char(' ') + timeToLogText(dateTime.time());
}

QString DailyLog::timeToLogText(const QTime &time)
{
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
    bool okDay = false, okMonth = false, okYear = false;
    const int day = text.mid(0, 2).toInt(&okDay);
    const int month = text.mid(3, 2).toInt(&okMonth);
    const int year = text.mid(6, 4).toInt(&okYear);
    const QDate date(year, month, day);
    if (!okDay || !okMonth || !okYear || !date.isValid())
        throw LoadServerError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}
