#pragma once

// The translation steps shared by the routine-based build (uComLanguages) and the
// framework's translation module: both translate one text the same way.

#include "uCharTests.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class TLanguagesDM;

// How a line break travels to and from the language package.
extern const QString LineBreakMarker; // "'||chr(13)||chr(10)||'"

// Translates S (a Russian source text) through DM and returns the text to show.
// S receives the stored form of the result (line breaks as the marker), so a second
// call finds it among the translated texts. Without DM the text passes unchanged.
// Database errors of DM reach the caller.
QString TranslateAplTextWith(TLanguagesDM *dm, QString &s);
// The same for an English source text; no line-break handling, no "?" prefix.
QString TranslateAplEnTextWith(TLanguagesDM *dm, QString &s);
// The word Key of section WRD_WORDS of the language file for LangId (Res/En.ini 9,
// Res/Es.ini 10, Res/Fr.ini 12, Res/Ru.ini 25); Default for any other id or a missing key.
QString TranslateAplINITextFor(int langId, const QString &key, const QString &defaultText);

// 25 for Russian, Ukrainian and Belarusian (25, 34, 35), else 9.
int GetLangGroup(quint16 langId);
// GetLangGroup of the primary language of the system locale.
int GetSysLangGroup();
// EngText when the operator's language group (the session's; the system's before a
// session is bound) is not Russian and EngText is given.
QString CaseMessageTxt(const QString &rusText, const QString &engText);
QVariant CaseOfGroupLang(const QVariant &rusValue, const QVariant &engValue);
