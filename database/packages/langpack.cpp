#include "langpack.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "routinecall.h"
#include "session.h"

namespace kivdb {

namespace {

constexpr int SourceLanguage = 25;
constexpr int EnglishLanguage = 9;
constexpr int DefaultMultiLang = 1;

struct Language
{
    int id = 0;
    int subId = 0;
};

enum class Kind { Application, Report };

QString userOf(db::RoutineCall &call)
{
    return call.session().userName();
}

QString prefixOf(Kind kind)
{
    return kind == Kind::Application ? QStringLiteral("APL") : QStringLiteral("REP");
}

// The user's stored language; a user without one is "no data found", which every
// caller turns into English.
Language languageOf(db::RoutineCall &call, Kind kind)
{
    const QString prefix = prefixOf(kind);
    const QString sql = QStringLiteral("SELECT %1_LANG_ID, %1_LANG_SUB_ID FROM &schema.LANG_USER WHERE USER_NAME = :U")
                            .arg(prefix);
    const auto query = call.query(sql, {{QStringLiteral("U"), userOf(call)}});
    query->first();
    if (query->isEof() || query->field(0)->isNull())
        throw db::Error(db::ErrorCode::NoDataFound, QStringLiteral("LANG_PACK.") + call.routineName(),
                        QStringLiteral("no %1 language stored for user %2").arg(prefix, call.session().userName()));
    return {int(query->field(0)->asInteger()), int(query->field(1)->asInteger())};
}

void storeLanguage(db::RoutineCall &call, Kind kind)
{
    const QVariantMap values{{QStringLiteral("U"), userOf(call)},
                             {QStringLiteral("L"), call.arg(QStringLiteral("P_LANG_ID"))},
                             {QStringLiteral("S"), call.arg(QStringLiteral("P_SUB_ID"))}};
    const QString prefix = prefixOf(kind);
    const int changed = call.exec(
        QStringLiteral("UPDATE &schema.LANG_USER SET %1_LANG_ID = :L, %1_LANG_SUB_ID = :S WHERE USER_NAME = :U").arg(prefix),
        values);
    if (changed == 0)
        call.exec(QStringLiteral("INSERT INTO &schema.LANG_USER (USER_NAME, %1_LANG_ID, %1_LANG_SUB_ID) VALUES (:U, :L, :S)")
                      .arg(prefix),
                  values);
}

// The translation of Text from SourceLang into Target; the language's main variant
// stands in for a sub-language without its own text. Empty when there is none.
QString translationOf(db::RoutineCall &call, int sourceLang, const QString &text, const Language &target)
{
    const QString sql = QStringLiteral(
        "SELECT TEXT FROM &schema.LANG_TRANSLATION WHERE SOURCE_LANG_ID = :SL AND SOURCE_TEXT = :T"
        " AND LANG_ID = :L AND LANG_SUB_ID = :S");
    for (int subId : {target.subId, 0}) {
        const QVariant value = call.value(sql, {{QStringLiteral("SL"), sourceLang},
                                                {QStringLiteral("T"), text},
                                                {QStringLiteral("L"), target.id},
                                                {QStringLiteral("S"), subId}});
        if (!value.isNull())
            return value.toString();
        if (subId == 0)
            break;
    }
    return {};
}

void translate(db::RoutineCall &call, Kind kind)
{
    const QString text = call.argString(QStringLiteral("P_TEXT"));
    const Language target = languageOf(call, kind);
    if (target.id == SourceLanguage && target.subId == 0)
        call.setResult(text);
    else
        call.setResult(translationOf(call, SourceLanguage, text, target));
}

// Latin captions are transliterations of Russian texts as often as English words, so
// English has rows of its own for them; a caption without one is shown as it is.
void translateEnglish(db::RoutineCall &call)
{
    const QString text = call.argString(QStringLiteral("P_TEXT"));
    const Language target = languageOf(call, Kind::Application);
    const QString translated = translationOf(call, EnglishLanguage, text, target);
    if (translated.isEmpty() && target.id == EnglishLanguage)
        call.setResult(text);
    else
        call.setResult(translated);
}

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text.replace(0, 1, text.left(1).toLower());
    return text;
}

// A named text in the user's language, else in the source language, else the default
// (or the name itself when no default was given).
void resourceOfField(db::RoutineCall &call, Kind kind)
{
    const QString name = call.argString(QStringLiteral("P_NAME"));
    const Language target = languageOf(call, kind);
    const QString sql = QStringLiteral(
        "SELECT TEXT FROM &schema.LANG_RESOURCE WHERE RESOURCE_NAME = :N AND LANG_ID = :L AND LANG_SUB_ID = :S");
    QVariant text;
    for (const Language &language : {target, Language{target.id, 0}, Language{SourceLanguage, 0}}) {
        text = call.value(sql, {{QStringLiteral("N"), name.toUpper()},
                                {QStringLiteral("L"), language.id},
                                {QStringLiteral("S"), language.subId}});
        if (!text.isNull())
            break;
    }
    QString result = text.isNull() ? call.argString(QStringLiteral("P_DEFAULT")) : text.toString();
    if (text.isNull() && result.isEmpty())
        result = name;
    call.setResult(call.argInt(QStringLiteral("P_LOWER_FIRST")) == 1 ? lowerFirst(result) : result);
}

void multiLang(db::RoutineCall &call)
{
    userOf(call);
    const QVariant value = call.value(
        QStringLiteral("SELECT SETTING_VALUE FROM &schema.LANG_SETTING WHERE SETTING_NAME = 'GC_MULTI_LANG'"));
    call.setResult(value.isNull() ? DefaultMultiLang : value.toInt());
}

void languageId(db::RoutineCall &call, Kind kind, bool subId)
{
    const Language language = languageOf(call, kind);
    call.setResult(subId ? language.subId : language.id);
}

void tablePrefix(db::RoutineCall &call)
{
    const QVariant prefix = call.value(
        QStringLiteral("SELECT TABLE_PREFIX FROM &schema.LANG_LANGUAGE WHERE LANG_ID = :L AND LANG_SUB_ID = 0"),
        {{QStringLiteral("L"), call.arg(QStringLiteral("P_LANG_ID"))}});
    call.setResult(prefix.isNull() ? QString() : prefix.toString());
}

void saveRussianPhrase(db::RoutineCall &call)
{
    const QVariantMap values{{QStringLiteral("T"), call.argString(QStringLiteral("P_TEXT"))},
                             {QStringLiteral("C"), call.argString(QStringLiteral("P_CONST"))},
                             {QStringLiteral("F"), call.argString(QStringLiteral("P_ID_DFM"))},
                             {QStringLiteral("M"), call.argString(QStringLiteral("P_COMMENT"))}};
    const QVariant known = call.value(
        QStringLiteral("SELECT COUNT(*) FROM &schema.LANG_PHRASE WHERE PHRASE_TEXT = :T AND ID_DFM = :F"), values);
    if (known.toInt() == 0)
        call.exec(QStringLiteral("INSERT INTO &schema.LANG_PHRASE (PHRASE_TEXT, CONST_NAME, ID_DFM, COMMENTS)"
                                 " VALUES (:T, :C, :F, :M)"),
                  values);
}

const db::ParamSpec textArg{QStringLiteral("P_TEXT")};
const db::ParamSpec langArg{QStringLiteral("P_LANG_ID"), db::FieldType::Integer};
const db::ParamSpec subArg{QStringLiteral("P_SUB_ID"), db::FieldType::Integer};

QList<db::ParamSpec> ofFieldArgs()
{
    db::ParamSpec defaultText{QStringLiteral("P_DEFAULT")};
    defaultText.hasDefault = true;
    defaultText.defaultValue = QString();
    return {{QStringLiteral("P_NAME")}, {QStringLiteral("P_LOWER_FIRST"), db::FieldType::Integer}, defaultText};
}

} // namespace

LangPack::LangPack()
    : Package(QStringLiteral("LANG_PACK"))
{
    using db::FieldType;
    addFunction(QStringLiteral("GC_MULTI_LANG"), FieldType::Integer, {}, multiLang);
    addFunction(QStringLiteral("GET_USER_APL_LANG_ID"), FieldType::Integer, {},
                [](db::RoutineCall &c) { languageId(c, Kind::Application, false); });
    addFunction(QStringLiteral("GET_USER_APL_LANG_SUB_ID"), FieldType::Integer, {},
                [](db::RoutineCall &c) { languageId(c, Kind::Application, true); });
    addFunction(QStringLiteral("GET_USER_REP_LANG_ID"), FieldType::Integer, {},
                [](db::RoutineCall &c) { languageId(c, Kind::Report, false); });
    addFunction(QStringLiteral("GET_USER_REP_LANG_SUB_ID"), FieldType::Integer, {},
                [](db::RoutineCall &c) { languageId(c, Kind::Report, true); });
    addProcedure(QStringLiteral("SET_USER_APL_LANG"), {langArg, subArg},
                 [](db::RoutineCall &c) { storeLanguage(c, Kind::Application); });
    addProcedure(QStringLiteral("SET_USER_REP_LANG"), {langArg, subArg},
                 [](db::RoutineCall &c) { storeLanguage(c, Kind::Report); });
    addFunction(QStringLiteral("GET_RESOURCE_APL_TXT"), FieldType::String, {textArg},
                [](db::RoutineCall &c) { translate(c, Kind::Application); });
    addFunction(QStringLiteral("GET_RESOURCE_REP_TXT"), FieldType::String, {textArg},
                [](db::RoutineCall &c) { translate(c, Kind::Report); });
    addFunction(QStringLiteral("GET_RESOURCE_APL_EN_TXT"), FieldType::String, {textArg}, translateEnglish);
    addFunction(QStringLiteral("GET_RESOURCE_APL_TXT_OF_FIELD"), FieldType::String, ofFieldArgs(),
                [](db::RoutineCall &c) { resourceOfField(c, Kind::Application); });
    addFunction(QStringLiteral("GET_RESOURCE_REP_TXT_OF_FIELD"), FieldType::String, ofFieldArgs(),
                [](db::RoutineCall &c) { resourceOfField(c, Kind::Report); });
    addFunction(QStringLiteral("GET_LANG_TABLE_PREFIX"), FieldType::String, {langArg}, tablePrefix);
    addProcedure(QStringLiteral("SAVE_RUSSIAN_PHRASE"),
                 {textArg, {QStringLiteral("P_CONST")}, {QStringLiteral("P_ID_DFM")}, {QStringLiteral("P_COMMENT")}},
                 saveRussianPhrase);
}

} // namespace kivdb
