#include "CFileCommand.h"

#include <cstring>

qint32 storageFromExactName(const char *name)
{
    if (!name)
        return CFileCommand::Flash;
    if (std::strcmp(name, "sram") == 0)
        return CFileCommand::Sram;
    if (std::strcmp(name, "appcode") == 0)
        return CFileCommand::AppCode;
    return CFileCommand::Flash;
}

qint32 storageFromWord(QByteArrayView lowerCaseWord)
{
    if (lowerCaseWord == "sram")
        return CFileCommand::Sram;
    if (lowerCaseWord == "flash")
        return CFileCommand::Flash;
    if (lowerCaseWord == "appcode")
        return CFileCommand::AppCode;
    return 0;
}

QString displayFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    return cut < 0 ? name : name.mid(cut + 1);
}

QByteArray asciiLower(QByteArrayView word)
{
    QByteArray out(word.data(), word.size());
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}
