#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The about box's texts. They are module-wide and keep their values between calls: a
// language without a language file or built-in texts shows the previous call's texts.
namespace AboutTexts {

// The keys of the texts, as the language files name them.
const QStringList &Keys();
// The Russian source text of a key.
QString RussianDefault(const QString &key);
// The current text of a key; empty until texts were loaded.
QString Text(const QString &key);

// Loads the texts of a language: from every ZavPultronAbout_*.ini in folder whose
// [TITLE] rstrLANGID (default 25) is the language, the later files overriding the
// earlier ones, each key defaulting to its Russian text; without such a file from the
// built-in texts of 9, 10, 12 and 25; any other language keeps the texts as they are.
void Load(int langId, const QString &folder);

// Forgets every text (tests start a fresh process state with it).
void Clear();

} // namespace AboutTexts
