// What the template service writes: template heads, their bodies (one value per
// parameter of the template's version) and the cache marks of the configurations
// made from a template.

#include "templateserviceroutines.h"

#include "parammodelsql_p.h"

#include "error.h"
#include "routinecall.h"

using namespace parammodel;

namespace {

qint64 configurationCount(db::RoutineCall &c, const QVariant &templateId)
{
    return firstValue(c, "SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE TEMPLATECONFIGID = :T", {{"T", templateId}})
        .toLongLong();
}

void existConfig(db::RoutineCall &c)
{
    c.setResult(configurationCount(c, c.arg(QStringLiteral("ACONFIG"))) > 0 ? 1 : 0);
}

// Configurations stand on their template: deleting it under them would leave them
// without the values they were made from, so that is refused here too.
void delTemplate(db::RoutineCall &c)
{
    const QVariant id = c.arg(QStringLiteral("AID"));
    if (configurationCount(c, id) > 0)
        throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(),
                        QStringLiteral("template %1 has configurations").arg(id.toString()));
    const QVariantMap params{{QStringLiteral("T"), id}};
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = :T"), params);
}

void insTemplate(db::RoutineCall &c)
{
    const qint64 id = c.nextId(QStringLiteral("SQ_TEMPLATECONFIG"));
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, TEMPLATECONFIGDESC, "
                          "DATECREATE, APPLICATIONVERSIONID) VALUES (:ID, :N, :D, CURRENT_TIMESTAMP, :V)"),
           {{QStringLiteral("ID"), id},
            {QStringLiteral("N"), c.argString(QStringLiteral("ANAME"))},
            {QStringLiteral("D"), c.argString(QStringLiteral("ADESC"))},
            {QStringLiteral("V"), c.arg(QStringLiteral("VERID"))}});
    c.setResult(id);
}

// The parameters of version V that template T lacks, at their default values.
void addMissingDefaults(db::RoutineCall &c, const QVariantMap &params)
{
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                          "SELECT :T, pv.PARAMID, ti.DEFVAL FROM &schema.PARAM_VER pv "
                          "JOIN &schema.TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID WHERE pv.APPLICATIONVERSIONID = :V "
                          "AND pv.PARAMID NOT IN (SELECT PARAMID FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T)"),
           params);
}

// Every parameter of the version starts with its default value.
void insTemplateBody(db::RoutineCall &c)
{
    addMissingDefaults(c, {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPLATE"))},
                           {QStringLiteral("V"), c.arg(QStringLiteral("AVERSION"))}});
}

void copyTemplate(db::RoutineCall &c)
{
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                          "SELECT :D, PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :S"),
           {{QStringLiteral("S"), c.arg(QStringLiteral("P_SRC"))}, {QStringLiteral("D"), c.arg(QStringLiteral("P_DEST"))}});
}

void updTemplate(db::RoutineCall &c)
{
    const int rows = c.exec(QStringLiteral("UPDATE &schema.TEMPLATECONFIG SET TEMPLATECONFIGNAME = :N, "
                                           "TEMPLATECONFIGDESC = :D WHERE TEMPLATECONFIGID = :ID"),
                            {{QStringLiteral("ID"), c.arg(QStringLiteral("AID"))},
                             {QStringLiteral("N"), c.argString(QStringLiteral("ANAME"))},
                             {QStringLiteral("D"), c.argString(QStringLiteral("ADESC"))}});
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("no template %1").arg(c.arg(QStringLiteral("AID")).toString()));
}

// The documents of the template's configurations no longer match their parameters:
// prepared ones (1) become stale (2); those not prepared stay so.
void setConfigCacheStatus(db::RoutineCall &c)
{
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 2 WHERE CACHESTATE = 1 AND TERMINALCONFIGID IN "
                          "(SELECT TERMINALCONFIGID FROM &schema.TERMINALCONFIG WHERE TEMPLATECONFIGID = :T)"),
           {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPLATE"))}});
}

// Parameters of the template below a module, or in a section or any of its sub-sections.
void existParamInModule(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "SELECT COUNT(*) FROM &schema.V_TEMPLSECPARAMS WHERE TEMPLATECONFIGID = :T AND MODULEID = :M",
                           {{"T", c.arg(QStringLiteral("ATEMPL"))}, {"M", c.arg(QStringLiteral("AMODULE"))}})
                        .toLongLong()
                    > 0
                ? 1
                : 0);
}

void existParamInTreeSection(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "WITH RECURSIVE tree (SECTIONID) AS ("
                              " SELECT SECTIONID FROM &schema.PARAMSECTION WHERE SECTIONID = :S"
                              " UNION ALL SELECT ps.SECTIONID FROM &schema.PARAMSECTION ps"
                              " JOIN tree ON ps.PARENTID = tree.SECTIONID) "
                              "SELECT COUNT(*) FROM &schema.V_TEMPLSECPARAMS p JOIN tree ON tree.SECTIONID = p.SECTIONID "
                              "WHERE p.TEMPLATECONFIGID = :T",
                           {{"T", c.arg(QStringLiteral("ATEMPL"))}, {"S", c.arg(QStringLiteral("ASEC"))}})
                        .toLongLong()
                    > 0
                ? 1
                : 0);
}

// A value of a parameter the template does not hold is refused, not added.
void updTemplBody(db::RoutineCall &c)
{
    const int rows = c.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = :V "
                                           "WHERE TEMPLATECONFIGID = :T AND PARAMID = :P"),
                            {{QStringLiteral("V"), c.argString(QStringLiteral("AVALUE"))},
                             {QStringLiteral("T"), c.arg(QStringLiteral("ATEMPL"))},
                             {QStringLiteral("P"), c.arg(QStringLiteral("APARAM"))}});
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("template %1 has no parameter %2")
                            .arg(c.arg(QStringLiteral("ATEMPL")).toString(), c.arg(QStringLiteral("APARAM")).toString()));
}

// Moves a template to another version of its application: values of parameters both
// versions have stay, parameters new to the version start at their defaults, the others
// go. A version of another application is refused.
void templateCompare(db::RoutineCall &c)
{
    const QVariantMap params{{QStringLiteral("T"), c.arg(QStringLiteral("LAST_TEMPLID"))},
                             {QStringLiteral("V"), c.arg(QStringLiteral("NEW_VERSIONID"))}};
    const qint64 sameApp = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATECONFIG t "
                                                  "JOIN &schema.APPLICATIONVERSION o ON o.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                                                  "JOIN &schema.APPLICATIONVERSION n ON n.APPID = o.APPID "
                                                  "WHERE t.TEMPLATECONFIGID = :T AND n.APPLICATIONVERSIONID = :V"),
                                   params)
                               .toLongLong();
    if (sameApp == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("no template %1 of the application of version %2")
                            .arg(params.value(QStringLiteral("T")).toString(), params.value(QStringLiteral("V")).toString()));
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATECONFIG SET APPLICATIONVERSIONID = :V WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T AND PARAMID NOT IN "
                          "(SELECT PARAMID FROM &schema.PARAM_VER WHERE APPLICATIONVERSIONID = :V)"),
           params);
    addMissingDefaults(c, params);
}

} // namespace

QList<PackageRoutine> templateServiceRoutines()
{
    return {
        packageFunction("PCK_TEMPLATE", "f_ExistConfig", db::FieldType::Integer, {in("ACONFIG")}, existConfig),
        packageProcedure("PCK_TEMPLATE", "p_DelTemplate", {in("AID")}, delTemplate),
        packageFunction("PCK_TEMPLATE", "f_InsTemplate", db::FieldType::Integer,
                        {text("ANAME"), text("ADESC"), in("VERID")}, insTemplate),
        packageProcedure("PCK_TEMPLATE", "p_InsTemplateBody", {in("AVERSION"), in("ATEMPLATE")}, insTemplateBody),
        packageProcedure("PCK_TEMPLATE", "p_CopyTemplate", {in("P_SRC"), in("P_DEST")}, copyTemplate),
        packageProcedure("PCK_TEMPLATE", "p_UpdTemplate", {in("AID"), text("ANAME"), text("ADESC")}, updTemplate),
        packageFunction("PCK_TEMPLATE", "f_ExistParamInModule", db::FieldType::Integer, {in("ATEMPL"), in("AMODULE")},
                        existParamInModule),
        packageFunction("PCK_TEMPLATE", "f_ExistParamInTreeSection", db::FieldType::Integer, {in("ATEMPL"), in("ASEC")},
                        existParamInTreeSection),
        packageProcedure("PCK_TEMPLATE", "p_UpdTemplBody", {in("APARAM"), in("ATEMPL"), text("AVALUE")}, updTemplBody),
        packageProcedure("PCK_TEMPLATECOMPARE", "P_TEMPLATECOMPARE",
                         {in("LAST_TEMPLID"), in("NEW_VERSIONID"), in("ABUILDID")}, templateCompare),
        packageProcedure("PCK_HELPERS", "p_SetConfigCacheStatus", {in("ATEMPLATE")}, setConfigCacheStatus),
    };
}
