// Sections, parameters, reference parameters, arrays and tables, and the
// closing steps of a parameter-file import.

#include "parammodelroutines.h"
#include "parammodelsql_p.h"
#include "parameditorroutines.h"

#include "error.h"
#include "field.h"
#include "query.h"

#include <QtCore/QCryptographicHash>

using namespace parammodel;
using db::FieldType;

namespace {

const QString kConfig = QStringLiteral("pck_Config");

PackageRoutine proc(const char *name, QList<db::ParamSpec> params, db::RoutineBody body)
{
    return {kConfig, QLatin1String(name), false, FieldType::Unknown, std::move(params), std::move(body)};
}

PackageRoutine func(const char *name, QList<db::ParamSpec> params, db::RoutineBody body,
                       FieldType result = FieldType::Integer)
{
    return {kConfig, QLatin1String(name), true, result, std::move(params), std::move(body)};
}

[[noreturn]] void refuse(db::RoutineCall &c, const QString &text)
{
    throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(), text);
}

// What identifies one definition of a parameter: every argument that shapes
// it. Versions that define a parameter alike share one TYPEIF row.
QString signatureOf(db::RoutineCall &c, const QStringList &names)
{
    QByteArray text;
    for (const QString &n : names) {
        text += n.toUtf8() + '=';
        text += c.isNull(n) ? QByteArray("\x01") : db::canonicalText(c.arg(n)).toUtf8();
        text += '\x1f';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

struct StoredParam
{
    qint64 id = 0;
    bool created = false; // no definition can name it yet
};

// The parameter, array or table of a module found by configuration id and
// enclosing parameter, created on first use and given the latest attributes.
StoredParam upsertParam(db::RoutineCall &c, const char *kind, const QVariant &config, const QVariant &parent,
                        const QVariantMap &attrs)
{
    const QVariantMap key{{"M", c.argInt("AMODULE")}, {"C", config.toLongLong()}, {"P", keyOf(parent)}};
    QVariant id = firstValue(c, "SELECT PARAMID FROM &schema.PARAM WHERE MODULEID = :M AND CONFIGID = :C "
                                "AND COALESCE(PARENTID, -1) = :P", key);
    QVariantMap row = attrs;
    row["M"] = key["M"];
    row["C"] = key["C"];
    row["PA"] = intOrNull(parent);
    row["K"] = QLatin1String(kind);
    const bool created = id.isNull();
    if (created) {
        row["ID"] = id = newId(c);
        c.send("INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, SECTIONID, PARAMNAME, "
               "PARAMDESC, INARRAY, PARAMORDER) VALUES (:ID, :M, :C, :PA, :K, :S, :N, :D, :IA, :O)", row);
    } else {
        row["ID"] = id;
        c.send("UPDATE &schema.PARAM SET PARAMKIND = :K, SECTIONID = :S, PARAMNAME = :N, PARAMDESC = :D, "
               "INARRAY = :IA, PARAMORDER = :O WHERE PARAMID = :ID AND MODULEID = :M AND CONFIGID = :C "
               "AND COALESCE(PARENTID, -1) = COALESCE(:PA, -1)", row);
    }
    return {id.toLongLong(), created};
}

// Whether versions may share a definition. A parameter's definition is all it is; an
// array's or a table's carries rows of their own (heads, pools, default data, cells),
// which every import writes afresh: one shared by two versions would let the import of
// one change the other's rows. Such a definition is reused only while nothing hangs on
// it yet (no version took it, no row names it).
enum class TypifSharing { SameSignature, UnusedOnly };

// The type of a parameter by name (TYPENAME :TN of the application type :TT, else a base
// type), worked out by the server while the definition is stored. A name neither knows
// stays as text only (TYPEID NULL): the file-operation documents name enumerations their
// own application type holds.
const QString kTypeOfName = QStringLiteral(
    "COALESCE((SELECT MIN(TYPEID) FROM &schema.PARAMTYPE WHERE TYPENAME = :TN AND APPTYPEID = :TT), "
    "(SELECT MIN(TYPEID) FROM &schema.PARAMTYPE WHERE TYPENAME = :TN AND APPTYPEID IS NULL))");

// The definition of a parameter with this signature: the one stored before when sharing
// allows, else a new one. typeName, when given, is the TYPEID column's TN and TT.
qint64 findOrAddTypif(db::RoutineCall &c, const StoredParam &param, const QString &signature, const QVariantMap &values,
                      TypifSharing sharing = TypifSharing::SameSignature, const QVariantMap &typeName = {})
{
    const qint64 paramId = param.id;
    static const QString unused = QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM &schema.PARAM_VER v WHERE v.PARAMID = t.PARAMID AND v.TYPEIFID = t.TYPEIFID)"
        " AND NOT EXISTS (SELECT 1 FROM &schema.ARRAYHEAD h WHERE h.TYPEIFID = t.TYPEIFID)"
        " AND NOT EXISTS (SELECT 1 FROM &schema.ARRAYPOOL a WHERE a.TYPEIFID = t.TYPEIFID)"
        " AND NOT EXISTS (SELECT 1 FROM &schema.ARRAYROWLINK l WHERE l.PARAMID = t.PARAMID AND l.TYPEIFID = t.TYPEIFID)"
        " AND NOT EXISTS (SELECT 1 FROM &schema.TABLEHEAD th WHERE th.TYPEIFID = t.TYPEIFID)"
        " AND NOT EXISTS (SELECT 1 FROM &schema.TABLECELL tc WHERE tc.TYPEIFID = t.TYPEIFID)");
    if (!param.created) {
        QString sql = QStringLiteral("SELECT t.TYPEIFID FROM &schema.TYPEIF t WHERE t.PARAMID = :P AND t.SIGNATURE = :S");
        if (sharing == TypifSharing::UnusedOnly)
            sql += unused;
        const QVariant found = firstValue(c, sql, {{"P", paramId}, {"S", signature}});
        if (!found.isNull())
            return found.toLongLong();
    }
    const qint64 id = newId(c);
    QStringList cols{"TYPEIFID", "PARAMID", "SIGNATURE"};
    QStringList marks{":TYPEIFID", ":PARAMID", ":SIGNATURE"};
    QVariantMap row{{"TYPEIFID", id}, {"PARAMID", paramId}, {"SIGNATURE", signature}};
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << QLatin1Char(':') + it.key();
        row[it.key()] = it.value();
    }
    if (!typeName.isEmpty()) {
        cols << QStringLiteral("TYPEID");
        marks << kTypeOfName;
        row.insert(typeName);
    }
    c.send(QStringLiteral("INSERT INTO &schema.TYPEIF (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")), row);
    return id;
}

QVariant sectionArg(db::RoutineCall &c, const char *name)
{
    return c.isNull(QLatin1String(name)) || c.argInt(QLatin1String(name)) < 1 ? QVariant() : QVariant(c.argInt(QLatin1String(name)));
}

// Sections are found again by module, parent and name, or by the name they
// had before (old_name), so a renamed section keeps its identity.
void insSection(db::RoutineCall &c)
{
    const QVariant parent = c.isNull("APARENT") || c.argInt("APARENT") == -1 ? QVariant() : QVariant(c.argInt("APARENT"));
    QVariantMap row{{"M", c.argInt("AMODULE")}, {"P", keyOf(parent)}, {"N", c.argString("ANAME")},
                    {"O", c.isNull("AOLDNAME") ? c.argString("ANAME") : c.argString("AOLDNAME")}};
    QVariant id = firstValue(c, "SELECT SECTIONID FROM &schema.PARAMSECTION WHERE MODULEID = :M "
                                "AND COALESCE(PARENTID, -1) = :P AND (SECTIONNAME = :N OR SECTIONNAME = :O) "
                                "ORDER BY SECTIONID", row);
    row.remove("P");
    row["PA"] = parent;
    row["I"] = intOrNull(c.arg("AINDX"));
    row["D"] = c.arg("ADESC");
    row["SO"] = intOrNull(c.arg("AORDER"));
    if (id.isNull()) {
        row["ID"] = id = newId(c);
        c.send("INSERT INTO &schema.PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, OLDNAME, SECTIONINDEX, "
               "SECTIONDESC, SECTIONORDER) VALUES (:ID, :M, :PA, :N, :O, :I, :D, :SO)", row);
    } else {
        row["ID"] = id;
        c.send("UPDATE &schema.PARAMSECTION SET SECTIONNAME = :N, OLDNAME = :O, SECTIONINDEX = :I, SECTIONDESC = :D, "
               "SECTIONORDER = :SO WHERE SECTIONID = :ID AND MODULEID = :M AND COALESCE(PARENTID, -1) = COALESCE(:PA, -1)",
               row);
    }
    c.setResult(id);
}

void linkVersionSection(db::RoutineCall &c)
{
    const QVariantMap key{{"S", c.argInt("ASEC")}, {"V", c.argInt("AVER")}};
    c.send("DELETE FROM &schema.SECTION_VER WHERE SECTIONID = :S AND APPLICATIONVERSIONID = :V", key);
    QVariantMap row = key;
    row["H"] = c.argInt("AHIDE");
    c.send("INSERT INTO &schema.SECTION_VER (SECTIONID, APPLICATIONVERSIONID, HIDE) VALUES (:S, :V, :H)", row);
}

void insParam(db::RoutineCall &c)
{
    const StoredParam param = upsertParam(c, "P", c.arg("ACONFIG"), c.arg("APARENT"),
        {{"S", sectionArg(c, "ASECTION")}, {"N", c.arg("ANAME")}, {"D", c.arg("ADESC")}, {"IA", c.argInt("AINARRAY")},
         {"O", intOrNull(c.arg("AORDER"))}});
    static const QStringList shape{"ATYPE", "ANAME", "ADESC", "ADEFINE", "ALENVAL", "AMINVAL", "AMAXVAL", "ADEFVAL",
                                   "AACTUALVAL", "ATEMPL", "AHIDE", "APADDING", "APOOLID", "APOOLIND", "APOOLBITIND"};
    const QVariantMap values{{"TYPENAME", c.arg("ATYPE")},
                             {"DEFVAL", c.arg("ADEFVAL")}, {"ACTUALVAL", c.arg("AACTUALVAL")},
                             {"PADDING", c.arg("APADDING")}, {"DEFINEID", intOrNull(c.arg("ADEFINE"))},
                             {"LENVAL", intOrNull(c.arg("ALENVAL"))}, {"MINVAL", intOrNull(c.arg("AMINVAL"))},
                             {"MAXVAL", intOrNull(c.arg("AMAXVAL"))}, {"TEMPL", c.argInt("ATEMPL")},
                             {"HIDE", c.argInt("AHIDE")}, {"POOLID", intOrNull(c.arg("APOOLID"))},
                             {"POOLIND", intOrNull(c.arg("APOOLIND"))}, {"POOLBITIND", intOrNull(c.arg("APOOLBITIND"))}};
    const QString typeName = c.argString("ATYPE");
    c.setOut("ATYPIFOUT", findOrAddTypif(c, param, signatureOf(c, shape), values, TypifSharing::SameSignature,
                                         {{"TN", typeName.isEmpty() ? QVariant() : QVariant(typeName)},
                                          {"TT", c.argInt("AAPPTYPE")}}));
    c.setOut("APARAMOUT", param.id);
}

// Called once per parameter and version of a file: one statement links the version to
// the definition, or moves its link there.
void linkVerParamDef(db::RoutineCall &c)
{
    c.send("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (:P, :V, :T) "
           "ON CONFLICT (PARAMID, APPLICATIONVERSIONID) DO UPDATE SET TYPEIFID = excluded.TYPEIFID",
           {{"P", c.argInt("APARAM")}, {"V", c.argInt("AVER")}, {"T", c.argInt("ATYPIF")}});
}

void insRefParam(db::RoutineCall &c)
{
    const QVariantMap key{{"M", c.argInt("AMODULE")}, {"C", keyOf(c.arg("ACONFIG"))}, {"P", keyOf(c.arg("APARENT"))}};
    QVariant id = firstValue(c, "SELECT REFID FROM &schema.REFPARAM WHERE MODULEID = :M AND COALESCE(CONFIGID, -1) = :C "
                                "AND COALESCE(PARENTID, -1) = :P", key);
    const QVariantMap row{{"M", key["M"]}, {"C", intOrNull(c.arg("ACONFIG"))}, {"PA", intOrNull(c.arg("APARENT"))},
                          {"S", sectionArg(c, "ASECTION")}, {"R", c.argInt("AREF")}, {"N", c.arg("ANAME")},
                          {"D", c.arg("ADESC")}, {"T", c.arg("ATYPENAME")}, {"DV", c.arg("ADEFVAL")},
                          {"AV", c.arg("AACTVAL")}, {"PD", c.arg("APADD")}, {"DF", intOrNull(c.arg("ADEFINE"))},
                          {"L", intOrNull(c.arg("ALENVAL"))}, {"MI", intOrNull(c.arg("AMINVAL"))},
                          {"MA", intOrNull(c.arg("AMAXVAL"))}, {"TE", c.argInt("ATEMPL")}, {"H", c.argInt("AHIDE")},
                          {"IA", c.argInt("AINARRAY")}, {"PI", intOrNull(c.arg("APOOLID"))},
                          {"PX", intOrNull(c.arg("APOOLIND"))}, {"PB", intOrNull(c.arg("APOOLBITIND"))},
                          {"O", intOrNull(c.arg("AORDER"))}};
    if (!id.isNull()) {
        QVariantMap r = row;
        r["ID"] = id;
        c.send("UPDATE &schema.REFPARAM SET SECTIONID = :S, REFCONFIGID = :R, PARAMNAME = :N, PARAMDESC = :D, "
               "TYPENAME = :T, DEFVAL = :DV, ACTUALVAL = :AV, PADDING = :PD, DEFINEID = :DF, LENVAL = :L, "
               "MINVAL = :MI, MAXVAL = :MA, TEMPL = :TE, HIDE = :H, INARRAY = :IA, POOLID = :PI, POOLIND = :PX, "
               "POOLBITIND = :PB, PARAMORDER = :O, CONFIGID = :C, PARENTID = :PA WHERE REFID = :ID AND MODULEID = :M", r);
    } else {
        id = newId(c);
        QVariantMap r = row;
        r["ID"] = id;
        c.send("INSERT INTO &schema.REFPARAM (REFID, MODULEID, CONFIGID, PARENTID, SECTIONID, REFCONFIGID, PARAMNAME, "
               "PARAMDESC, TYPENAME, DEFVAL, ACTUALVAL, PADDING, DEFINEID, LENVAL, MINVAL, MAXVAL, TEMPL, HIDE, INARRAY, "
               "POOLID, POOLIND, POOLBITIND, PARAMORDER) VALUES (:ID, :M, :C, :PA, :S, :R, :N, :D, :T, :DV, :AV, :PD, "
               ":DF, :L, :MI, :MA, :TE, :H, :IA, :PI, :PX, :PB, :O)", r);
    }
    c.setResult(id);
}

void linkVerParamRefDef(db::RoutineCall &c)
{
    const QVariantMap key{{"R", c.argInt("AREF")}, {"V", c.argInt("AVER")}};
    if (firstValue(c, "SELECT 1 FROM &schema.REFPARAM_VER WHERE REFID = :R AND APPLICATIONVERSIONID = :V", key).isNull())
        c.send("INSERT INTO &schema.REFPARAM_VER (REFID, APPLICATIONVERSIONID) VALUES (:R, :V)", key);
}

void insArrayStruct(db::RoutineCall &c)
{
    const StoredParam param = upsertParam(c, "A", c.arg("ACONFIG"), c.arg("APARENT"),
        {{"S", sectionArg(c, "ASEC")}, {"N", c.arg("ANAME")}, {"D", c.arg("ADESC")}, {"IA", c.argInt("AINARRAY")},
         {"O", intOrNull(c.arg("AORDER"))}});
    static const QStringList shape{"ANAME", "ADESC", "AELEMENTQNT", "AMAXQNT", "AISPOOL", "APOOLID", "APOOLIND",
                                   "ATEMPL", "AHIDE"};
    const QVariantMap values{{"ELEMENTQNT", intOrNull(c.arg("AELEMENTQNT"))}, {"MAXQNT", intOrNull(c.arg("AMAXQNT"))},
                             {"ISPOOL", intOrNull(c.arg("AISPOOL"))}, {"POOLID", intOrNull(c.arg("APOOLID"))},
                             {"POOLIND", intOrNull(c.arg("APOOLIND"))}, {"TEMPL", c.argInt("ATEMPL")},
                             {"HIDE", c.argInt("AHIDE")}};
    c.setOut("ATYPIFOUT", findOrAddTypif(c, param, signatureOf(c, shape), values, TypifSharing::UnusedOnly));
    c.setOut("APARAMOUT", param.id);
}

void insArrayHead(db::RoutineCall &c)
{
    const QVariantMap key{{"T", c.argInt("ATYPIF")}, {"C", c.argInt("ACHILD")}};
    const bool exists = !firstValue(c, "SELECT 1 FROM &schema.ARRAYHEAD WHERE TYPEIFID = :T AND CHILDID = :C", key).isNull();
    QVariantMap row = key;
    row["M"] = c.argInt("AMODULE");
    row["P"] = intOrNull(c.arg("APOOLID"));
    row["I"] = intOrNull(c.arg("AISINCINDEX"));
    row["B"] = intOrNull(c.arg("APOOLBITIND"));
    if (exists) {
        c.send("UPDATE &schema.ARRAYHEAD SET MODULEID = :M, POOLID = :P, ISINCINDEX = :I, POOLBITIND = :B "
               "WHERE TYPEIFID = :T AND CHILDID = :C", row);
        return;
    }
    row["O"] = firstValue(c, "SELECT COUNT(*) FROM &schema.ARRAYHEAD WHERE TYPEIFID = :T", {{"T", key["T"]}}).toLongLong() + 1;
    c.send("INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID, POOLID, ISINCINDEX, POOLBITIND) "
           "VALUES (:T, :C, :O, :M, :P, :I, :B)", row);
}

void insArrayStructPool(db::RoutineCall &c)
{
    const QVariantMap key{{"T", c.argInt("ATYPIF")}, {"P", c.argInt("APOOLID")}};
    c.send("DELETE FROM &schema.ARRAYPOOL WHERE TYPEIFID = :T AND POOLID = :P", key);
    QVariantMap row = key;
    row["S"] = intOrNull(c.arg("ASTARTIND"));
    row["M"] = c.argInt("AMODULE");
    c.send("INSERT INTO &schema.ARRAYPOOL (TYPEIFID, POOLID, STARTIND, MODULEID) VALUES (:T, :P, :S, :M)", row);
}

void paramConfigIdToId(db::RoutineCall &c)
{
    const QVariantMap key{{"M", c.argInt("AMODULE")}, {"C", c.argInt("ACONFIG")}, {"P", keyOf(c.arg("APARENT"))}};
    const QVariant id = firstValue(c, "SELECT PARAMID FROM &schema.PARAM WHERE MODULEID = :M AND CONFIGID = :C "
                                      "AND COALESCE(PARENTID, -1) = :P", key);
    if (id.isNull())
        refuse(c, QStringLiteral("Параметр с идентификатором %1 не описан в модуле").arg(key["C"].toLongLong()));
    c.setResult(id);
}

void getArrRLink(db::RoutineCall &c)
{
    const QVariantMap key{{"P", c.argInt("APARAMID")}, {"T", c.argInt("ATYPIF")}, {"L", keyOf(c.arg("APARENT"))},
                          {"R", c.argInt("AROWNUM")}};
    QVariant id = firstValue(c, "SELECT LINKID FROM &schema.ARRAYROWLINK WHERE PARAMID = :P AND TYPEIFID = :T "
                                "AND COALESCE(PARENTLINKID, -1) = :L AND ROWNUM_ = :R", key);
    if (id.isNull()) {
        id = newId(c);
        c.send("INSERT INTO &schema.ARRAYROWLINK (LINKID, PARAMID, TYPEIFID, PARENTLINKID, ROWNUM_) "
               "VALUES (:ID, :P, :T, :L, :R)",
               {{"ID", id}, {"P", key["P"]}, {"T", key["T"]}, {"L", intOrNull(c.arg("APARENT"))}, {"R", key["R"]}});
    }
    c.setResult(id);
}

void insArrayRow(db::RoutineCall &c)
{
    const QVariantMap key{{"L", c.argInt("ALINKID")}, {"C", c.argInt("APARAM")}};
    c.send("DELETE FROM &schema.ARRAYROW WHERE LINKID = :L AND PARAMCONFIGID = :C", key);
    QVariantMap row = key;
    row["P"] = c.argInt("APARENT");
    row["M"] = c.argInt("AMODULE");
    row["R"] = c.argInt("AROWNUM");
    row["V"] = c.arg("AVAL");
    c.send("INSERT INTO &schema.ARRAYROW (LINKID, PARAMCONFIGID, PARENTID, MODULEID, ROWNUM_, VAL) "
           "VALUES (:L, :C, :P, :M, :R, :V)", row);
}

void insTable(db::RoutineCall &c)
{
    const StoredParam param = upsertParam(c, "T", c.arg("ACONFIG"), c.arg("APARENT"),
        {{"S", sectionArg(c, "ASEC")}, {"N", c.arg("ANAME")}, {"D", c.arg("ADESC")}, {"IA", c.argInt("AINTABLE")},
         {"O", intOrNull(c.arg("AORDER"))}});
    static const QStringList shape{"ANAME", "ADESC", "ATEMPL", "AHIDE", "AINTABLE"};
    c.setOut("ATYPIFOUT", findOrAddTypif(c, param, signatureOf(c, shape),
                                         {{"TEMPL", c.argInt("ATEMPL")}, {"HIDE", c.argInt("AHIDE")}},
                                         TypifSharing::UnusedOnly));
    c.setOut("APARAMOUT", param.id);
}

void insTableDefine(db::RoutineCall &c)
{
    c.send("UPDATE &schema.TYPEIF SET COLMIN = :A, COLMAX = :B, STRMIN = :C, STRMAX = :D WHERE TYPEIFID = :T",
           {{"T", c.argInt("ATYPIF")}, {"A", intOrNull(c.arg("ACOLMIN"))}, {"B", intOrNull(c.arg("ACOLMAX"))},
            {"C", intOrNull(c.arg("ASTRMIN"))}, {"D", intOrNull(c.arg("ASTRMAX"))}});
}

void insTableHead(db::RoutineCall &c)
{
    const QVariantMap key{{"T", c.argInt("ATYPIF")}, {"C", c.argInt("ACOLNO")}};
    c.send("DELETE FROM &schema.TABLEHEAD WHERE TYPEIFID = :T AND COLNO = :C", key);
    QVariantMap row = key;
    row["P"] = c.argInt("APARAM");
    row["O"] = c.arg("AOLDNAME");
    row["N"] = c.arg("ANAME");
    row["D"] = c.arg("ADESC");
    c.send("INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, OLDNAME, HEADNAME, HEADDESC) "
           "VALUES (:T, :C, :P, :O, :N, :D)", row);
}

void insTableCell(db::RoutineCall &c)
{
    const QVariantMap key{{"T", c.argInt("ATYPIF")}, {"C", c.argInt("ACOLNO")}, {"S", c.argInt("ASTRNO")}};
    c.send("DELETE FROM &schema.TABLECELL WHERE TYPEIFID = :T AND COLNO = :C AND STRNO = :S", key);
    QVariantMap row = key;
    row["P"] = c.argInt("APARENT");
    row["CH"] = intOrNull(c.arg("ACHILD"));
    row["PD"] = c.arg("APADD");
    c.send("INSERT INTO &schema.TABLECELL (TYPEIFID, COLNO, STRNO, PARENTID, CHILDID, PADD) "
           "VALUES (:T, :C, :S, :P, :CH, :PD)", row);
}

// Array rows need nothing more once imported: their defaults are the stored rows. What
// the arrays tell is the version's conversion (terminal-group) array: its top array with
// a column of the version's terminal-identifier type ("TERMLIST"). The other versions of
// the application that have none yet (a file may name several) get theirs the same way.
void fillArray(db::RoutineCall &c)
{
    const qint64 last = c.argInt("AVER");
    auto versions = c.query("SELECT v.APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION v "
                            "JOIN &schema.APPLICATIONVERSION l ON l.APPID = v.APPID AND l.APPLICATIONVERSIONID = :V "
                            "WHERE v.APPLICATIONVERSIONID = :W OR v.CONVARRAYID IS NULL",
                            {{"V", last}, {"W", last}});
    QList<qint64> ids;
    for (versions->open(); !versions->isEof(); versions->next())
        ids << versions->value(QStringLiteral("APPLICATIONVERSIONID")).toLongLong();
    for (const qint64 version : ids) {
        const QVariant array = firstValue(c, "SELECT MIN(h.PARENTID) FROM &schema.V_HEADPARAM h "
                                             "JOIN &schema.PARAM p ON p.PARAMID = h.PARENTID AND p.PARENTID IS NULL "
                                             "WHERE h.APPLICATIONVERSIONID = :V AND h.PARAMTYPEID = :T",
                                          {{"V", version}, {"T", terminalListType(c, version)}});
        if (!array.isNull())
            c.send("UPDATE &schema.APPLICATIONVERSION SET CONVARRAYID = :A WHERE APPLICATIONVERSIONID = :V",
                   {{"A", array}, {"V", version}});
    }
}

// Every reference parameter of the version must name a parameter of the same
// module that the version holds; the reference keeps that parameter's id.
void restoreRefParams(db::RoutineCall &c)
{
    std::unique_ptr<db::Query> q = c.query(
        "SELECT r.REFID, r.MODULEID, r.REFCONFIGID, r.PARAMNAME FROM &schema.REFPARAM r "
        "JOIN &schema.REFPARAM_VER rv ON rv.REFID = r.REFID WHERE rv.APPLICATIONVERSIONID = :V",
        {{"V", c.argInt("AVER")}});
    if (!q->isActive())
        q->open();
    QList<QVariantMap> refs;
    for (q->first(); !q->isEof(); q->next())
        refs << QVariantMap{{"R", q->value("REFID")}, {"M", q->value("MODULEID")}, {"C", q->value("REFCONFIGID")},
                            {"N", q->value("PARAMNAME")}};
    for (const QVariantMap &r : refs) {
        const QVariant target = firstValue(c, "SELECT p.PARAMID FROM &schema.PARAM p JOIN &schema.PARAM_VER pv "
                                              "ON pv.PARAMID = p.PARAMID WHERE p.MODULEID = :M AND p.CONFIGID = :C "
                                              "AND pv.APPLICATIONVERSIONID = :V ORDER BY p.PARAMID",
                                           {{"M", r["M"]}, {"C", r["C"]}, {"V", c.argInt("AVER")}});
        if (target.isNull())
            refuse(c, QStringLiteral("Параметр-ссылка \"%1\" ссылается на параметр %2, которого нет в загружаемой версии!")
                          .arg(r["N"].toString()).arg(r["C"].toLongLong()));
        c.send("UPDATE &schema.REFPARAM SET TARGETPARAMID = :T WHERE REFID = :R", {{"T", target}, {"R", r["R"]}});
    }
}

// The version's parameters are loaded: a second parameter file for it is refused.
void changeParam(db::RoutineCall &c)
{
    c.send("UPDATE &schema.APPLICATIONVERSION SET PARAMSLOADED = 1 WHERE APPLICATIONVERSIONID = :V",
           {{"V", c.argInt("APPVERSIONID")}});
}

void paramIsLoaded(db::RoutineCall &c)
{
    const QVariant found = firstValue(c, "SELECT 1 FROM &schema.PARAM_VER WHERE PARAMID = :P AND APPLICATIONVERSIONID = :V",
                                      {{"P", c.argInt("AParamId")}, {"V", c.argInt("AVersion")}});
    c.setResult(!found.isNull());
}

void getAppVersion(db::RoutineCall &c)
{
    // APPID is the application's type (what parameters are typed by), REALAPPID
    // the application itself.
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral("SELECT v.VERSIONLETTER, v.APPLICATIONVERSIONID, a.APPTYPEID AS APPID, "
                               "v.APPID AS REALAPPID, a.APPNAME, v.APPVERSION || v.VERSIONLETTER AS APPVER "
                               "FROM &schema.APPLICATIONVERSION v JOIN &schema.APPLICATION a ON a.APPID = v.APPID "
                               "WHERE v.APPLICATIONVERSIONID = :V"),
                {{"V", c.argInt("AVersion")}});
}

} // namespace

QList<PackageRoutine> pckConfigParamRoutines()
{
    const QList<db::ParamSpec> insParamArgs{
        text("ATYPE"), in("AAPPTYPE"), in("AAPPVER"), in("AMODULE"), text("ANAME"), text("ADESC"), in("ADEFINE"),
        in("ALENVAL"), in("AMINVAL"), in("AMAXVAL"), text("ADEFVAL"), text("AACTUALVAL"), in("ATEMPL"), in("AHIDE"),
        text("APADDING"), in("ASECTION"), in("ACONFIG"), in("APOOLID"), in("APOOLIND"), in("APOOLBITIND"),
        in("AINARRAY"), in("APARENT"), in("AORDER"), out("ATYPIFOUT"), out("APARAMOUT")};
    return {
        func("f_InsSection", {text("ANAME"), text("AOLDNAME"), text("ADESC"), in("AINDX"), in("AORDER"), in("AMODULE"),
                              in("APARENT")}, insSection),
        proc("p_InsLinkVersionSection", {in("AVER"), in("ASEC"), in("AHIDE")}, linkVersionSection),
        proc("p_InsParam", insParamArgs, insParam),
        proc("p_InsLinkVerParamDef", {in("ATYPIF"), in("APARAM"), in("AVER")}, linkVerParamDef),
        func("f_InsRefParam", {in("AMODULE"), in("ASECTION"), in("ACONFIG"), text("ANAME"), text("ADESC"),
                               text("ATYPENAME"), text("ADEFVAL"), text("AACTVAL"), text("APADD"), in("ADEFINE"),
                               in("ALENVAL"), in("AMINVAL"), in("AMAXVAL"), in("ATEMPL"), in("AHIDE"), in("AINARRAY"),
                               in("APOOLID"), in("APOOLIND"), in("APOOLBITIND"), in("APARENT"), in("AORDER"),
                               in("AREF")}, insRefParam),
        proc("p_InsLinkVerParamRefDef", {in("AREF"), in("AVER")}, linkVerParamRefDef),
        func("f_ParamIsLoaded", {in("AParamId"), in("AVersion")}, paramIsLoaded, FieldType::Boolean),
        proc("p_InsArrayStruct", {text("ANAME"), in("ACONFIG"), text("ADESC"), in("ASEC"), in("AMODULE"), in("AINARRAY"),
                                  in("APARENT"), in("AORDER"), in("AELEMENTQNT"), in("AMAXQNT"), in("AISPOOL"),
                                  in("APOOLID"), in("APOOLIND"), in("ATEMPL"), in("AHIDE"), out("ATYPIFOUT"),
                                  out("APARAMOUT")}, insArrayStruct),
        proc("p_InsArrayHead", {in("ATYPIF"), in("APARENT"), in("ACHILD"), in("AMODULE"), in("APOOLID"),
                                in("AISINCINDEX"), in("APOOLBITIND")}, insArrayHead),
        proc("p_InsArrayStructPool", {in("ATYPIF"), in("AMODULE"), in("APOOLID"), in("ASTARTIND")}, insArrayStructPool),
        func("f_ParamConfigIDToID", {in("ACONFIG"), in("AMODULE"), in("APARENT")}, paramConfigIdToId),
        func("f_GetArrRLink", {in("APARAMID"), in("ATYPIF"), in("APARENT"), in("AROWNUM")}, getArrRLink),
        proc("p_InsArrayRow", {in("APARAM"), in("AMODULE"), in("APARENT"), text("AVAL"), in("AROWNUM"), in("ALINKID")},
             insArrayRow),
        proc("p_InsTable", {text("ANAME"), in("ACONFIG"), text("ADESC"), in("ASEC"), in("AMODULE"), in("AINTABLE"),
                            in("APARENT"), in("AORDER"), in("ATEMPL"), in("AHIDE"), out("ATYPIFOUT"), out("APARAMOUT")},
             insTable),
        proc("p_InsTableDefine", {in("ATYPIF"), in("ACOLMIN"), in("ACOLMAX"), in("ASTRMIN"), in("ASTRMAX")}, insTableDefine),
        proc("p_InsTableHead", {in("APARAM"), in("ATYPIF"), text("AOLDNAME"), text("ANAME"), in("ACOLNO"), text("ADESC")},
             insTableHead),
        proc("p_InsTableCell", {in("ATYPIF"), in("ACHILD"), in("APARENT"), in("ACOLNO"), in("ASTRNO"), text("APADD")},
             insTableCell),
        proc("p_FillArray", {in("AVER")}, fillArray),
        proc("p_RestoreRefParams", {in("AVER")}, restoreRefParams),
        proc("p_ChangeParam", {in("APPVERSIONID")}, changeParam),
        func("f_GetAppVersion", {in("AVersion")}, getAppVersion, FieldType::Cursor),
    };
}
