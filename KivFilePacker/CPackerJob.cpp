#include "CPackerJob.h"

#include "CConsoleLocale.h"
#include "CFilePacker.h"
#include "textcodec.h"

#include <cstdio>

QByteArray consoleBytes(const QString &text)
{
    return consoleIsCp866() ? rtl::toCp866(text) : text.toUtf8();
}

void printToConsole(const QString &text)
{
    const QByteArray bytes = consoleBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

namespace {

QString commandLabel(qint32 kind)
{
    switch (kind) {
    case CFileCommand::Load: return consoleText(u"Упаковка файла", u"Packing a file");
    case CFileCommand::Rename: return consoleText(u"Команда переименования", u"Rename command");
    case CFileCommand::Delete: return consoleText(u"Команда удаления", u"Delete command");
    }
    return QString();
}

// The progress line of a command: id and label padded to a column, then the name.
QString progressLine(qint32 kind, const QString &name, qint32 arrayId)
{
    QString line = QStringLiteral("\r\n - [%1] [%2]").arg(arrayId, 2, 10, QLatin1Char('0')).arg(commandLabel(kind));
    return line.leftJustified(35, QLatin1Char(' ')) + u'[' + name + u']';
}

} // namespace

qint32 runPackerJob(const CPackerJob &job, std::unique_ptr<CStreamBuffer> &outText, const CPrinter &print)
{
    print(consoleText(u"\r\nУпаковка данных\r\nРазмер пакета :[%1]\r\nФайл потока   :[%2]\r\n\r\n",
                      u"\r\nPacking data\r\nPacket size :[%1]\r\nStream file :[%2]\r\n\r\n")
              .arg(job.packetSize)
              .arg(job.outputFile));
    print(consoleText(u"Обработка ...", u"Processing ..."));

    CFilePacker packer(job.enumMode, job.spillThreshold);
    packer.setProgressHook([&print](qint32 kind, const QString &name, qint32 arrayId) {
        if (kind == -1)
            print(QStringLiteral(" - OK"));
        else if (!commandLabel(kind).isEmpty())
            print(progressLine(kind, name, arrayId));
        return true;
    });
    const qint32 result = packer.pack(job.commands, job.packetSize);
    if (result != CFilePacker::Ok) {
        print(u'[' + CFilePacker::resultText(result) + QStringLiteral("]\r\n"));
        return result;
    }

    print(consoleText(u"\r\nСохранение ... ", u"\r\nSaving ... "));
    outText = packer.takeStream();
    if (job.writeFile)
        print(outText->writeTo(job.outputFile) ? QStringLiteral("OK\r\n") : QStringLiteral("Error\r\n"));
    return result;
}
