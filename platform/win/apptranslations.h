#pragma once

#include "win_global.h"

#include <QtCore/QString>

#include <functional>

class QLocale;

namespace win {

// The operator's language for what Qt itself shows and for the system's texts that its
// code writes through tr() (the dialog service's captions, the grid's questions): Qt's
// own translations (qt6-translations-l10n) for the language's locale, and a translator
// that hands the system's texts to the translation layer. The default locale stays the
// system's: files and the Delphi-style formatting read it. One of each per process, on the application
// object; used on the user-interface thread.
class WIN_EXPORT AppTranslations
{
public:
    // Installs Qt's translations for Locale (none for English, Qt's own language).
    // Calling it again with the same language does nothing.
    static void setLanguage(const QLocale &locale);
    // The name of the language whose Qt translations are installed ("ru", "en", ...).
    static QString language();

    // Translates one text of the system (Russian, or an English or transliterated
    // caption); an empty result leaves the text as it is. Owner marks who set it: only
    // that owner clears it, so a module going away takes its routine along.
    using Routine = std::function<QString(const QString &source)>;
    static void setTextRoutine(const void *owner, Routine routine);
    static void clearTextRoutine(const void *owner);
    // The text through the routine (for tests and callers outside tr()).
    static QString systemText(const char *context, const QString &source);
};

} // namespace win
