#pragma once

// The texts of the filter, find, sort and report dialogs: from a language file
// "GridDialogs_*.ini" beside the executable (section TITLE, key rstrLANGID; section
// WORDS, one key per text) when the caller asks for one, else the built-in Russian
// texts in the user's language.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace gd {

// A dialog's keys with their built-in Russian texts.
using TextDefaults = QList<QPair<QString, QString>>;

// The language files of the program folder in the order the listing gives them.
QStringList LanguageFiles();

// The language a file declares: rstrLANGID of section TITLE, 25 when missing.
int LanguageOfFile(const QString &fileName);

class DialogTexts
{
public:
    enum class FileChoice { LastDeclaring, FirstDeclaring };

    // UseIni: every listed file that declares LangId gives its WORDS (the last one
    // decides; the report dialog stops at the first), keys it lacks keep the built-in
    // text. Without UseIni: the built-in texts translated. Throws when a translation is
    // needed and the translation module is missing.
    static DialogTexts choose(const TextDefaults &defaults, bool useIni, int langId,
                              FileChoice choice = FileChoice::LastDeclaring);

    QString operator[](const QString &key) const;
    // True when a language file gave the texts.
    bool fromFile() const { return m_fromFile; }

private:
    QHash<QString, QString> m_texts;
    bool m_fromFile = false;
};

} // namespace gd
