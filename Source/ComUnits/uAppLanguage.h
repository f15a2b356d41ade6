#pragma once

// The operator's language beyond the system's own translated texts: Qt's dialogs and
// buttons, dates written in words, and the texts that the platform and component code
// writes through tr(). The language data module applies it when it
// learns or changes the operator's language.

#include <QtCore/QString>

class QLocale;
class TLanguagesDM;

// A value read from the database (a name, a description) in the user's language: its
// translation when the language package has one, else the value itself. Data never
// carries the "?" of an untranslated form text, and a failing lookup leaves the value.
QString TranslateDataValueWith(TLanguagesDM *dm, const QString &value);
// The same through the module's language data module (GetComLanguages).
QString TranslateDataValue(const QString &value);

// The locale of a Windows language number: the system's own when it speaks that
// language (so its country's formats stay), else the language's main locale.
QLocale LocaleOfLanguage(int langId);
// The locale of the operator's language (the module's language data module), for
// month and day names; the system's locale without one.
QLocale OperatorLocale();
// Installs the language of DM's application language and routes tr() texts through DM.
void ApplyOperatorLanguage(TLanguagesDM *dm);
// DM goes away: tr() texts no longer reach it.
void ReleaseOperatorLanguage(TLanguagesDM *dm);
