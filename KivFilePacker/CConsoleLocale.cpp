#include "CConsoleLocale.h"

#include <QtCore/QByteArray>

namespace {

// The first of LC_ALL, the category's own variable and LANG that is set decides, as
// for every program.
QByteArray localeSetting(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

bool consoleIsCp866()
{
    static const bool cp866 = [] {
        const QByteArray value = localeSetting("LC_CTYPE");
        const qsizetype dot = value.indexOf('.');
        QByteArray codeset = dot < 0 ? QByteArray() : value.mid(dot + 1);
        const qsizetype modifier = codeset.indexOf('@');
        if (modifier >= 0)
            codeset.truncate(modifier);
        codeset = codeset.toLower().replace('-', QByteArray()).replace('_', QByteArray());
        return codeset == "cp866" || codeset == "ibm866" || codeset == "866";
    }();
    return cp866;
}

bool consoleIsRussian()
{
    static const bool russian = [] {
        // "ru_RU.UTF-8" -> "ru"; "C.UTF-8" -> "C".
        QByteArray language = localeSetting("LC_MESSAGES");
        for (const char stop : {'_', '.', '@'}) {
            const qsizetype at = language.indexOf(stop);
            if (at >= 0)
                language.truncate(at);
        }
        return language.isEmpty() || language == "C" || language == "POSIX" || language == "ru" || language == "uk"
               || language == "be";
    }();
    return russian;
}

QString consoleText(const char16_t *russian, const char16_t *english)
{
    return QString::fromUtf16(consoleIsRussian() ? russian : english);
}
