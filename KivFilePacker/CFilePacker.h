#pragma once

#include "CFileCommand.h"
#include "CStreamBuffer.h"

#include <functional>
#include <memory>

class CXMLStreamWriter;
struct CStreamTexts;

// One run of the packer: turns a command list into the XML command stream.
// Each command becomes one array of the section "Команды FTP модуля"; a load is cut
// into packets of the packet size, between a create and a close packet.
class CFilePacker
{
public:
    enum Result : qint32 {
        Ok = 0,
        OpenFailed = 1,
        OutputFileFailed = 2,   // kept for its number; a failed output file prints "Error"
        NoMemory = 3,
        ReadFailed = 4,
        UnknownCommand = 5,
        Cancelled = 6,
    };

    // Largest file a load can describe: its size travels as a 32-bit unsigned value.
    static constexpr qint64 MaxFileSize = 0xFFFFFFFFLL;

    // Told (kind, name as passed, array id) before each command and (-1, name, id)
    // after it was packed; returning false stops the run.
    using ProgressHook = std::function<bool(qint32 kind, const QString &name, qint32 arrayId)>;

    explicit CFilePacker(bool enumMode, qsizetype spillThreshold = CStreamBuffer::DefaultSpillThreshold);
    ~CFilePacker();

    static QString resultText(qint32 result);

    void setProgressHook(ProgressHook hook) { m_hook = std::move(hook); }
    Result pack(const CFileCommandList &commands, qint32 packetSize);
    // The finished stream of a successful pack().
    std::unique_ptr<CStreamBuffer> takeStream() { return std::move(m_stream); }

private:
    Result packCommand(const CFileCommand &command, qint32 arrayId, qint32 packetSize);
    Result packLoad(const CFileCommand &command, qint32 arrayId, qint32 packetSize);
    Result packRename(const CFileCommand &command, qint32 arrayId);
    Result packDelete(const CFileCommand &command, qint32 arrayId);
    Result writePackets(int fd, qint64 fileSize, qint32 arrayId, qint32 storage, qint32 packetSize);
    static qint64 readChunk(int fd, unsigned char *to, qint64 size);

    void writeTypedefs();
    void writeEnum(int which);
    void startArray(const QByteArray &title, qint32 arrayId, const QByteArray &description, qint64 dataLength);
    void startRow(qint32 arrayId, qint32 index, qint32 packetCode, qint32 storage, qint64 size,
                  QByteArrayView fileName);
    void endRow();
    void writeParameterHead(int parameter);
    qint64 packetCode(qint32 code) const;
    qint64 storageCode(qint32 storage) const;

    bool m_enumMode;
    std::unique_ptr<CStreamBuffer> m_stream;
    std::unique_ptr<CXMLStreamWriter> m_writer;
    const CStreamTexts &m_texts;
    ProgressHook m_hook;
};
