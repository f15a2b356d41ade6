#include "appbuildroutines.h"

#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "routinecall.h"

#include <memory>

using parammodel::in;

namespace {

using db::FieldType;
using db::RoutineCall;

qint64 count(RoutineCall &c, const char *sql, const QVariantMap &params)
{
    return c.value(QLatin1String(sql), params).toLongLong();
}

// The first column of every row.
QList<qint64> idsOf(RoutineCall &c, const QString &sql, const QVariantMap &params)
{
    std::unique_ptr<db::Query> q = c.query(sql, params);
    if (!q->isActive())
        q->open();
    QList<qint64> ids;
    for (q->first(); !q->isEof(); q->next())
        ids << q->field(0)->value().toLongLong();
    return ids;
}

// A refusal the caller reports; the whole call is undone with it.
[[noreturn]] void refuse(const RoutineCall &c, const QString &why)
{
    throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(), why);
}

// ---- pck_AppBuild: what the build viewer shows ------------------------------------

// A node holds something when it has rows of its own or a child that holds something.
bool nodeNotEmpty(RoutineCall &c, const char *ownRows, const char *children, const QVariantMap &key, int depth = 0)
{
    // Parents come from the import's tree; a cycle would be a broken row, not a deep tree.
    if (depth > 64)
        return false;
    if (count(c, ownRows, key) > 0)
        return true;
    for (qint64 id : idsOf(c, QLatin1String(children), key)) {
        QVariantMap child = key;
        child[QStringLiteral("NODE")] = id;
        if (nodeNotEmpty(c, ownRows, children, child, depth + 1))
            return true;
    }
    return false;
}

QVariantMap nodeKey(RoutineCall &c, const char *node)
{
    return {{QStringLiteral("B"), c.argInt(QStringLiteral("ABUILD"))},
            {QStringLiteral("V"), c.argInt(QStringLiteral("AVER"))},
            {QStringLiteral("NODE"), c.argInt(QLatin1String(node))}};
}

void secNotEmpty(RoutineCall &c)
{
    c.setResult(nodeNotEmpty(c,
                             "SELECT COUNT(*) FROM &schema.BUILDPARAM_VER WHERE APPBUILDID = :B "
                             "AND APPLICATIONVERSIONID = :V AND BSECTIONID = :NODE",
                             "SELECT BSECTIONID AS ID FROM &schema.BUILDSECTION_VER WHERE APPBUILDID = :B "
                             "AND APPLICATIONVERSIONID = :V AND PARENTID = :NODE",
                             nodeKey(c, "ASEC"))
                    ? 1
                    : 0);
}

void groupNotEmpty(RoutineCall &c)
{
    c.setResult(nodeNotEmpty(c,
                             "SELECT COUNT(*) FROM &schema.BUILDFILE_VER WHERE APPBUILDID = :B "
                             "AND APPLICATIONVERSIONID = :V AND GROUPID = :NODE",
                             "SELECT GROUPID AS ID FROM &schema.FILEGROUP_VER WHERE APPBUILDID = :B "
                             "AND APPLICATIONVERSIONID = :V AND PARENTID = :NODE",
                             nodeKey(c, "AGROUP"))
                    ? 1
                    : 0);
}

// ---- PCK_EXPORTXML: deleting builds and versions ----------------------------------

void isVersionInTemplate(RoutineCall &c)
{
    c.setResult(count(c, "SELECT COUNT(*) FROM &schema.TEMPLATECONFIG WHERE APPLICATIONVERSIONID = :V",
                      {{QStringLiteral("V"), c.argInt(QStringLiteral("AVERSION"))}}));
}

void isAnyBuildInVersion(RoutineCall &c)
{
    c.setResult(count(c, "SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPLICATIONVERSIONID = :V",
                      {{QStringLiteral("V"), c.argInt(QStringLiteral("AVERSION"))}}));
}

// Templates carry no build here; a build is in use through the configurations made
// from templates.
void isBuildInTemplate(RoutineCall &c)
{
    c.setResult(count(c, "SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE APPBUILDID = :B",
                      {{QStringLiteral("B"), c.argInt(QStringLiteral("ACONFIG"))}}));
}

// Removes what the build says for one version; the build itself goes with its last
// version, and file bodies go once no build ships them any more.
void deleteBuildFromVersion(RoutineCall &c, qint64 build, qint64 version)
{
    const QVariantMap key{{QStringLiteral("B"), build}, {QStringLiteral("V"), version}};
    if (count(c, "SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE APPBUILDID = :B AND APPLICATIONVERSIONID = :V",
              key)
        > 0)
        refuse(c, QStringLiteral("terminal configurations use build %1 of version %2").arg(build).arg(version));
    const QList<qint64> bodies = idsOf(c,
                                       QStringLiteral("SELECT DISTINCT BODYID FROM &schema.BUILDFILE_VER "
                                                      "WHERE APPBUILDID = :B AND APPLICATIONVERSIONID = :V "
                                                      "AND BODYID IS NOT NULL"),
                                       key);
    for (const char *table : {"BUILDFILE_VER", "FILEGROUP_VER", "BUILDPARAM_VER", "BUILDSECTION_VER", "APPBUILD_TT",
                              "APPBUILD_VER"})
        c.exec(QStringLiteral("DELETE FROM &schema.%1 WHERE APPBUILDID = :B AND APPLICATIONVERSIONID = :V")
                   .arg(QLatin1String(table)),
               key);
    if (count(c, "SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPBUILDID = :B", key) == 0)
        c.exec(QStringLiteral("DELETE FROM &schema.APPBUILD WHERE APPBUILDID = :B"), {{QStringLiteral("B"), build}});
    for (qint64 body : bodies)
        c.exec(QStringLiteral("DELETE FROM &schema.FILEBODY WHERE BODYID = :ID AND NOT EXISTS "
                              "(SELECT 1 FROM &schema.BUILDFILE_VER WHERE BODYID = :ID)"),
               {{QStringLiteral("ID"), body}});
}

void delAppBuild(RoutineCall &c)
{
    deleteBuildFromVersion(c, c.argInt(QStringLiteral("ABUILD")),
                           c.argInt(QStringLiteral("AVERSION")));
}

void delAppBuildFromAllVersions(RoutineCall &c)
{
    const qint64 build = c.argInt(QStringLiteral("ABUILD"));
    const QList<qint64> versions = idsOf(
        c, QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.APPBUILD_VER WHERE APPBUILDID = :B"),
        {{QStringLiteral("B"), build}});
    for (qint64 version : versions)
        deleteBuildFromVersion(c, build, version);
}

// A version goes with everything it links to; the shared definitions stay for the
// other versions. A version still in use, or still holding builds, is refused.
void delAppVersion(RoutineCall &c)
{
    const qint64 version = c.argInt(QStringLiteral("AVERSION"));
    const QVariantMap key{{QStringLiteral("V"), version}};
    if (count(c, "SELECT COUNT(*) FROM &schema.TEMPLATECONFIG WHERE APPLICATIONVERSIONID = :V", key) > 0)
        refuse(c, QStringLiteral("templates use version %1").arg(version));
    if (count(c, "SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE APPLICATIONVERSIONID = :V", key) > 0)
        refuse(c, QStringLiteral("terminal configurations use version %1").arg(version));
    if (count(c, "SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPLICATIONVERSIONID = :V", key) > 0)
        refuse(c, QStringLiteral("version %1 still holds builds").arg(version));
    for (const char *table : {"VERSION_TERMINALTYPE", "PARAMTYPE_VER", "ITEM_VER", "MODULE_VER", "POOL_VER",
                              "SECTION_VER", "PARAM_VER", "REFPARAM_VER"})
        c.exec(QStringLiteral("DELETE FROM &schema.%1 WHERE APPLICATIONVERSIONID = :V").arg(QLatin1String(table)), key);
    if (c.exec(QStringLiteral("DELETE FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = :V"), key) == 0)
        refuse(c, QStringLiteral("version %1 does not exist").arg(version));
}

// ---- pck_TerminalConfig: which files of its build a configuration loads ----------

QVariantMap configFileKey(RoutineCall &c)
{
    return {{QStringLiteral("C"), c.argInt(QStringLiteral("ACONFIG"))}, {QStringLiteral("F"), c.argInt(QStringLiteral("AFILE"))}};
}

// A file the configuration has no row for is not exported.
void getAppBuildFileValue(RoutineCall &c)
{
    const QVariant v = c.value(QStringLiteral("SELECT FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :C "
                                              "AND FILEID = :F"),
                               configFileKey(c));
    c.setResult(v.isNull() ? 0 : v.toInt());
}

void setFileExport(RoutineCall &c, const QVariantMap &key, int value)
{
    QVariantMap row = key;
    row[QStringLiteral("E")] = value;
    if (c.exec(QStringLiteral("UPDATE &schema.CONFIGFILE SET FILEEXPORT = :E WHERE TERMINALCONFIGID = :C AND FILEID = :F"),
               row)
        == 0)
        c.exec(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID, FILEEXPORT) VALUES (:C, :F, :E)"), row);
}

void updConfigBuildFile(RoutineCall &c)
{
    const QVariantMap key = configFileKey(c);
    const QVariant v = c.value(QStringLiteral("SELECT FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :C "
                                              "AND FILEID = :F"),
                               key);
    setFileExport(c, key, v.isNull() || v.toInt() == 0 ? 1 : 0);
}

// The files of the groups below a synchronised group follow the group's own files.
void synchInheritGroup(RoutineCall &c)
{
    const QVariantMap node{{QStringLiteral("B"), c.argInt(QStringLiteral("ABUILD"))},
                           {QStringLiteral("V"), c.argInt(QStringLiteral("AVER"))},
                           {QStringLiteral("NODE"), c.argInt(QStringLiteral("AGROUP"))}};
    const QString filesOf = QStringLiteral("SELECT FILEID FROM &schema.BUILDFILE_VER WHERE APPBUILDID = :B "
                                           "AND APPLICATIONVERSIONID = :V AND GROUPID = :NODE ORDER BY FILEID");
    const QList<qint64> own = idsOf(c, filesOf, node);
    if (own.isEmpty())
        return;
    const qint64 config = c.argInt(QStringLiteral("ACONFIG"));
    const int value = c.value(QStringLiteral("SELECT COALESCE(MAX(FILEEXPORT), 0) FROM &schema.CONFIGFILE "
                                             "WHERE TERMINALCONFIGID = :C AND FILEID = :F"),
                              {{QStringLiteral("C"), config}, {QStringLiteral("F"), own.first()}})
                          .toInt();
    const QString groupsOf = QStringLiteral("SELECT GROUPID FROM &schema.FILEGROUP_VER WHERE APPBUILDID = :B "
                                            "AND APPLICATIONVERSIONID = :V AND PARENTID = :NODE");
    QList<qint64> groups = idsOf(c, groupsOf, node);
    // Parents come from the import's tree; the walk stops at a group seen before.
    QList<qint64> seen{node.value(QStringLiteral("NODE")).toLongLong()};
    while (!groups.isEmpty()) {
        const qint64 group = groups.takeFirst();
        if (seen.contains(group))
            continue;
        seen << group;
        QVariantMap child = node;
        child[QStringLiteral("NODE")] = group;
        for (qint64 file : idsOf(c, filesOf, child))
            setFileExport(c, {{QStringLiteral("C"), config}, {QStringLiteral("F"), file}}, value);
        groups += idsOf(c, groupsOf, child);
    }
}

// ---- PCK_HELPERS ------------------------------------------------------------------

// Fresh planner statistics for the tables a first parameter import filled.
void computeStats(RoutineCall &c)
{
    for (const char *table : {"APPLICATION", "APPLICATIONVERSION", "PARAM", "PARAM_VER", "TYPEIF", "PARAMSECTION",
                              "SECTION_VER", "ITEM", "ITEM_VER", "ARRAYROWLINK", "ARRAYROW", "TABLECELL"})
        c.exec(QStringLiteral("ANALYZE &schema.%1").arg(QLatin1String(table)));
}

} // namespace

QList<PackageRoutine> appBuildRoutines()
{
    const char *const xml = "PCK_EXPORTXML";
    return {
        packageFunction("pck_AppBuild", "f_SecNotEmpty", FieldType::Integer, {in("ABUILD"), in("AVER"), in("ASEC")},
                        secNotEmpty),
        packageFunction("pck_AppBuild", "f_GroupNotEmpty", FieldType::Integer,
                        {in("ABUILD"), in("AVER"), in("AGROUP")}, groupNotEmpty),
        packageFunction(xml, "F_ISVERSIONINTEMPLATE", FieldType::Integer, {in("AVERSION")}, isVersionInTemplate),
        packageFunction(xml, "F_ISANYBUILDINVERSION", FieldType::Integer, {in("AVERSION")}, isAnyBuildInVersion),
        packageFunction(xml, "F_ISBUILDINTEMPLATE", FieldType::Integer, {in("ACONFIG")}, isBuildInTemplate),
        packageProcedure(xml, "P_DELAPPBUILD", {in("ABUILD"), in("AVERSION")}, delAppBuild),
        packageProcedure(xml, "P_DELAPPBUILDFROMALLVERSIONS", {in("ABUILD")}, delAppBuildFromAllVersions),
        packageProcedure(xml, "P_DELAPPVERSION", {in("AVERSION")}, delAppVersion),
        packageProcedure("PCK_HELPERS", "p_compute_stats", {}, computeStats),
        packageFunction("pck_TerminalConfig", "f_GetAppBuildFileValue", FieldType::Integer, {in("ACONFIG"), in("AFILE")},
                        getAppBuildFileValue),
        packageProcedure("pck_TerminalConfig", "p_UpdConfigBuildFile", {in("ACONFIG"), in("AFILE")}, updConfigBuildFile),
        packageProcedure("pck_TerminalConfig", "p_SynchInheritGroup",
                         {in("ACONFIG"), in("ABUILD"), in("AVER"), in("AGROUP")}, synchInheritGroup),
    };
}
