#pragma once

// The routine-based translation of the common library: one process-wide language data
// module in a unit variable, replaceable through TranslateAplTextDM. Without it texts
// pass unchanged. Used on the user-interface thread; nothing here is locked.

#include "uTranslationCore.h"

#include <QtCore/QString>

class QObject;
class TLanguagesDM;

namespace db {
class Session;
}

TLanguagesDM *GetComLanguages();
// RESOURCE_APL_TXT of the data module on S when there is one; no cache, no line breaks.
void TranslateText(QString &s);
void TranslateAplText(QString &s, QString &result);
// The same as a function; S receives the stored form of the translation.
QString TranslateAplText(QString &s);
void TranslateAplTextDM(TLanguagesDM *&dm, QString &s, QString &result);
void TranslateAplEnText(QString &s, QString &result);
QString TranslateAplINIText(int &langId, const QString &key, QString &defaultText);
// Frees the previous data module and makes a new one when the schema's LANG_PACK
// translates (GC_MULTI_LANG = 1). True when there is a data module afterwards.
bool CreateComLanguages(QObject *owner, const QString &schema, db::Session *session);
bool DestroyComLanguages();
// Text sources belong to the framework build; here there are none.
QObject *GetZavSources();
