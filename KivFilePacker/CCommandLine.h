#pragma once

#include "CFileCommand.h"

#include <QtCore/QByteArrayList>

// The packer's command-line form: splits a line into words and parses its options
// into a command list and settings of its own.
class CCommandLine
{
public:
    enum Code : qint32 { Accepted = 0, UnknownOption = 1, MissingWord = 2, BadStorage = 5 };

    static constexpr qsizetype MaxLineLength = 4095;
    static constexpr int MaxWords = 127;

    // Blanks and tabs separate words; a word opening with a double quote runs to the
    // next one (or the end of the line), without its quotes. Words past MaxWords are dropped.
    static QByteArrayList splitWords(QByteArrayView line);
    static bool asksForHelp(const QByteArrayList &words);

    // Parses the words; on an error code() and errorLine() tell what was wrong.
    explicit CCommandLine(const QByteArrayList &words);

    qint32 code() const { return m_code; }
    static QString codeText(qint32 code);
    // The line that reports the error, as the packer prints it.
    QString errorLine() const;

    const CFileCommandList &commands() const { return m_commands; }
    qint32 packetSize() const { return m_packetSize; }
    const QString &outputFile() const { return m_outputFile; }
    bool enumMode() const { return m_enumMode; }

private:
    qsizetype parseOption(const QByteArrayList &words, qsizetype at);
    bool hasWords(const QByteArrayList &words, qsizetype at, int count);
    void addCommand(qint32 kind, qint32 arrayId, const QByteArray &name, const QByteArray &newName = {});

    qint32 m_code = Accepted;
    QByteArray m_errorWord;
    qint32 m_packetSize = 200;
    QString m_outputFile = QStringLiteral("stream.xml");
    bool m_enumMode = false;
    qint32 m_storage = CFileCommand::Flash;
    CFileCommandList m_commands;
};

// Reads a decimal integer as the C library's atoi does: leading blanks, an optional
// sign, digits; no digits gives 0. Values past 32 bits are clamped.
qint32 atoiLike(QByteArrayView text);
