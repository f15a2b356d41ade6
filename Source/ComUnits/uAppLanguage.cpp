#include "uAppLanguage.h"

#include "apptranslations.h"
#include "uCharTests.h"
#include "uComLanguages.h"
#include "uLanguagesDM.h"
#include "uTranslationCore.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>

QLocale LocaleOfLanguage(int langId)
{
    QLocale::Language language = QLocale::English;
    switch (langId) {
    case 25: language = QLocale::Russian; break;
    case 34: language = QLocale::Ukrainian; break;
    case 35: language = QLocale::Belarusian; break;
    case 10: language = QLocale::Spanish; break;
    case 12: language = QLocale::French; break;
    default: break;
    }
    const QLocale system = QLocale::system();
    return system.language() == language ? system : QLocale(language);
}

QString TranslateDataValue(const QString &value)
{
    return TranslateDataValueWith(GetComLanguages(), value);
}

QLocale OperatorLocale()
{
    const TLanguagesDM *dm = GetComLanguages();
    return dm ? LocaleOfLanguage(dm->GET_USER_APL_LANG_ID()) : QLocale::system();
}

void ApplyOperatorLanguage(TLanguagesDM *dm)
{
    if (!dm)
        return;
    win::AppTranslations::setLanguage(LocaleOfLanguage(dm->GET_USER_APL_LANG_ID()));
    QPointer<TLanguagesDM> guarded(dm);
    win::AppTranslations::setTextRoutine(dm, [guarded](const QString &source) {
        if (!guarded)
            return QString();
        QString s = source;
        return RusCharExists(s) ? TranslateAplTextWith(guarded.data(), s) : TranslateAplEnTextWith(guarded.data(), s);
    });
}

void ReleaseOperatorLanguage(TLanguagesDM *dm)
{
    win::AppTranslations::clearTextRoutine(dm);
}
