// Applications, versions, terminal models of versions, types, enumerations,
// definitions, modules and pools.

#include "parammodelroutines.h"
#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"

using namespace parammodel;
using db::FieldType;

namespace {

const QString kConfig = QStringLiteral("pck_Config");

PackageRoutine proc(const QString &package, const char *name, QList<db::ParamSpec> params, db::RoutineBody body)
{
    return {package, QLatin1String(name), false, FieldType::Unknown, std::move(params), std::move(body)};
}

PackageRoutine func(const QString &package, const char *name, QList<db::ParamSpec> params, db::RoutineBody body,
                       FieldType result = FieldType::Integer)
{
    return {package, QLatin1String(name), true, result, std::move(params), std::move(body)};
}

[[noreturn]] void refuse(db::RoutineCall &c, const QString &text)
{
    throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(), text);
}

// The application of a name and type, created on first use. Importing the same
// file again finds the same row.
void insApp(db::RoutineCall &c)
{
    const QVariantMap key{{"N", c.argString("ANAME")}, {"T", c.argInt("ATYPE")}};
    QVariant id = firstValue(c, "SELECT APPID FROM &schema.APPLICATION WHERE APPNAME = :N AND APPTYPEID = :T", key);
    if (id.isNull()) {
        id = newId(c);
        c.send("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (:ID, :N, :D, :T)",
               {{"ID", id}, {"N", key["N"]}, {"D", c.arg("ADESC")}, {"T", key["T"]}});
    }
    c.setResult(id);
}

// A version of an application, created on first use. AEXISTOUT tells whether
// a parameter file was loaded into the version already (1), so that loading
// the same file twice is refused while software files reuse the version.
void insAppVer(db::RoutineCall &c)
{
    // A version without a letter stores an empty letter, never NULL, so the
    // key compares on both engines.
    QString letter = c.argString("ALETTER");
    if (letter.isNull())
        letter = QStringLiteral("");
    const QVariantMap key{{"A", c.argInt("AAPPID")}, {"V", c.argString("AVER")}, {"L", letter}};
    QVariant id = firstValue(c, "SELECT APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION "
                                "WHERE APPID = :A AND APPVERSION = :V AND VERSIONLETTER = :L", key);
    if (!id.isNull()) {
        // A parameter file binds every version it loads to terminal models;
        // a software file binds its builds instead.
        const bool loaded = firstValue(c, "SELECT PARAMSLOADED FROM &schema.APPLICATIONVERSION "
                                          "WHERE APPLICATIONVERSIONID = :ID", {{"ID", id}}).toInt() != 0
            || !firstValue(c, "SELECT 1 FROM &schema.VERSION_TERMINALTYPE WHERE APPLICATIONVERSIONID = :ID",
                           {{"ID", id}}).isNull();
        c.setOut("AEXISTOUT", loaded ? 1 : 0);
        c.setResult(id);
        return;
    }
    id = newId(c);
    QVariantMap row = key;
    row["ID"] = id;
    row["D"] = QDateTime::currentDateTime();
    c.send("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, DATECREATE) "
           "VALUES (:ID, :A, :V, :L, :D)", row);
    c.setOut("AEXISTOUT", 0);
    c.setResult(id);
}

void appClassExists(db::RoutineCall &c)
{
    const QVariant found = firstValue(c, "SELECT APPTYPEID FROM &schema.APPTYPE WHERE APPTYPEID = :T",
                                      {{"T", c.argInt("ATYPE")}});
    c.setResult(found.isNull() ? 0 : 1);
}

// The terminal type of a platform and model number. A model the database does
// not know yet is added, so a file may introduce new models.
void defineTT(db::RoutineCall &c)
{
    const QVariantMap key{{"P", c.argInt("APLATFORM")}, {"M", c.argInt("AMODEL")}};
    QVariant id = firstValue(c, "SELECT TERMINALTYPEID FROM &schema.TERMINALTYPE "
                                "WHERE TERMINALPLATFORMID = :P AND TTID = :M", key);
    if (!id.isNull()) {
        c.setResult(id);
        return;
    }
    if (firstValue(c, "SELECT TERMINALPLATFORMID FROM &schema.TERMINALPLATFORM WHERE TERMINALPLATFORMID = :P",
                   {{"P", key["P"]}}).isNull())
        c.send("INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (:P, :N)",
               {{"P", key["P"]}, {"N", QStringLiteral("Платформа %1").arg(key["P"].toInt())}});
    id = newId(c);
    c.send("INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) "
           "VALUES (:ID, :N, :P, :M)",
           {{"ID", id}, {"N", QStringLiteral("Модель %1.%2").arg(key["P"].toInt()).arg(key["M"].toInt())},
            {"P", key["P"]}, {"M", key["M"]}});
    c.setResult(id);
}

void linkVerTT(db::RoutineCall &c)
{
    const QVariantMap key{{"V", c.argInt("AVER")}, {"T", c.argInt("ATT")}};
    if (firstValue(c, "SELECT 1 FROM &schema.VERSION_TERMINALTYPE WHERE APPLICATIONVERSIONID = :V AND TERMINALTYPEID = :T",
                   key).isNull())
        c.send("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (:V, :T)", key);
}

// The parent of an extended type or enumeration: a type of the application
// type or a base type.
QVariantMap parentType(db::RoutineCall &c, const QString &typeName, const QString &parentName, qint64 appType)
{
    std::unique_ptr<db::Query> q = c.query(
        "SELECT TYPEID, BASETYPE FROM &schema.PARAMTYPE WHERE TYPENAME = :N AND (APPTYPEID = :T OR APPTYPEID IS NULL) "
        "ORDER BY CASE WHEN APPTYPEID IS NULL THEN 1 ELSE 0 END", {{"N", parentName}, {"T", appType}});
    if (!q->isActive())
        q->open();
    if (q->isEmpty())
        refuse(c, QStringLiteral("Тип \"%1\" основан на неизвестном типе \"%2\"").arg(typeName, parentName));
    return {{"ID", q->value("TYPEID")}, {"BASE", q->value("BASETYPE")}};
}

void insType(db::RoutineCall &c, const char *kind, const char *parentArg)
{
    const QString name = c.argString("ATYPENAME");
    const qint64 appType = c.argInt("AAPPTYPE");
    const QVariantMap parent = parentType(c, name, c.argString(QLatin1String(parentArg)), appType);
    QVariant id = firstValue(c, "SELECT TYPEID FROM &schema.PARAMTYPE WHERE TYPENAME = :N AND APPTYPEID = :T",
                             {{"N", name}, {"T", appType}});
    if (id.isNull()) {
        id = newId(c);
        c.send("INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, TYPEDESC, BASETYPE, PARENTTYPEID) "
               "VALUES (:ID, :N, :T, :K, :D, :B, :P)",
               {{"ID", id}, {"N", name}, {"T", appType}, {"K", QLatin1String(kind)}, {"D", c.arg("ATYPEDESC")},
                {"B", parent["BASE"]}, {"P", parent["ID"]}});
    }
    c.setOut(QLatin1String(parentArg), parent["ID"].toString());
    c.setResult(id);
}

void insTypeVer(db::RoutineCall &c, const char *parentArg, bool hasDefine)
{
    // -1 means "no definition".
    const QVariant define = !hasDefine || c.isNull("ADEFINE") || c.argInt("ADEFINE") == -1
        ? QVariant() : QVariant(c.argInt("ADEFINE"));
    const QVariantMap row{{"T", c.argInt("ATYPEID")}, {"V", c.argInt("AAPPVER")},
                          {"P", intOrNull(c.arg(QLatin1String(parentArg)))}, {"DF", define},
                          {"L", intOrNull(c.arg("ALENVAL"))}, {"MI", intOrNull(c.arg("AMINVAL"))},
                          {"MA", intOrNull(c.arg("AMAXVAL"))}};
    c.send("DELETE FROM &schema.PARAMTYPE_VER WHERE TYPEID = :T AND APPLICATIONVERSIONID = :V",
           {{"T", row["T"]}, {"V", row["V"]}});
    c.send("INSERT INTO &schema.PARAMTYPE_VER (TYPEID, APPLICATIONVERSIONID, PARENTTYPEID, DEFINEID, LENVAL, MINVAL, MAXVAL) "
           "VALUES (:T, :V, :P, :DF, :L, :MI, :MA)", row);
}

void insItem(db::RoutineCall &c)
{
    const QVariantMap key{{"E", c.argInt("AENUM")}, {"I", c.argInt("AINDX")}, {"N", c.argString("ANAME")},
                          {"VA", c.argString("AVAL")}};
    QVariant id = firstValue(c, "SELECT ITEMID FROM &schema.ITEM WHERE TYPEID = :E AND ITEMINDEX = :I "
                                "AND ITEMNAME = :N AND COALESCE(ITEMVALUE, '') = :VA", key);
    if (id.isNull()) {
        id = newId(c);
        QVariantMap row = key;
        row["ID"] = id;
        row["D"] = c.arg("ADESC");
        c.send("INSERT INTO &schema.ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME, ITEMDESC, ITEMVALUE) "
               "VALUES (:ID, :E, :I, :N, :D, :VA)", row);
    }
    c.setResult(id);
}

void linkVerItem(db::RoutineCall &c)
{
    const QVariantMap key{{"I", c.argInt("AITEM")}, {"V", c.argInt("AVER")}};
    if (firstValue(c, "SELECT 1 FROM &schema.ITEM_VER WHERE ITEMID = :I AND APPLICATIONVERSIONID = :V", key).isNull())
        c.send("INSERT INTO &schema.ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (:I, :V)", key);
}

void insDefinition(db::RoutineCall &c)
{
    const QVariant id = newId(c);
    c.send("INSERT INTO &schema.DEFINITION (DEFINEID) VALUES (:ID)", {{"ID", id}});
    c.setResult(id);
}

void insDefineElement(db::RoutineCall &c)
{
    const QVariant id = newId(c);
    c.send("INSERT INTO &schema.DEFINEELEMENT (ELEMENTID, ACTIONAREA, DEFINETYPE, COLUMNFIRST, COLUMNSECOND) "
           "VALUES (:ID, :A, :T, :F, :S)",
           {{"ID", id}, {"A", c.argString("AACTION")}, {"T", c.argString("ATYPE")}, {"F", c.arg("ACLMNF")},
            {"S", c.arg("ACLMNS")}});
    c.setResult(id);
}

void insDefineAfter(db::RoutineCall &c)
{
    const QVariantMap key{{"D", c.argInt("ADEFINE")}, {"E", c.argInt("AELEMENT")}};
    const qint64 next = firstValue(c, "SELECT COUNT(*) FROM &schema.DEFINITION_ELEMENT WHERE DEFINEID = :D",
                                   {{"D", key["D"]}}).toLongLong() + 1;
    QVariantMap row = key;
    row["O"] = next;
    c.send("INSERT INTO &schema.DEFINITION_ELEMENT (DEFINEID, ELEMENTID, ELEMENTORDER) VALUES (:D, :E, :O)", row);
}

void insModule(db::RoutineCall &c)
{
    const QVariantMap key{{"A", c.argInt("AAPPID")}, {"C", c.argInt("ACONFID")}};
    QVariant id = firstValue(c, "SELECT MODULEID FROM &schema.MODULE WHERE APPID = :A AND MODULECONFIGID = :C", key);
    QVariantMap row = key;
    row["N"] = c.arg("ANAME");
    row["D"] = c.arg("ADESC");
    if (id.isNull()) {
        row["ID"] = id = newId(c);
        c.send("INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME, MODULEDESC) "
               "VALUES (:ID, :A, :C, :N, :D)", row);
    }
    c.setResult(id);
}

// Links of modules and pools to a version: a second link replaces the first.
void linkVersionModule(db::RoutineCall &c)
{
    const QVariantMap key{{"M", c.argInt("AMOD")}, {"V", c.argInt("AAPPVER")}};
    c.send("DELETE FROM &schema.MODULE_VER WHERE MODULEID = :M AND APPLICATIONVERSIONID = :V", key);
    QVariantMap row = key;
    row["MV"] = intOrNull(c.arg("AMODVER"));
    c.send("INSERT INTO &schema.MODULE_VER (MODULEID, APPLICATIONVERSIONID, MODULEVERSION) VALUES (:M, :V, :MV)", row);
}

void insPoolHeader(db::RoutineCall &c)
{
    const QVariantMap key{{"M", c.argInt("AMODULE")}, {"C", c.argInt("ACONFIG")}};
    QVariant id = firstValue(c, "SELECT POOLID FROM &schema.POOLHEADER WHERE MODULEID = :M AND POOLCONFIGID = :C", key);
    if (id.isNull()) {
        QVariantMap row = key;
        row["ID"] = id = newId(c);
        row["N"] = c.arg("ANAME");
        row["D"] = c.arg("ADESC");
        c.send("INSERT INTO &schema.POOLHEADER (POOLID, MODULEID, POOLCONFIGID, POOLNAME, POOLDESC) "
               "VALUES (:ID, :M, :C, :N, :D)", row);
    }
    c.setResult(id);
}

void linkVersionPool(db::RoutineCall &c)
{
    const QVariantMap key{{"P", c.argInt("APOOL")}, {"V", c.argInt("AAPPVER")}};
    c.send("DELETE FROM &schema.POOL_VER WHERE POOLID = :P AND APPLICATIONVERSIONID = :V", key);
    QVariantMap row = key;
    row["PV"] = intOrNull(c.arg("APOOLVER"));
    c.send("INSERT INTO &schema.POOL_VER (POOLID, APPLICATIONVERSIONID, POOLVERSION) VALUES (:P, :V, :PV)", row);
}

// The models a version or a build runs on become models of the application
// type, so the model picker offers them.
void bindTermTypes(db::RoutineCall &c)
{
    std::unique_ptr<db::Query> q = c.query(
        "SELECT DISTINCT a.APPTYPEID, t.TERMINALTYPEID FROM &schema.VERSION_TERMINALTYPE t "
        "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
        "JOIN &schema.APPLICATION a ON a.APPID = v.APPID "
        "UNION SELECT DISTINCT a.APPTYPEID, t.TERMINALTYPEID FROM &schema.APPBUILD_TT t "
        "JOIN &schema.APPBUILD b ON b.APPBUILDID = t.APPBUILDID JOIN &schema.APPLICATION a ON a.APPID = b.APPID");
    if (!q->isActive())
        q->open();
    QList<QVariantMap> pairs;
    for (q->first(); !q->isEof(); q->next())
        pairs << QVariantMap{{"A", q->value("APPTYPEID")}, {"T", q->value("TERMINALTYPEID")}};
    for (const QVariantMap &p : pairs) {
        if (firstValue(c, "SELECT 1 FROM &schema.APPTYPE_TERMINALTYPE WHERE APPLICATIONTYPEID = :A AND TERMINALTYPEID = :T",
                       p).isNull())
            c.send("INSERT INTO &schema.APPTYPE_TERMINALTYPE (APPLICATIONTYPEID, TERMINALTYPEID) VALUES (:A, :T)", p);
    }
}

} // namespace

QList<PackageRoutine> pckConfigAppRoutines()
{
    const QString type = QStringLiteral("pck_Type");
    const QString terminal = QStringLiteral("PCK_TERMINAL");
    return {
        func(type, "f_AppClassExists", {in("ATYPE")}, appClassExists),
        func(kConfig, "f_InsApp", {text("ANAME"), text("ADESC"), in("ATYPE")}, insApp),
        func(kConfig, "f_InsAppVer", {in("AAPPID"), text("AVER"), text("ALETTER"), out("AEXISTOUT")}, insAppVer),
        func(terminal, "f_DefineTT", {in("APLATFORM"), in("AMODEL")}, defineTT),
        proc(kConfig, "p_InsLinkVerTT", {in("AVER"), in("ATT")}, linkVerTT),
        func(kConfig, "f_InsExtType",
             {text("ATYPENAME"), in("AAPPTYPE"), text("ATYPEDESC"), inOut("APARENT", FieldType::String)},
             [](db::RoutineCall &c) { insType(c, "EXT", "APARENT"); }),
        proc(kConfig, "p_InsExtType_Ver",
             {in("ATYPEID"), in("AAPPVER"), in("AAPPTYPE"), text("APARENT"), in("ADEFINE"), in("ALENVAL"),
              in("AMINVAL"), in("AMAXVAL")},
             [](db::RoutineCall &c) { insTypeVer(c, "APARENT", true); }),
        func(kConfig, "f_InsEnum",
             {text("ATYPENAME"), in("AAPPTYPE"), text("ATYPEDESC"), inOut("ATYPEPARENT", FieldType::String)},
             [](db::RoutineCall &c) { insType(c, "ENUM", "ATYPEPARENT"); }),
        proc(kConfig, "p_InsEnum_Ver",
             {in("ATYPEID"), in("AAPPVER"), in("AAPPTYPE"), text("ATYPEPARENT"), in("ALENVAL"), in("AMINVAL"),
              in("AMAXVAL")},
             [](db::RoutineCall &c) { insTypeVer(c, "ATYPEPARENT", false); }),
        func(kConfig, "f_InsItem", {in("AENUM"), in("AINDX"), text("ANAME"), text("ADESC"), text("AVAL"), in("AVER")},
             insItem),
        proc(kConfig, "p_InsLinkVerItem", {in("AITEM"), in("AVER")}, linkVerItem),
        func(kConfig, "f_InsDefinition", {}, insDefinition),
        func(kConfig, "f_InsDefineElement", {text("AACTION"), text("ATYPE"), text("ACLMNF"), text("ACLMNS")},
             insDefineElement),
        proc(kConfig, "p_InsDefineAfter", {in("ADEFINE"), in("AELEMENT")}, insDefineAfter),
        func(kConfig, "f_InsModule", {in("AAPPID"), text("ANAME"), text("ADESC"), in("ACONFID")}, insModule),
        proc(kConfig, "p_InsLinkVersionModule", {in("AMOD"), in("AAPPVER"), in("AMODVER")}, linkVersionModule),
        func(kConfig, "f_InsPoolHeader", {text("ANAME"), text("ADESC"), in("ACONFIG"), in("AMODULE")}, insPoolHeader),
        proc(kConfig, "p_InsLinkVersionPool", {in("APOOL"), in("AAPPVER"), in("APOOLVER")}, linkVersionPool),
        proc(QStringLiteral("terminal_binding_pack"), "bind_term_types_to_software", {}, bindTermTypes),
    };
}
