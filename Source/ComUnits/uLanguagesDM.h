#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace db {
class Session;
}

// Texts that came out of a translation, compared ignoring letter case; a text already
// held is not added again.
class TTranslatedList
{
public:
    bool contains(const QString &s) const;
    void add(const QString &s);
    int count() const { return int(m_texts.size()); }

private:
    QSet<QString> m_texts;
};

// The deliverable's way to the database language package LANG_PACK: the user's
// application and report languages (read once), whether a text needs translation, the
// translations of Russian source texts, and the texts already translated.
// Used on the user-interface thread; nothing here is locked.
class TLanguagesDM : public QObject
{
public:
    // Reads the four language ids; a failure of the package is logged and never raised.
    TLanguagesDM(QObject *owner, const QString &schema, db::Session *session);
    ~TLanguagesDM() override;

    QString Schema() const { return m_schema; }
    db::Session *session() const { return m_session; }

    QString GET_RESOURCE_APL_TXT(const QString &s);
    QString GET_RESOURCE_APL_TXT_OF_FIELD(const QString &name, bool lowerFirst, const QString &defaultText);
    QString GET_RESOURCE_REP_TXT(const QString &s);
    QString GET_RESOURCE_REP_TXT_OF_FIELD(const QString &name, bool lowerFirst, const QString &defaultText);
    void RESOURCE_APL_TXT(QString &s);
    void RESOURCE_APL_TXT_OF_FIELD(QString &s, const QString &name, bool lowerFirst, const QString &defaultText);
    void RESOURCE_REP_TXT(QString &s);
    void RESOURCE_REP_TXT_OF_FIELD(QString &s, const QString &name, bool lowerFirst, const QString &defaultText);
    void RESOURCE_APL_EN_TXT(QString &s);
    QString GET_RESOURCE_APL_EN_TXT(const QString &s);
    QString ResourceByName(const QString &packageName, const QString &varName);
    void SET_USER_APL_LANG(int langId, int subId);
    void SET_USER_REP_LANG(int langId, int subId);
    int _GET_USER_APL_LANG_ID();
    int _GET_USER_APL_LANG_SUB_ID();
    int _GET_USER_REP_LANG_ID();
    int _GET_USER_REP_LANG_SUB_ID();
    int GET_USER_APL_LANG_ID() const { return AplLangId; }
    int GET_USER_APL_LANG_SUB_ID() const { return AplSubId; }
    int GET_USER_REP_LANG_ID() const { return RepLangId; }
    int GET_USER_REP_LANG_SUB_ID() const { return RepSubId; }
    QString GET_LANG_TABLE_PREFIX(int langId);
    bool IsNecessaryAplTrans() const;
    bool IsNecessaryRepTrans() const;
    bool EquallyAplRepLangs(bool withSubId) const;

    TTranslatedList Translated;

private:
    QVariant callFunction(const QString &routine, const QVariantList &arguments);
    int readLanguage(const QString &routine, int fallback);
    QString ofField(const QString &routine, bool necessary, const QString &name, bool lowerFirst,
                    const QString &defaultText);

    QString m_schema;
    db::Session *m_session = nullptr;
    int AplLangId = 0;
    int AplSubId = 0;
    int RepLangId = 0;
    int RepSubId = 0;
    int BaseLangId = 0;
};

// Is the package LANG_PACK present in the schema (Schema.LANG_PACK can be called)?
bool ExistsLangPack(const QString &schema, db::Session *session);
// ExistsLangPack and the package's switch GC_MULTI_LANG equal to 1.
bool ISMultiLang(const QString &schema, db::Session *session);
// A new data module (owned by Owner) when ISMultiLang, else nullptr.
TLanguagesDM *CreateLanguagesDM(QObject *owner, const QString &schema, db::Session *session);
