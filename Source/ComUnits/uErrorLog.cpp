// writeLog of uComFunctions: the error log "Kiverror.log" beside the program, or in the
// user's data folder when the program folder cannot take it.

#include "uComFunctions.h"
#include "uErrorLog.h"

#include "systemfolders.h"
#include "datetime.h"
#include "textcodec.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int MaxLogLines = 1000;
const QString LogName = QStringLiteral("Kiverror.log");
const QString ArchiveName = QStringLiteral("KiverrorAll.log");
const QString AppendedLine = QStringLiteral("ФАЙЛ ДОПИСАН ");

// The error line of a failed file operation; writing reports failure in *why rather than
// throwing: the log is written from error handlers, which must never end the program themselves.
bool failed(QString *why, const QString &path, const QString &what, const QString &reason)
{
    *why = QStringLiteral("cannot %1 \"%2\": %3").arg(what, path, reason);
    return false;
}

QStringList splitLines(QString text)
{
    if (text.isEmpty())
        return {};
    // A line ends at CR LF, LF or CR; the last line break ends the last line.
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(text.endsWith(QLatin1StringView("\r\n")) ? 2 : 1);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

QByteArray windowsText(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += rtl::toCp1251(line) + "\r\n";
    return bytes;
}

// Adds lines at the end of an open file, after a line break when its last line has none.
bool appendLines(QFile &file, const QStringList &lines, QString *why)
{
    QByteArray bytes = windowsText(lines);
    const qint64 size = file.size();
    if (size > 0) {
        char last = 0;
        if (!file.seek(size - 1) || !file.getChar(&last))
            return failed(why, file.fileName(), QStringLiteral("read"), file.errorString());
        if (last != '\n' && last != '\r')
            bytes.prepend("\r\n");
    }
    if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush())
        return failed(why, file.fileName(), QStringLiteral("write"), file.errorString());
    return true;
}

// Every program of a folder (the host with its modules, the load server, the tools) writes
// the same log: a writer holds the lock of the log file itself from reading it to its last
// byte, so no entry is lost and the overflow runs once. The file is only ever appended to
// and emptied, never replaced, so all writers lock the same file; the kernel drops the lock
// of a writer that dies.
class LogFileLock
{
public:
    explicit LogFileLock(QFile &file) : m_fd(file.handle())
    {
        int rc;
        do
            rc = ::flock(m_fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        m_error = rc == 0 ? 0 : errno;
    }
    ~LogFileLock()
    {
        if (m_error == 0)
            ::flock(m_fd, LOCK_UN);
    }
    LogFileLock(const LogFileLock &) = delete;
    LogFileLock &operator=(const LogFileLock &) = delete;
    bool isLocked() const { return m_error == 0; }
    QString errorText() const { return QString::fromLocal8Bit(std::strerror(m_error)); }

private:
    int m_fd;
    int m_error = 0;
};

// Appends the entry to the log in the folder, moving an overlong log to the archive first.
bool appendEntry(const QDir &folder, const QString &stamp, const QStringList &entry, QString *why)
{
    QFile log(folder.filePath(LogName));
    if (!log.open(QIODevice::ReadWrite))
        return failed(why, log.fileName(), QStringLiteral("write"), log.errorString());
    const LogFileLock lock(log);
    if (!lock.isLocked())
        return failed(why, log.fileName(), QStringLiteral("lock"), lock.errorText());
    const QStringList lines = splitLines(rtl::fromCp1251(log.readAll()));
    if (lines.size() > MaxLogLines) {
        QFile archive(folder.filePath(ArchiveName));
        if (!archive.open(QIODevice::ReadWrite))
            return failed(why, archive.fileName(), QStringLiteral("write"), archive.errorString());
        if (!appendLines(archive, lines + QStringList{QString(), AppendedLine + stamp}, why))
            return false;
        if (!log.resize(0))
            return failed(why, log.fileName(), QStringLiteral("empty"), log.errorString());
    }
    return appendLines(log, entry, why);
}

void writeEntry(const QString &text)
{
    const QDateTime moment = QDateTime::currentDateTime();
    // The locale's short date and long time; the date alone at exactly midnight.
    const QString stamp = rtl::formatDateTime(u"c", moment);
    const QString entry = stamp + QLatin1Char(':') + QString::number(moment.time().msec())
                          + QLatin1StringView(": ") + text;
    const QStringList entryLines = entry.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));

    QString why;
    if (appendEntry(QDir(win::programFolder()), stamp, entryLines, &why))
        return;
    // A read-only program folder or a full disk: the user's own data folder takes the log.
    const QString fallback = errorLogFallbackFolder();
    QString fallbackWhy;
    if (QDir().mkpath(fallback) && appendEntry(QDir(fallback), stamp, entryLines, &fallbackWhy))
        return;
    qWarning("uComFunctions.writeLog: %s; %s; the entry was: %s", qPrintable(why),
             qPrintable(fallbackWhy.isEmpty() ? QStringLiteral("cannot create \"%1\"").arg(fallback) : fallbackWhy),
             qPrintable(entry));
}

} // namespace

QString errorLogFallbackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kiv");
}

void writeLog(const QString &text)
{
    // Modules of one process write from several threads (the load server): they queue
    // here before taking their turn with the other processes on the file's lock.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    try {
        writeEntry(text);
    } catch (const std::exception &e) {
        // Out of memory or the like: the caller is handling an error already.
        qWarning("uComFunctions.writeLog: %s; the entry was: %s", e.what(), qPrintable(text));
    }
}
