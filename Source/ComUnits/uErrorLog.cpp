// writeLog of uComFunctions: the error log "Kiverror.log" beside the program.

#include "uComFunctions.h"

#include "systemfolders.h"
#include "datetime.h"
#include "textcodec.h"
#include "uComExceptions.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>

namespace {

constexpr int MaxLogLines = 1000;
const QString LogName = QStringLiteral("Kiverror.log");
const QString ArchiveName = QStringLiteral("KiverrorAll.log");
const QString AppendedLine = QStringLiteral("ФАЙЛ ДОПИСАН ");

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("uComFunctions.writeLog: cannot read \"%1\": %2")
                            .arg(path, file.errorString()));
    QString text = rtl::fromCp1251(file.readAll());
    if (text.isEmpty())
        return {};
    // A line ends at CR LF, LF or CR; the last line break ends the last line.
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(text.endsWith(QLatin1StringView("\r\n")) ? 2 : 1);
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("uComFunctions.writeLog: cannot write \"%1\": %2")
                            .arg(path, file.errorString()));
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += rtl::toCp1251(line) + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("uComFunctions.writeLog: cannot write \"%1\": %2")
                            .arg(path, file.errorString()));
}

} // namespace

void writeLog(const QString &text)
{
    // Modules of one process write from several threads (the load server): one
    // writer at a time, so lines never interleave and the overflow runs once.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);

    const QDir folder(win::programFolder());
    const QString logPath = folder.filePath(LogName);
    const QDateTime moment = QDateTime::currentDateTime();
    // The locale's short date and long time; the date alone at exactly midnight.
    const QString stamp = rtl::formatDateTime(u"c", moment);

    QStringList lines = readLines(logPath);
    if (lines.size() > MaxLogLines) {
        const QString archivePath = folder.filePath(ArchiveName);
        QStringList archive = readLines(archivePath);
        archive << lines << QString() << AppendedLine + stamp;
        writeLines(archivePath, archive);
        lines.clear();
    }
    const QString entry = stamp + QLatin1Char(':') + QString::number(moment.time().msec())
                          + QLatin1StringView(": ") + text;
    lines << entry.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    writeLines(logPath, lines);
}
