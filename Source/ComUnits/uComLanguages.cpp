#include "uComLanguages.h"

#include "uComFunctions.h"
#include "uLanguagesDM.h"

#include <QtCore/QPointer>

namespace {

// The unit variable. A guarded pointer, since the data module's owner may free it.
QPointer<TLanguagesDM> &comLanguages()
{
    static QPointer<TLanguagesDM> dm;
    return dm;
}

} // namespace

TLanguagesDM *GetComLanguages()
{
    return comLanguages().data();
}

void TranslateText(QString &s)
{
    if (TLanguagesDM *dm = GetComLanguages())
        dm->RESOURCE_APL_TXT(s);
}

void TranslateAplText(QString &s, QString &result)
{
    result = TranslateAplTextWith(GetComLanguages(), s);
}

QString TranslateAplText(QString &s)
{
    return TranslateAplTextWith(GetComLanguages(), s);
}

void TranslateAplTextDM(TLanguagesDM *&dm, QString &s, QString &result)
{
    comLanguages() = dm;
    TranslateAplText(s, result);
}

void TranslateAplEnText(QString &s, QString &result)
{
    result = TranslateAplEnTextWith(GetComLanguages(), s);
}

QString TranslateAplINIText(int &langId, const QString &key, QString &defaultText)
{
    return TranslateAplINITextFor(langId, key, defaultText);
}

bool CreateComLanguages(QObject *owner, const QString &schema, db::Session *session)
{
    DestroyComLanguages();
    try {
        comLanguages() = CreateLanguagesDM(owner, schema, session);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("Ошибка инициализации перевода\r") + QString::fromUtf8(e.what()));
    }
    return !comLanguages().isNull();
}

bool DestroyComLanguages()
{
    delete comLanguages().data();
    comLanguages() = nullptr;
    return true;
}

QObject *GetZavSources()
{
    return nullptr;
}
