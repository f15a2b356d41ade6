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

namespace {

constexpr int MaxLogLines = 1000;
const QString LogName = QStringLiteral("Kiverror.log");
const QString ArchiveName = QStringLiteral("KiverrorAll.log");
const QString AppendedLine = QStringLiteral("ФАЙЛ ДОПИСАН ");

// Reading and writing report failure in *why rather than throwing: the log is written
// from error handlers, which must never end the program themselves.
bool readLines(const QString &path, QStringList *lines, QString *why)
{
    lines->clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    QString text = rtl::fromCp1251(file.readAll());
    if (text.isEmpty())
        return true;
    // A line ends at CR LF, LF or CR; the last line break ends the last line.
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(text.endsWith(QLatin1StringView("\r\n")) ? 2 : 1);
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    *lines = text.split(lineBreak);
    return true;
}

bool writeLines(const QString &path, const QStringList &lines, QString *why)
{
    QFile file(path);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += rtl::toCp1251(line) + "\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        *why = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Appends the entry to the log in the folder, moving an overlong log to the archive first.
bool appendEntry(const QDir &folder, const QString &stamp, const QStringList &entry, QString *why)
{
    const QString logPath = folder.filePath(LogName);
    QStringList lines;
    if (!readLines(logPath, &lines, why))
        return false;
    if (lines.size() > MaxLogLines) {
        const QString archivePath = folder.filePath(ArchiveName);
        QStringList archive;
        if (!readLines(archivePath, &archive, why))
            return false;
        archive << lines << QString() << AppendedLine + stamp;
        if (!writeLines(archivePath, archive, why))
            return false;
        lines.clear();
    }
    return writeLines(logPath, lines + entry, why);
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
    // Modules of one process write from several threads (the load server): one
    // writer at a time, so lines never interleave and the overflow runs once.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    try {
        writeEntry(text);
    } catch (const std::exception &e) {
        // Out of memory or the like: the caller is handling an error already.
        qWarning("uComFunctions.writeLog: %s; the entry was: %s", e.what(), qPrintable(text));
    }
}
