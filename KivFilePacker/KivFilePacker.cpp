#include "KivFilePacker.h"

#include "CCommandLine.h"
#include "CConsoleLocale.h"
#include "CHelpText.h"
#include "CPackerJob.h"

#include <cstring>

namespace {

// The library's process-wide state, as its callers rely on it between calls.
struct PackerState
{
    CFileCommandList commands;
    qint32 packetSize = 0;
    QString outputFile;
    bool enumMode = false;
    bool writeFile = false;
    std::unique_ptr<CStreamBuffer> outText;
};

PackerState &state()
{
    static PackerState packer;
    return packer;
}

bool isEmptyText(const char *text)
{
    return !text || !*text;
}

void addCommand(qint32 kind, const char *storageName, qint32 arrayId, const char *name,
                const char *newName = nullptr)
{
    CFileCommand command;
    command.kind = kind;
    command.arrayId = arrayId;
    command.storage = storageFromExactName(storageName);
    command.name = QString::fromUtf8(name);
    command.newName = QString::fromUtf8(newName);
    state().commands.append(command);
}

// Nothing may cross the C border as an exception: an unexpected one is a failed call.
template<typename Result, typename Call>
Result guarded(Result failed, Call call) noexcept
{
    try {
        return call();
    } catch (const std::exception &error) {
        printToConsole(QStringLiteral("KivFilePacker: %1\r\n").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        printToConsole(QStringLiteral("KivFilePacker: unexpected error\r\n"));
    }
    return failed;
}

} // namespace

extern "C" {

bool ClearCommands(void)
{
    return guarded(false, [] {
        PackerState &packer = state();
        packer.commands.clear();
        packer.packetSize = 200;
        packer.outputFile = QStringLiteral("stream.xml");
        packer.enumMode = false;
        packer.writeFile = true;
        return true;
    });
}

bool SetCmdIdByEnum(void)
{
    state().enumMode = true;
    return true;
}

bool SetPacketsSize(int32_t p_PacketsSize)
{
    state().packetSize = p_PacketsSize;
    return true;
}

bool SetOutputXmlStreamFile(const char *p_pFileName)
{
    return guarded(false, [p_pFileName] {
        state().outputFile = p_pFileName ? QString::fromUtf8(p_pFileName) : QStringLiteral("stream.xml");
        return true;
    });
}

bool SetCommandLoadFile(const char *p_pStorageTypeName, const char *p_pFileName)
{
    return SetCommandLoadFileById(p_pStorageTypeName, -1, p_pFileName);
}

bool SetCommandLoadFileById(const char *p_pStorageTypeName, int32_t p_ArrayId, const char *p_pFileName)
{
    if (isEmptyText(p_pFileName))
        return false;
    return guarded(false, [&] {
        addCommand(CFileCommand::Load, p_pStorageTypeName, p_ArrayId, p_pFileName);
        return true;
    });
}

bool SetCommandRenameFile(const char *p_pStorageTypeName, const char *p_pSourceFileName,
                          const char *p_pDestinationFileName)
{
    if (isEmptyText(p_pSourceFileName) || isEmptyText(p_pDestinationFileName))
        return false;
    return guarded(false, [&] {
        addCommand(CFileCommand::Rename, p_pStorageTypeName, -1, p_pSourceFileName, p_pDestinationFileName);
        return true;
    });
}

bool SetCommandDeleteFile(const char *p_pStorageTypeName, const char *p_pFileName)
{
    if (isEmptyText(p_pFileName))
        return false;
    return guarded(false, [&] {
        addCommand(CFileCommand::Delete, p_pStorageTypeName, -1, p_pFileName);
        return true;
    });
}

bool ExecuteCommands(bool p_CreateOutputFile)
{
    return guarded(false, [p_CreateOutputFile] {
        PackerState &packer = state();
        packer.writeFile = p_CreateOutputFile;
        CPackerJob job;
        job.commands = packer.commands;
        job.packetSize = packer.packetSize;
        job.outputFile = packer.outputFile;
        job.enumMode = packer.enumMode;
        job.writeFile = packer.writeFile;
        return runPackerJob(job, packer.outText) == 0;
    });
}

int Execute(const char *p_ppCommandLine, bool p_CreateOutputFile)
{
    return guarded(1, [&] {
        PackerState &packer = state();
        packer.writeFile = p_CreateOutputFile;
        const QByteArrayView line(p_ppCommandLine ? p_ppCommandLine : "");
        if (line.size() > CCommandLine::MaxLineLength) {
            printToConsole(consoleText(u"Слишком длинная командная строка: больше %1 символов\r\n",
                                       u"The command line is too long: more than %1 characters\r\n")
                               .arg(CCommandLine::MaxLineLength));
            return 1;
        }
        const QByteArrayList words = CCommandLine::splitWords(line);
        if (CCommandLine::asksForHelp(words)) {
            printToConsole(packerHelpText());
            return 0;
        }
        const CCommandLine parsed(words);
        if (parsed.code() != CCommandLine::Accepted) {
            printToConsole(parsed.errorLine());
            return 1;
        }
        CPackerJob job;
        job.commands = parsed.commands();
        job.packetSize = parsed.packetSize();
        job.outputFile = parsed.outputFile();
        job.enumMode = parsed.enumMode();
        job.writeFile = packer.writeFile;
        runPackerJob(job, packer.outText);
        return 0;
    });
}

const char *GetOutXml(void)
{
    CStreamBuffer *text = state().outText.get();
    return text ? text->text() : "";
}

} // extern "C"
