#include "CPackerJob.h"

#include "CFilePacker.h"
#include "textcodec.h"

#include <cstdio>

namespace {

// The terminal's code set as the locale settings name it ("ru_RU.CP866", "C.UTF-8"):
// the first of LC_ALL, LC_CTYPE and LANG that is set decides, as for every program.
bool consoleIsCp866()
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty())
            continue;
        const qsizetype dot = value.indexOf('.');
        QByteArray codeset = dot < 0 ? QByteArray() : value.mid(dot + 1);
        const qsizetype modifier = codeset.indexOf('@');
        if (modifier >= 0)
            codeset.truncate(modifier);
        codeset = codeset.toLower().replace('-', QByteArray()).replace('_', QByteArray());
        return codeset == "cp866" || codeset == "ibm866" || codeset == "866";
    }
    return false;
}

} // namespace

QByteArray consoleBytes(const QString &text)
{
    static const bool cp866 = consoleIsCp866();
    return cp866 ? rtl::toCp866(text) : text.toUtf8();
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
    case CFileCommand::Load: return QStringLiteral("Упаковка файла");
    case CFileCommand::Rename: return QStringLiteral("Команда переименования");
    case CFileCommand::Delete: return QStringLiteral("Команда удаления");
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
    print(QStringLiteral("\r\nУпаковка данных\r\nРазмер пакета :[%1]\r\nФайл потока   :[%2]\r\n\r\n")
              .arg(job.packetSize)
              .arg(job.outputFile));
    print(QStringLiteral("Обработка ..."));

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

    print(QStringLiteral("\r\nСохранение ... "));
    outText = packer.takeStream();
    if (job.writeFile)
        print(outText->writeTo(job.outputFile) ? QStringLiteral("OK\r\n") : QStringLiteral("Error\r\n"));
    return result;
}
