#include "uLanguagesDM.h"

#include "dialogs.h"
#include "uAppLanguage.h"
#include "error.h"
#include "packageregistry.h"
#include "session.h"
#include "storedproc.h"
#include "uComFunctions.h"

#include <QtWidgets/QApplication>

namespace {

constexpr int BaseLanguage = 25;
constexpr int FallbackLanguage = 9;
constexpr int FallbackSubId = 0;
const QString LangPack = QStringLiteral("LANG_PACK");

QString errorText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

QString lowerFirstLetter(QString text)
{
    if (!text.isEmpty())
        text.replace(0, 1, text.left(1).toLower());
    return text;
}

} // namespace

bool TTranslatedList::contains(const QString &s) const
{
    return m_texts.contains(s.toCaseFolded());
}

void TTranslatedList::add(const QString &s)
{
    m_texts.insert(s.toCaseFolded());
}

TLanguagesDM::TLanguagesDM(QObject *owner, const QString &schema, db::Session *session)
    : QObject(owner)
    , m_schema(schema)
    , m_session(session)
{
    if (!session)
        writeLog(QStringLiteral("TLanguagesDM.Create error 2 ") + QStringLiteral("no session"));
    // Each reader falls back on its own; the ids are read once for the whole process.
    AplLangId = readLanguage(QStringLiteral("GET_USER_APL_LANG_ID"), FallbackLanguage);
    AplSubId = readLanguage(QStringLiteral("GET_USER_APL_LANG_SUB_ID"), FallbackSubId);
    RepLangId = readLanguage(QStringLiteral("GET_USER_REP_LANG_ID"), FallbackLanguage);
    RepSubId = readLanguage(QStringLiteral("GET_USER_REP_LANG_SUB_ID"), FallbackSubId);
    BaseLangId = BaseLanguage;
    ApplyOperatorLanguage(this);
}

TLanguagesDM::~TLanguagesDM()
{
    ReleaseOperatorLanguage(this);
}

QVariant TLanguagesDM::callFunction(const QString &routine, const QVariantList &arguments)
{
    if (!m_session)
        throw db::Error(db::ErrorCode::NotLoggedOn, QStringLiteral("TLanguagesDM.") + routine,
                        QStringLiteral("no session"));
    return db::StoredProc::call(*m_session, m_schema + QLatin1Char('.') + LangPack + QLatin1Char('.') + routine,
                                arguments);
}

int TLanguagesDM::readLanguage(const QString &routine, int fallback)
{
    try {
        return callFunction(routine, {}).toInt();
    } catch (const std::exception &) {
        // A missing or broken package reads as English, as every caller expects.
        return fallback;
    }
}

int TLanguagesDM::_GET_USER_APL_LANG_ID() { return readLanguage(QStringLiteral("GET_USER_APL_LANG_ID"), FallbackLanguage); }
int TLanguagesDM::_GET_USER_APL_LANG_SUB_ID() { return readLanguage(QStringLiteral("GET_USER_APL_LANG_SUB_ID"), FallbackSubId); }
int TLanguagesDM::_GET_USER_REP_LANG_ID() { return readLanguage(QStringLiteral("GET_USER_REP_LANG_ID"), FallbackLanguage); }
int TLanguagesDM::_GET_USER_REP_LANG_SUB_ID() { return readLanguage(QStringLiteral("GET_USER_REP_LANG_SUB_ID"), FallbackSubId); }

bool TLanguagesDM::IsNecessaryAplTrans() const
{
    return AplLangId != BaseLangId || AplSubId != 0;
}

bool TLanguagesDM::IsNecessaryRepTrans() const
{
    return RepLangId != BaseLangId || RepSubId != 0;
}

bool TLanguagesDM::EquallyAplRepLangs(bool withSubId) const
{
    return AplLangId == RepLangId && (!withSubId || AplSubId == RepSubId);
}

QString TLanguagesDM::GET_RESOURCE_APL_TXT(const QString &s)
{
    if (!IsNecessaryAplTrans())
        return s;
    try {
        return callFunction(QStringLiteral("GET_RESOURCE_APL_TXT"), {s}).toString();
    } catch (const std::exception &e) {
        // Shown and swallowed: a form must still come up when one text fails.
        win::Dialogs::instance().messageBox(QApplication::activeWindow(),
                                            QStringLiteral("TLanguagesDM.GET_RESOURCE_APL_TXT: ") + s
                                                + QStringLiteral("\r\n") + errorText(e).trimmed(),
                                            QString(), 0);
        return {};
    }
}

QString TLanguagesDM::GET_RESOURCE_REP_TXT(const QString &s)
{
    if (!IsNecessaryRepTrans())
        return s;
    return callFunction(QStringLiteral("GET_RESOURCE_REP_TXT"), {s}).toString();
}

void TLanguagesDM::RESOURCE_APL_TXT(QString &s)
{
    if (IsNecessaryAplTrans())
        s = callFunction(QStringLiteral("GET_RESOURCE_APL_TXT"), {s}).toString();
}

void TLanguagesDM::RESOURCE_REP_TXT(QString &s)
{
    if (IsNecessaryRepTrans())
        s = callFunction(QStringLiteral("GET_RESOURCE_REP_TXT"), {s}).toString();
}

QString TLanguagesDM::ofField(const QString &routine, bool necessary, const QString &name, bool lowerFirst,
                              const QString &defaultText)
{
    if (!defaultText.isEmpty() && !necessary)
        return lowerFirst ? lowerFirstLetter(defaultText) : defaultText;
    return callFunction(routine, {name, lowerFirst ? 1 : 0, defaultText.isEmpty() ? name : defaultText})
        .toString();
}

QString TLanguagesDM::GET_RESOURCE_APL_TXT_OF_FIELD(const QString &name, bool lowerFirst, const QString &defaultText)
{
    return ofField(QStringLiteral("GET_RESOURCE_APL_TXT_OF_FIELD"), IsNecessaryAplTrans(), name, lowerFirst,
                   defaultText);
}

QString TLanguagesDM::GET_RESOURCE_REP_TXT_OF_FIELD(const QString &name, bool lowerFirst, const QString &defaultText)
{
    return ofField(QStringLiteral("GET_RESOURCE_REP_TXT_OF_FIELD"), IsNecessaryRepTrans(), name, lowerFirst,
                   defaultText);
}

void TLanguagesDM::RESOURCE_APL_TXT_OF_FIELD(QString &s, const QString &name, bool lowerFirst,
                                             const QString &defaultText)
{
    if (!defaultText.isEmpty() && !IsNecessaryAplTrans()) {
        s = lowerFirst ? lowerFirstLetter(defaultText) : defaultText;
        return;
    }
    s = callFunction(QStringLiteral("GET_RESOURCE_APL_TXT_OF_FIELD"), {name, lowerFirst ? 1 : 0}).toString();
}

void TLanguagesDM::RESOURCE_REP_TXT_OF_FIELD(QString &s, const QString &name, bool lowerFirst,
                                             const QString &defaultText)
{
    if (!defaultText.isEmpty() && !IsNecessaryRepTrans()) {
        s = lowerFirst ? lowerFirstLetter(defaultText) : defaultText;
        return;
    }
    s = callFunction(QStringLiteral("GET_RESOURCE_REP_TXT_OF_FIELD"), {name, lowerFirst ? 1 : 0}).toString();
}

void TLanguagesDM::RESOURCE_APL_EN_TXT(QString &s)
{
    s = callFunction(QStringLiteral("GET_RESOURCE_APL_EN_TXT"), {s}).toString();
}

QString TLanguagesDM::GET_RESOURCE_APL_EN_TXT(const QString &s)
{
    return callFunction(QStringLiteral("GET_RESOURCE_APL_EN_TXT"), {s}).toString();
}

QString TLanguagesDM::ResourceByName(const QString &packageName, const QString &varName)
{
    // A package variable is read as the package's function of that name.
    try {
        if (!m_session)
            return varName;
        return db::StoredProc::call(*m_session, m_schema + QLatin1Char('.') + packageName + QLatin1Char('.') + varName)
            .toString();
    } catch (const std::exception &) {
        return varName;
    }
}

void TLanguagesDM::SET_USER_APL_LANG(int langId, int subId)
{
    callFunction(QStringLiteral("SET_USER_APL_LANG"), {langId, subId});
    AplLangId = langId;
    AplSubId = subId;
    ApplyOperatorLanguage(this);
}

void TLanguagesDM::SET_USER_REP_LANG(int langId, int subId)
{
    callFunction(QStringLiteral("SET_USER_REP_LANG"), {langId, subId});
    RepLangId = langId;
    RepSubId = subId;
}

QString TLanguagesDM::GET_LANG_TABLE_PREFIX(int langId)
{
    return callFunction(QStringLiteral("GET_LANG_TABLE_PREFIX"), {langId}).toString();
}

bool ExistsLangPack(const QString &schema, db::Session *session)
{
    if (!session || !db::PackageRegistry::instance().contains(LangPack))
        return false;
    // The package works on its tables; a schema without them has no usable package.
    return session->objectExists(QStringLiteral("V_LANGUAGES"), schema.toUpper());
}

bool ISMultiLang(const QString &schema, db::Session *session)
{
    if (!ExistsLangPack(schema, session))
        return false;
    try {
        return db::StoredProc::call(*session, schema + QStringLiteral(".LANG_PACK.GC_MULTI_LANG")).toInt() == 1;
    } catch (const std::exception &) {
        return false;
    }
}

TLanguagesDM *CreateLanguagesDM(QObject *owner, const QString &schema, db::Session *session)
{
    if (!ISMultiLang(schema, session))
        return nullptr;
    return new TLanguagesDM(owner, schema, session);
}
