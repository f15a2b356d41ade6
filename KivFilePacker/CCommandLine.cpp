#include "CCommandLine.h"

#include "CConsoleLocale.h"

#include <limits>

qint32 atoiLike(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i] - '0'), qint64(std::numeric_limits<qint32>::max()) + 1);
    value = negative ? -value : value;
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

QByteArrayList CCommandLine::splitWords(QByteArrayView line)
{
    QByteArrayList words;
    qsizetype i = 0;
    while (i < line.size() && words.size() < MaxWords) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? line.size() : close;
            words.append(line.sliced(i + 1, end - i - 1).toByteArray());
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        words.append(line.sliced(i, end - i).toByteArray());
        i = end;
    }
    return words;
}

bool CCommandLine::asksForHelp(const QByteArrayList &words)
{
    return words.isEmpty() || words.contains("/?");
}

CCommandLine::CCommandLine(const QByteArrayList &words)
{
    for (qsizetype at = 0; at < words.size() && m_code == Accepted;)
        at = parseOption(words, at);
}

QString CCommandLine::codeText(qint32 code)
{
    switch (code) {
    case Accepted: return consoleText(u"Операция выполнена успешно", u"The operation succeeded");
    case UnknownOption: return consoleText(u"Найден неизвестный параметр", u"Unknown parameter");
    case MissingWord: return consoleText(u"Формат параметра задан с ошибкой", u"The parameter is incomplete");
    case BadStorage: return consoleText(u"Не верно задан тип носителя информации", u"Unknown storage type");
    }
    return QString();
}

QString CCommandLine::errorLine() const
{
    const QString word = QString::fromUtf8(m_errorWord);
    if (m_code == BadStorage)
        return codeText(m_code) + QStringLiteral(" /STORAGE ") + word + QStringLiteral("\r\n");
    return codeText(m_code) + QStringLiteral(" [") + word + QStringLiteral("]\r\n");
}

bool CCommandLine::hasWords(const QByteArrayList &words, qsizetype at, int count)
{
    if (at + count < words.size())
        return true;
    m_code = MissingWord;
    m_errorWord = words[at];
    return false;
}

void CCommandLine::addCommand(qint32 kind, qint32 arrayId, const QByteArray &name, const QByteArray &newName)
{
    CFileCommand command;
    command.kind = kind;
    command.arrayId = arrayId;
    command.storage = m_storage;
    command.name = QString::fromUtf8(name);
    command.newName = QString::fromUtf8(newName);
    m_commands.append(command);
}

// Takes the option at `at` with the words it needs; returns where the next option stands.
qsizetype CCommandLine::parseOption(const QByteArrayList &words, qsizetype at)
{
    const QByteArray option = asciiLower(words[at]);
    if (option == "/enum") {
        m_enumMode = true;
        return at + 1;
    }
    static const QList<QPair<QByteArray, int>> optionWords = {
        {"/loadup", 1}, {"/ldid", 2}, {"/rename", 2}, {"/delete", 1},
        {"/out", 1},    {"/size", 1}, {"/storage", 1},
    };
    int count = -1;
    for (const auto &[name, needed] : optionWords) {
        if (name == option)
            count = needed;
    }
    if (count < 0) {
        m_code = UnknownOption;
        m_errorWord = words[at];
        return at + 1;
    }
    if (!hasWords(words, at, count))
        return at + 1;

    const QByteArray &first = words[at + 1];
    if (option == "/loadup") {
        addCommand(CFileCommand::Load, -1, first);
    } else if (option == "/ldid") {
        addCommand(CFileCommand::Load, atoiLike(first), words[at + 2]);
    } else if (option == "/rename") {
        addCommand(CFileCommand::Rename, -1, first, words[at + 2]);
    } else if (option == "/delete") {
        addCommand(CFileCommand::Delete, -1, first);
    } else if (option == "/out") {
        m_outputFile = QString::fromUtf8(first);
    } else if (option == "/size") {
        m_packetSize = atoiLike(first);
    } else if (option == "/storage") {
        m_storage = storageFromWord(asciiLower(first));
        if (m_storage == 0) {
            m_code = BadStorage;
            m_errorWord = asciiLower(first);
        }
    }
    return at + 1 + count;
}
