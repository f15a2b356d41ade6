#pragma once

#include "CFileCommand.h"
#include "CStreamBuffer.h"

#include <functional>
#include <memory>

// What one run packs and where its stream goes.
struct CPackerJob
{
    CFileCommandList commands;
    qint32 packetSize = 200;
    QString outputFile = QStringLiteral("stream.xml");
    bool enumMode = false;
    bool writeFile = true;
    qsizetype spillThreshold = CStreamBuffer::DefaultSpillThreshold;
};

// Where the packer's progress and result lines go.
using CPrinter = std::function<void(const QString &text)>;

// Text in the terminal's encoding: code page 866 where the locale names it (a console
// set up for it), UTF-8 otherwise.
QByteArray consoleBytes(const QString &text);
// Writes to the standard output in the terminal's encoding and flushes, so progress
// shows at once.
void printToConsole(const QString &text);

// Runs a job: prints the header and a line per command, packs the stream and, when
// asked, writes it to the output file. Returns the packer's result code; on success
// the stream replaces outText, on failure outText and the output file stay as they were.
qint32 runPackerJob(const CPackerJob &job, std::unique_ptr<CStreamBuffer> &outText,
                    const CPrinter &print = printToConsole);
