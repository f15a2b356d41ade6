// Software builds: builds and their versions and models, build sections and
// parameters, file groups, files and file bodies.

#include "parammodelroutines.h"
#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"

using namespace parammodel;
using db::FieldType;

namespace {

// Implements the stored routines a build import calls, as C++ functions that read named arguments
// from the routine call, run SQL through it and set a result. Import works in two stages: a
// find-or-add routine turns a configuration id into a row id, then a fill routine writes that
// item's description for one build and one version. The build id from f_InsBuild is what the link
// and fill routines expect as ABUILD. File bodies come last, because linking a body updates the
// row that p_FillFile wrote. No state is kept here between calls; everything lives in the tables.
const QString kSoft = QStringLiteral("pck_ConfigSoft");

// Describes a routine without a result: the flag is false and the result type stays Unknown. The
// package is fixed to kSoft, so a routine of another package has to be described in full.
PackageRoutine proc(const char *name, QList<db::ParamSpec> params, db::RoutineBody body)
{
    return {kSoft, QLatin1String(name), false, FieldType::Unknown, std::move(params), std::move(body)};
}

// Same as proc, but flagged as returning a value, and that value is an Integer. The bodies
// registered through it must therefore call setResult with a number, here an id or a 0/1 answer.
PackageRoutine func(const char *name, QList<db::ParamSpec> params, db::RoutineBody body)
{
    return {kSoft, QLatin1String(name), true, FieldType::Integer, std::move(params), std::move(body)};
}

// A build is loaded once: F_ISBUILD refuses a file whose build is there.
void insBuild(db::RoutineCall &c)
{
    // The id is taken before the insert because it is both the row's key and the result the caller
    // passes on as ABUILD.
    const qint64 id = newId(c);
    c.exec("INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME, APPBUILDDESC, DATELOAD) "
           "VALUES (:ID, :A, :C, :N, :D, :T)",
           {{"ID", id}, {"A", c.argInt("AAPPID")}, {"C", c.argInt("ACONFID")}, {"N", c.argString("ANAME")},
            {"D", c.arg("ADESC")}, {"T", QDateTime::currentDateTime()}});
    c.setResult(id);
}

void isBuild(db::RoutineCall &c)
{
    // ABUILD is compared with BUILDCONFIGID here, so it carries the configuration id given to
    // f_InsBuild as ACONFID, not the APPBUILDID that ABUILD means in the other routines. The
    // result is a count: 0 means the build may be loaded.
    c.setResult(firstValue(c, "SELECT COUNT(*) FROM &schema.APPBUILD WHERE BUILDCONFIGID = :C AND APPBUILDNAME = :N",
                           {{"C", c.argInt("ABUILD")}, {"N", c.argString("ABUILDNAME")}}).toLongLong());
}

// Adds a link row unless an identical one exists, so repeating a link call is harmless. The values
// pair with the columns by position and need at least as many entries. They must not be null: "=
// NULL" matches nothing in SQL, so a null would be inserted again each time.
void insertOnce(db::RoutineCall &c, const char *table, const QStringList &cols, const QVariantList &values)
{
    QStringList where, marks;
    QVariantMap row;
    for (int i = 0; i < cols.size(); ++i) {
        // Placeholders are numbered by position. For APPBUILD_VER with build 7 and version 3, the
        // test reads APPBUILDID = :V0 AND APPLICATIONVERSIONID = :V1, with V0 = 7 and V1 = 3; the
        // insert reuses the same marks and the same map.
        const QString mark = QStringLiteral("V%1").arg(i);
        where << cols[i] + QStringLiteral(" = :") + mark;
        marks << QLatin1Char(':') + mark;
        row[mark] = values[i];
    }
    const QString t = QStringLiteral("&schema.") + QLatin1String(table);
    // The query selects the constant 1, so a null answer can only mean that no row matched. Table
    // and column names are pasted into the text and must come from code, while values are always
    // bound.
    if (firstValue(c, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(t, where.join(" AND ")), row).isNull())
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(", "), marks.join(", ")), row);
}

void linkVerBuild(db::RoutineCall &c)
{
    insertOnce(c, "APPBUILD_VER", {"APPBUILDID", "APPLICATIONVERSIONID"}, {c.argInt("ABUILD"), c.argInt("AVER")});
}

void linkTTBuild(db::RoutineCall &c)
{
    insertOnce(c, "APPBUILD_TT", {"APPBUILDID", "APPLICATIONVERSIONID", "TERMINALTYPEID"},
               {c.argInt("ABUILD"), c.argInt("AVER"), c.argInt("ATT")});
}

// Sections, parameters, groups and files of an application are found again by
// configuration id; a build describes them per version.
void findOrAdd(db::RoutineCall &c, const char *table, const char *idColumn)
{
    const QString t = QStringLiteral("&schema.") + QLatin1String(table);
    const QVariantMap key{{"A", c.argInt("AAPPID")}, {"C", c.argInt("ACONFID")}};
    QVariant id = firstValue(c, QStringLiteral("SELECT %1 FROM %2 WHERE APPID = :A AND CONFIGID = :C")
                                    .arg(QLatin1String(idColumn), t), key);
    if (id.isNull()) {
        QVariantMap row = key;
        // The new id goes into both the bound row and the result variable, so found and added
        // items leave by the same setResult. The lookup map is copied first, since the SELECT has
        // no :ID to bind.
        row["ID"] = id = newId(c);
        c.exec(QStringLiteral("INSERT INTO %1 (%2, APPID, CONFIGID) VALUES (:ID, :A, :C)").arg(t, QLatin1String(idColumn)),
               row);
    }
    c.setResult(id);
}

// Writes a row by deleting the one with the same key and inserting it anew, so a repeated fill
// replaces the old description. Columns missing from the map are not carried over from the deleted
// row.
void replaceRow(db::RoutineCall &c, const char *table, const QStringList &keyCols, const QVariantMap &row)
{
    const QString t = QStringLiteral("&schema.") + QLatin1String(table);
    QStringList where;
    QVariantMap key;
    for (const QString &k : keyCols) {
        where << k + QStringLiteral(" = :") + k;
        // Each key column must also be in the row: a missing one would yield an empty value, the
        // DELETE would match nothing and the INSERT would omit the column.
        key[k] = row[k];
    }
    c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, where.join(" AND ")), key);
    QStringList cols, marks;
    // Names and marks are collected in one pass over the map, which keeps each column beside its
    // own value whatever the map's order.
    for (auto it = row.begin(); it != row.end(); ++it) {
        cols << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(", "), marks.join(", ")), row);
}

// A top-level item may arrive with a null parent or with -1; both are stored as NULL, so -1 never
// reaches PARENTID. A parent of 12 is stored as 12.
QVariant parentOrNull(db::RoutineCall &c)
{
    return c.isNull("APARENT") || c.argInt("APARENT") == -1 ? QVariant() : QVariant(c.argInt("APARENT"));
}

// The key is section, build and version together, so filling a section for one version leaves its
// descriptions for other versions and builds alone.
void fillSection(db::RoutineCall &c)
{
    replaceRow(c, "BUILDSECTION_VER", {"BSECTIONID", "APPBUILDID", "APPLICATIONVERSIONID"},
               {{"BSECTIONID", c.argInt("ASECID")}, {"APPBUILDID", c.argInt("ABUILD")},
                {"APPLICATIONVERSIONID", c.argInt("AVER")}, {"SECTIONNAME", c.arg("ANAME")},
                {"SECTIONDESC", c.arg("ADESC")}, {"SECTIONORDER", intOrNull(c.arg("AORDER"))},
                {"PARENTID", parentOrNull(c)}});
}

void fillParam(db::RoutineCall &c)
{
    replaceRow(c, "BUILDPARAM_VER", {"BPARAMID", "APPBUILDID", "APPLICATIONVERSIONID"},
               {{"BPARAMID", c.argInt("APARID")}, {"APPBUILDID", c.argInt("ABUILD")},
                {"APPLICATIONVERSIONID", c.argInt("AVER")}, {"PARAMNAME", c.arg("ANAME")},
                {"PARAMDESC", c.arg("ADESC")}, {"BSECTIONID", intOrNull(c.arg("ASECID"))},
                {"PARAMTYPE", c.arg("APTYPE")}, {"PARAMVALUE", c.arg("AVALUE")},
                {"PARAMORDER", intOrNull(c.arg("AORDER"))}});
}

void fillGroup(db::RoutineCall &c)
{
    replaceRow(c, "FILEGROUP_VER", {"GROUPID", "APPBUILDID", "APPLICATIONVERSIONID"},
               {{"GROUPID", c.argInt("AGROUPID")}, {"APPBUILDID", c.argInt("ABUILD")},
                {"APPLICATIONVERSIONID", c.argInt("AVER")}, {"GROUPNAME", c.arg("ANAME")},
                {"SYNCH", c.arg("ASYNCH")}, {"GROUPORDER", intOrNull(c.arg("AORDER"))}, {"PARENTID", parentOrNull(c)}});
}

// BODYID is written as NULL, so filling a file again also drops its link to a body.
// p_InsFileBodyLink has to run after this call, and again after each refill.
void fillFile(db::RoutineCall &c)
{
    replaceRow(c, "BUILDFILE_VER", {"FILEID", "APPBUILDID", "APPLICATIONVERSIONID"},
               {{"FILEID", c.argInt("AFILEID")}, {"APPBUILDID", c.argInt("ABUILD")},
                {"APPLICATIONVERSIONID", c.argInt("AVER")}, {"GROUPID", intOrNull(c.arg("AGROUPID"))},
                {"FILENAME", c.arg("ANAME")}, {"FILEDESC", c.arg("ADESC")}, {"FILESEQ", c.arg("ASEQ")},
                {"LOADTYPE", intOrNull(c.arg("ALOADTYPE"))}, {"BODYID", QVariant()}});
}

// A body with the same size and CRC-32 is stored once and shared.
void fileExists(db::RoutineCall &c)
{
    // The checksum is put in upper case here and in insFileBody, so "ab12" and "AB12" find the
    // same body. If several bodies match, the lowest BODYID is taken.
    const QVariant id = firstValue(c, "SELECT BODYID FROM &schema.FILEBODY WHERE BODYSIZE = :S AND CRC32 = :C ORDER BY BODYID",
                                   {{"S", c.argInt("ASIZE")}, {"C", c.argString("ACRC32").toUpper()}});
    // On a miss the out parameter is null and the result 0; the caller then needs f_InsFileBody to
    // obtain an id for the link.
    c.setOut("ABODYID", id);
    c.setResult(id.isNull() ? 0 : 1);
}

// Stores the body without looking for an equal one, so sharing depends on the caller asking
// f_FileExists first. Size and checksum are taken from the arguments, not computed from the bytes.
void insFileBody(db::RoutineCall &c)
{
    const qint64 id = newId(c);
    const QByteArray body = c.arg("ABODY").toByteArray();
    c.exec("INSERT INTO &schema.FILEBODY (BODYID, BODYSIZE, CRC32, BODY) VALUES (:ID, :S, :C, :B)",
           {{"ID", id}, {"S", c.argInt("ASIZE")}, {"C", c.argString("ACRC32").toUpper()}, {"B", body}});
    c.setResult(id);
}

void insFileBodyLink(db::RoutineCall &c)
{
    // An update only: if p_FillFile has not written the row for this file, build and version,
    // nothing matches and no link is stored.
    c.exec("UPDATE &schema.BUILDFILE_VER SET BODYID = :B WHERE FILEID = :F AND APPBUILDID = :BU "
           "AND APPLICATIONVERSIONID = :V",
           {{"B", c.argInt("ABODYID")}, {"F", c.argInt("AFILEID")}, {"BU", c.argInt("ABUILD")}, {"V", c.argInt("AVER")}});
}

// Configurations that follow a version's newest build are switched to it by
// the configurations' own packages; the parameter model keeps nothing to
// redefine here.
void reDefineConfig(db::RoutineCall &c)
{
    Q_UNUSED(c);
}

} // namespace

// Pairs each routine's name and parameter list with its body. Bodies fetch arguments by name, so a
// parameter renamed here must be renamed in the body too. The four find-or-add routines share one
// body, and small lambdas supply their table and id column.
QList<PackageRoutine> pckConfigSoftRoutines()
{
    return {
        {QStringLiteral("PCK_EXPORTXML"), QStringLiteral("F_ISBUILD"), true, FieldType::Integer,
         {in("ABUILD"), text("ABUILDNAME")}, isBuild},
        func("f_InsBuild", {in("ACONFID"), text("ANAME"), text("ADESC"), in("AAPPID")}, insBuild),
        proc("p_InsLinkVerBuild", {in("ABUILD"), in("AVER")}, linkVerBuild),
        proc("p_InsLinkTTBuild", {in("ABUILD"), in("AVER"), in("ATT")}, linkTTBuild),
        func("f_InsSection", {in("ACONFID"), in("AAPPID")}, [](db::RoutineCall &c) { findOrAdd(c, "BUILDSECTION", "BSECTIONID"); }),
        proc("p_FillSection", {in("ASECID"), in("AVER"), in("ABUILD"), text("ANAME"), text("ADESC"), in("AORDER"),
                               in("APARENT")}, fillSection),
        func("f_InsParam", {in("ACONFID"), in("AAPPID")}, [](db::RoutineCall &c) { findOrAdd(c, "BUILDPARAM", "BPARAMID"); }),
        proc("p_FillParam", {in("APARID"), in("AAPPID"), in("AVER"), in("ABUILD"), text("ANAME"), text("ADESC"),
                             in("ASECID"), text("APTYPE"), text("AVALUE"), in("AORDER")}, fillParam),
        func("f_InsGroup", {in("ACONFID"), in("AAPPID")}, [](db::RoutineCall &c) { findOrAdd(c, "FILEGROUP", "GROUPID"); }),
        proc("p_FillGroup", {in("AGROUPID"), in("AVER"), in("ABUILD"), text("ANAME"), text("ASYNCH"), in("AORDER"),
                             in("APARENT")}, fillGroup),
        func("f_InsFile", {in("ACONFID"), in("AAPPID")}, [](db::RoutineCall &c) { findOrAdd(c, "BUILDFILE", "FILEID"); }),
        proc("p_FillFile", {in("AFILEID"), in("AVER"), in("ABUILD"), in("AGROUPID"), text("ANAME"), text("ADESC"),
                            text("ASEQ"), in("ALOADTYPE")}, fillFile),
        func("f_FileExists", {in("AFILEID"), in("ASIZE"), text("ACRC32"), out("ABODYID")}, fileExists),
        func("f_InsFileBody", {in("AFILEID"), in("ASIZE"), text("ACRC32"), in("ABODY", FieldType::Blob)}, insFileBody),
        proc("p_InsFileBodyLink", {in("AFILEID"), in("AVER"), in("ABUILD"), in("ABODYID")}, insFileBodyLink),
        proc("p_ReDefineConfig", {in("ABUILD"), in("AVER")}, reDefineConfig),
    };
}
