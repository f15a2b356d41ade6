#pragma once

// The operator's language beyond the system's own translated texts: Qt's dialogs and
// buttons, the default locale of dates and numbers, and the texts that the platform
// and component code writes through tr(). The language data module applies it when it
// learns or changes the operator's language.

class QLocale;
class TLanguagesDM;

// The locale of a Windows language number: the system's own when it speaks that
// language (so its country's formats stay), else the language's main locale.
QLocale LocaleOfLanguage(int langId);
// Installs the language of DM's application language and routes tr() texts through DM.
void ApplyOperatorLanguage(TLanguagesDM *dm);
// DM goes away: tr() texts no longer reach it.
void ReleaseOperatorLanguage(TLanguagesDM *dm);
