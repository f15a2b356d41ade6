#include "uGridDialogsTexts.h"

#include "inifile.h"
#include "systemfolders.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QDir>

namespace gd {

namespace {
const QString TitleSection = QStringLiteral("TITLE");
const QString WordsSection = QStringLiteral("WORDS");
const QString LangIdKey = QStringLiteral("rstrLANGID");
constexpr int Russian = 25;
} // namespace

// By name, so that of two files for one language the same one wins on every machine.
QStringList LanguageFiles()
{
    const QDir folder(win::programFolder());
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("GridDialogs_*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                                                QDir::Name | QDir::IgnoreCase))
        files << folder.filePath(name);
    return files;
}

int LanguageOfFile(const QString &fileName)
{
    const rtl::IniFile ini(fileName);
    return ini.readInteger(TitleSection, LangIdKey, Russian);
}

DialogTexts DialogTexts::choose(const TextDefaults &defaults, bool useIni, int langId, FileChoice choice)
{
    DialogTexts texts;
    if (!useIni) {
        for (const auto &[key, text] : defaults)
            texts.m_texts.insert(key, Ru(text));
        return texts;
    }
    for (const auto &[key, text] : defaults)
        texts.m_texts.insert(key, text);
    for (const QString &fileName : LanguageFiles()) {
        if (!QFile::exists(fileName) || LanguageOfFile(fileName) != langId)
            continue;
        const rtl::IniFile ini(fileName);
        for (const auto &[key, text] : defaults)
            texts.m_texts.insert(key, ini.readString(WordsSection, key, text));
        texts.m_fromFile = true;
        if (choice == FileChoice::FirstDeclaring)
            break;
    }
    return texts;
}

QString DialogTexts::operator[](const QString &key) const
{
    return m_texts.value(key);
}

} // namespace gd
