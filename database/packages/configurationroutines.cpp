#include "configurationroutines.h"

#include "error.h"
#include "query.h"
#include "routinecall.h"

#include <QtCore/QHash>

// A configuration's body is what the export writes: its modules, pools, resolved
// parameter values and files (LOADSERVER.md). These routines make, copy, move and drop
// it; none of them commits.

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

const char *const s_package = "PCK_TERMINALCONFIG";

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QLatin1String(name), type, ParamDirection::In, {}, false};
}

ParamSpec out(const char *name, FieldType type = FieldType::Integer)
{
    return {QLatin1String(name), type, ParamDirection::Out, {}, false};
}

QString arg(const char *name)
{
    return QLatin1String(name);
}

[[noreturn]] void refuse(const RoutineCall &call, int code, const QString &what)
{
    throw db::Error(code, call.routineName(), what);
}

// The application version of a configuration; 1403 when there is no such configuration.
qint64 versionOfConfig(RoutineCall &c, qint64 config)
{
    const QVariant v = c.value(QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TERMINALCONFIG "
                                              "WHERE TERMINALCONFIGID = :C"),
                               {{QStringLiteral("C"), config}});
    if (v.isNull())
        refuse(c, db::ErrorCode::NoDataFound, QStringLiteral("configuration %1 does not exist").arg(config));
    return v.toLongLong();
}

// ---- array rows ------------------------------------------------------------------
// A configuration's array cell (CONFIGARRAYROW) is named by its own id, the cells of one
// row share the row's link, and a nested row names the link of its outer row. Rows taken
// from another configuration or from a template therefore get new cell ids and row
// links (SQ_CONFIGARRAYROW), nested rows the new link of their outer row: the editors
// write a cell by its id, so a cell without one could not be edited, and a shared id
// would let an edit of one configuration land in the other.

const char *const s_cellColumns[] = {"ARRAYPARAMID", "PARENTLINKID", "ROWNUMBER", "CELLSEQ", "TYPIFICATIONCLASS",
                                     "PARAMID", "PARAMID_CONFIG", "ARRRLINKID", "POOLHEADERINDEX", "BASETYPE",
                                     "CELLVALUE", "LENGTHVALUE", "BITINDEX", "ISINCINDEX"};

// The new links of the rows being copied: one per source link, and one per row of a
// source that never had a link (its cells share array, outer row and row number).
class LinkMap
{
public:
    explicit LinkMap(RoutineCall &c) : m_call(c) {}

    QVariant rowLink(const QVariantMap &cell)
    {
        const QVariant link = cell.value(QStringLiteral("ARRRLINKID"));
        if (!link.isNull() && link.toLongLong() >= 0)
            return mapped(QStringLiteral("L%1").arg(link.toLongLong()));
        return mapped(QStringLiteral("R%1/%2/%3")
                          .arg(cell.value(QStringLiteral("ARRAYPARAMID")).toLongLong())
                          .arg(cell.value(QStringLiteral("PARENTLINKID")).toLongLong())
                          .arg(cell.value(QStringLiteral("ROWNUMBER")).toLongLong()));
    }
    // -1 stays the mark of a top row.
    QVariant parentLink(const QVariant &link)
    {
        return link.isNull() || link.toLongLong() < 0 ? QVariant(-1) : mapped(QStringLiteral("L%1").arg(link.toLongLong()));
    }

private:
    QVariant mapped(const QString &key)
    {
        auto it = m_links.find(key);
        if (it == m_links.end())
            it = m_links.insert(key, m_call.nextId(QStringLiteral("SQ_CONFIGARRAYROW")));
        return *it;
    }

    RoutineCall &m_call;
    QHash<QString, qint64> m_links;
};

// Adds to the configuration the common cells SourceSql gives (columns s_cellColumns).
void insertArrayCells(RoutineCall &c, qint64 config, const QString &sourceSql, const QVariantMap &params)
{
    auto q = c.query(sourceSql, params);
    q->open();
    QList<QVariantMap> cells;
    for (; !q->isEof(); q->next()) {
        QVariantMap cell;
        for (const char *column : s_cellColumns)
            cell.insert(QLatin1String(column), q->value(QLatin1String(column)));
        cells << cell;
    }
    LinkMap links(c);
    for (QVariantMap cell : std::as_const(cells)) {
        cell.insert(QStringLiteral("ARRAYROWID"), c.nextId(QStringLiteral("SQ_CONFIGARRAYROW")));
        cell.insert(QStringLiteral("TERMINALCONFIGID"), config);
        cell.insert(QStringLiteral("PARENTLINKID"), links.parentLink(cell.value(QStringLiteral("PARENTLINKID"))));
        cell.insert(QStringLiteral("ARRRLINKID"), links.rowLink(cell));
        c.exec(QStringLiteral("INSERT INTO &schema.CONFIGARRAYROW (ARRAYROWID, TERMINALCONFIGID, ARRAYPARAMID, PARENTLINKID, "
                              "ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, ARRRLINKID, POOLHEADERINDEX, "
                              "BASETYPE, CELLVALUE, LENGTHVALUE, BITINDEX, ISINCINDEX) VALUES (:ARRAYROWID, :TERMINALCONFIGID, "
                              ":ARRAYPARAMID, :PARENTLINKID, :ROWNUMBER, :CELLSEQ, :TYPIFICATIONCLASS, :PARAMID, "
                              ":PARAMID_CONFIG, :ARRRLINKID, :POOLHEADERINDEX, :BASETYPE, :CELLVALUE, :LENGTHVALUE, "
                              ":BITINDEX, :ISINCINDEX)"),
               cell);
    }
}

// The rows of the configuration's template, with the cells in the shape the export
// reads for the configuration's version (as a row the array editor adds).
void fillArrayRows(RoutineCall &c, qint64 config)
{
    insertArrayCells(
        c, config,
        QStringLiteral("SELECT ta.ARRAYPARAMID, ta.PARENTLINKID, ta.ROWNUMBER, ta.CELLSEQ, "
                       "CASE p.PARAMKIND WHEN 'A' THEN 'ARRAY' WHEN 'T' THEN 'TABLE' ELSE 'PARAM' END AS TYPIFICATIONCLASS, "
                       "ta.PARAMID, p.CONFIGID AS PARAMID_CONFIG, ta.ARRRLINKID, -1 AS POOLHEADERINDEX, "
                       "COALESCE(parent.TYPENAME, pt.TYPENAME, ti.TYPENAME) AS BASETYPE, ta.CELLVALUE, "
                       "ti.LENVAL AS LENGTHVALUE, COALESCE(ah.POOLBITIND, -1) AS BITINDEX, "
                       "COALESCE(ah.ISINCINDEX, 0) AS ISINCINDEX "
                       "FROM &schema.TERMINALCONFIG tc "
                       "JOIN &schema.TEMPLATEARRAYROW ta ON ta.TEMPLATECONFIGID = tc.TEMPLATECONFIGID "
                       "JOIN &schema.PARAM_VER apv ON apv.PARAMID = ta.ARRAYPARAMID "
                       "AND apv.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                       "JOIN &schema.ARRAYHEAD ah ON ah.TYPEIFID = apv.TYPEIFID AND ah.CHILDID = ta.PARAMID "
                       "JOIN &schema.PARAM p ON p.PARAMID = ta.PARAMID "
                       "JOIN &schema.PARAM_VER pv ON pv.PARAMID = ta.PARAMID AND pv.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                       "JOIN &schema.TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID "
                       "LEFT JOIN &schema.PARAMTYPE pt ON pt.TYPEID = ti.TYPEID "
                       "LEFT JOIN &schema.PARAMTYPE parent ON parent.TYPEID = pt.PARENTTYPEID AND pt.TYPEKIND <> 'BASE' "
                       "WHERE tc.TERMINALCONFIGID = :C"),
        {{QStringLiteral("C"), config}});
}

// Rows that belong to one terminal stay with the source's terminals, which the
// destination does not have: rows holding one terminal's value, and the rows of the
// version's terminal-group array (a row per terminal of the group, the terminal in a
// cell) with the rows nested in them.
void copyArrayRows(RoutineCall &c, qint64 src, qint64 dest)
{
    QStringList columns;
    for (const char *column : s_cellColumns)
        columns << QStringLiteral("ca.%1 AS %1").arg(QLatin1String(column));
    insertArrayCells(
        c, dest,
        QStringLiteral("WITH RECURSIVE GROUPROWS (LINKID) AS ("
                       "SELECT ca.ARRRLINKID FROM &schema.CONFIGARRAYROW ca "
                       "JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = ca.TERMINALCONFIGID "
                       "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                       "WHERE ca.TERMINALCONFIGID = :S AND ca.ARRAYPARAMID = v.CONVARRAYID AND ca.ARRRLINKID >= 0 "
                       "UNION SELECT ca.ARRRLINKID FROM &schema.CONFIGARRAYROW ca "
                       "JOIN GROUPROWS g ON ca.PARENTLINKID = g.LINKID "
                       "WHERE ca.TERMINALCONFIGID = :S AND ca.ARRRLINKID >= 0) "
                       "SELECT %1 FROM &schema.CONFIGARRAYROW ca "
                       "JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = ca.TERMINALCONFIGID "
                       "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                       "WHERE ca.TERMINALCONFIGID = :S AND ca.TERMINALID IS NULL "
                       "AND (v.CONVARRAYID IS NULL OR ca.ARRAYPARAMID <> v.CONVARRAYID) "
                       "AND ca.PARENTLINKID NOT IN (SELECT LINKID FROM GROUPROWS)")
            .arg(columns.join(QStringLiteral(", "))),
        {{QStringLiteral("S"), src}});
}

// ---- the body --------------------------------------------------------------------

// The modules and pools of the version, its plain parameters with the values of the
// configuration's template (the version's default where the template has none) and
// the template's array rows, in the shape the export reads. The base type is the type's own name for a
// base type, else its parent's (an enumeration is sent as its base type).
enum class ArrayRows { Replace, Keep };

void fillBody(RoutineCall &c, qint64 config, qint64 version, ArrayRows rows = ArrayRows::Replace)
{
    const QVariantMap ids{{QStringLiteral("C"), config}, {QStringLiteral("V"), version}};
    c.exec(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) "
                          "SELECT :C, MODULEID FROM &schema.MODULE_VER WHERE APPLICATIONVERSIONID = :V"),
           ids);
    c.exec(QStringLiteral("INSERT INTO &schema.CONFIGPOOL (TERMINALCONFIGID, MODULEID, POOLID, UNLOAD) "
                          "SELECT :C, ph.MODULEID, ph.POOLID, 1 FROM &schema.POOLHEADER ph "
                          "JOIN &schema.POOL_VER pv ON pv.POOLID = ph.POOLID AND pv.APPLICATIONVERSIONID = :V "
                          "JOIN &schema.MODULE_VER mv ON mv.MODULEID = ph.MODULEID AND mv.APPLICATIONVERSIONID = :V"),
           ids);
    c.exec(QStringLiteral(
               "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, "
               "POOLHEADERINDEX, POOLHEADERBITINDEX, TYPIFICATIONCLASS, INARRAY, BASETYPE, LENGTHVALUE, PARAMVALUE) "
               "SELECT :C, p.MODULEID, p.PARAMID, p.CONFIGID, COALESCE(ph.POOLID, -1), COALESCE(t.POOLIND, -1), "
               "COALESCE(t.POOLBITIND, -1), 'PARAM', 0, COALESCE(parent.TYPENAME, pt.TYPENAME, t.TYPENAME), t.LENVAL, "
               "CASE WHEN tp.PARAMID IS NULL THEN COALESCE(t.ACTUALVAL, t.DEFVAL) ELSE tp.PARAMVALUE END "
               "FROM &schema.PARAM p "
               "JOIN &schema.PARAM_VER v ON v.PARAMID = p.PARAMID AND v.APPLICATIONVERSIONID = :V "
               "JOIN &schema.TYPEIF t ON t.TYPEIFID = v.TYPEIFID "
               "JOIN &schema.MODULE_VER mv ON mv.MODULEID = p.MODULEID AND mv.APPLICATIONVERSIONID = :V "
               "LEFT JOIN &schema.PARAMTYPE pt ON pt.TYPEID = t.TYPEID "
               "LEFT JOIN &schema.PARAMTYPE parent ON parent.TYPEID = pt.PARENTTYPEID AND pt.TYPEKIND <> 'BASE' "
               "LEFT JOIN &schema.POOLHEADER ph ON ph.MODULEID = p.MODULEID AND ph.POOLCONFIGID = t.POOLID "
               "LEFT JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = :C "
               "LEFT JOIN &schema.TEMPLATEPARAM tp ON tp.TEMPLATECONFIGID = tc.TEMPLATECONFIGID AND tp.PARAMID = p.PARAMID "
               "WHERE p.PARAMKIND = 'P' AND p.PARENTID IS NULL AND p.INARRAY = 0"),
           ids);
    // The top arrays, so that the export writes their rows; an array packed into a pool
    // header (ARRAYPOOL) below, as the export's pool array.
    c.exec(QStringLiteral(
               "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, "
               "TYPIFICATIONCLASS, INARRAY) "
               "SELECT :C, p.MODULEID, p.PARAMID, p.CONFIGID, COALESCE(ph.POOLID, -1), 'ARRAY', 0 "
               "FROM &schema.PARAM p "
               "JOIN &schema.PARAM_VER v ON v.PARAMID = p.PARAMID AND v.APPLICATIONVERSIONID = :V "
               "JOIN &schema.TYPEIF t ON t.TYPEIFID = v.TYPEIFID "
               "JOIN &schema.MODULE_VER mv ON mv.MODULEID = p.MODULEID AND mv.APPLICATIONVERSIONID = :V "
               "LEFT JOIN &schema.POOLHEADER ph ON ph.MODULEID = p.MODULEID AND ph.POOLCONFIGID = t.POOLID "
               "WHERE p.PARAMKIND = 'A' AND p.PARENTID IS NULL AND p.INARRAY = 0 "
               "AND NOT EXISTS (SELECT 1 FROM &schema.ARRAYPOOL ap WHERE ap.TYPEIFID = t.TYPEIFID)"),
           ids);
    // A pool array's cells go to the header bytes of its (first) pool from its start index
    // on; its row count goes where the array's own target says, in that pool when it
    // names none.
    c.exec(QStringLiteral(
               "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, "
               "POOLID_REAL_APOOL, POOLHEADERINDEX, POOLHEADERINDEX_APOOL, TYPIFICATIONCLASS, INARRAY) "
               "SELECT :C, p.MODULEID, p.PARAMID, p.CONFIGID, COALESCE(cnt.POOLID, aph.POOLID), aph.POOLID, "
               "COALESCE(ap.STARTIND, -1), COALESCE(t.POOLIND, -1), 'APOOL', 0 "
               "FROM &schema.PARAM p "
               "JOIN &schema.PARAM_VER v ON v.PARAMID = p.PARAMID AND v.APPLICATIONVERSIONID = :V "
               "JOIN &schema.TYPEIF t ON t.TYPEIFID = v.TYPEIFID "
               "JOIN &schema.MODULE_VER mv ON mv.MODULEID = p.MODULEID AND mv.APPLICATIONVERSIONID = :V "
               "JOIN &schema.ARRAYPOOL ap ON ap.TYPEIFID = t.TYPEIFID "
               "AND ap.POOLID = (SELECT MIN(f.POOLID) FROM &schema.ARRAYPOOL f WHERE f.TYPEIFID = t.TYPEIFID) "
               "JOIN &schema.POOLHEADER aph ON aph.MODULEID = p.MODULEID AND aph.POOLCONFIGID = ap.POOLID "
               "LEFT JOIN &schema.POOLHEADER cnt ON cnt.MODULEID = p.MODULEID AND cnt.POOLCONFIGID = t.POOLID "
               "WHERE p.PARAMKIND = 'A' AND p.PARENTID IS NULL AND p.INARRAY = 0"),
           ids);
    if (rows == ArrayRows::Replace)
        fillArrayRows(c, config);
    // Every parameter starts as one the terminals get.
    c.exec(QStringLiteral("INSERT INTO &schema.PARAM_LOAD_SETTINGS (TERMINAL_CONFIG_ID, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID) "
                          "SELECT TERMINALCONFIGID, PARAMID, 1, MODULEID FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C"),
           {{QStringLiteral("C"), config}});
}

void dropBody(RoutineCall &c, qint64 config, ArrayRows rows = ArrayRows::Replace)
{
    const QVariantMap id{{QStringLiteral("C"), config}};
    for (const char *table : {"CONFIGFILE", "CONFIGARRAYROW", "CONFIGPARAM", "CONFIGPOOL", "CONFIGMODULE"})
        if (rows == ArrayRows::Replace || qstrcmp(table, "CONFIGARRAYROW") != 0)
            c.exec(QStringLiteral("DELETE FROM &schema.%1 WHERE TERMINALCONFIGID = :C").arg(QLatin1String(table)), id);
    c.exec(QStringLiteral("DELETE FROM &schema.PARAM_LOAD_SETTINGS WHERE TERMINAL_CONFIG_ID = :C"), id);
}

// The files of the configuration's build in its version, every one exported.
void fillFiles(RoutineCall &c, qint64 config)
{
    const QVariantMap id{{QStringLiteral("C"), config}};
    c.exec(QStringLiteral("DELETE FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :C"), id);
    c.exec(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID, FILEEXPORT) "
                          "SELECT tc.TERMINALCONFIGID, bv.FILEID, 1 FROM &schema.TERMINALCONFIG tc "
                          "JOIN &schema.BUILDFILE_VER bv ON bv.APPBUILDID = tc.APPBUILDID "
                          "AND bv.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                          "WHERE tc.TERMINALCONFIGID = :C"),
           id);
}

// ---- routines ----------------------------------------------------------------------

void insConfig(RoutineCall &c)
{
    const qint64 templ = c.argInt(arg("ATEMPL"));
    const QVariant version = c.value(QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG "
                                                    "WHERE TEMPLATECONFIGID = :T"),
                                     {{QStringLiteral("T"), templ}});
    if (version.isNull())
        refuse(c, db::ErrorCode::NoDataFound, QStringLiteral("template %1 does not exist").arg(templ));
    const qint64 id = c.nextId(QStringLiteral("SQ_TERMINALCONFIG"));
    c.exec(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                          "LOADMODE, TERMINALCONFIGDESC, DATECREATE) VALUES (:ID, :T, :V, 0, :D, &sysdate)"),
           {{QStringLiteral("ID"), id},
            {QStringLiteral("T"), templ},
            {QStringLiteral("V"), version},
            {QStringLiteral("D"), c.arg(arg("ADESC"))}});
    c.setOut(arg("AVER"), version);
    c.setResult(id);
}

void insConfigBody(RoutineCall &c)
{
    const qint64 config = c.argInt(arg("ACONFIG"));
    const qint64 version = c.argInt(arg("AVERSION"));
    if (versionOfConfig(c, config) != version)
        refuse(c, db::ErrorCode::CheckViolated,
               QStringLiteral("configuration %1 does not belong to version %2").arg(config).arg(version));
    dropBody(c, config);
    fillBody(c, config, version);
}

// The destination takes the source's body.
void copyConfig(RoutineCall &c)
{
    const qint64 src = c.argInt(arg("P_SRC"));
    const qint64 dest = c.argInt(arg("P_DEST"));
    if (versionOfConfig(c, src) != versionOfConfig(c, dest))
        refuse(c, db::ErrorCode::CheckViolated,
               QStringLiteral("configurations %1 and %2 belong to different versions").arg(src).arg(dest));
    dropBody(c, dest);
    const QVariantMap ids{{QStringLiteral("S"), src}, {QStringLiteral("D"), dest}};
    c.exec(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) "
                          "SELECT :D, MODULEID FROM &schema.CONFIGMODULE WHERE TERMINALCONFIGID = :S"),
           ids);
    c.exec(QStringLiteral("INSERT INTO &schema.CONFIGPOOL (TERMINALCONFIGID, MODULEID, POOLID, UNLOAD) "
                          "SELECT :D, MODULEID, POOLID, UNLOAD FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = :S"),
           ids);
    c.exec(QStringLiteral(
               "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, "
               "POOLID_REAL_APOOL, POOLHEADERINDEX, POOLHEADERBITINDEX, POOLHEADERINDEX_APOOL, TYPIFICATIONCLASS, "
               "INARRAY, BASETYPE, LENGTHVALUE, PARAMVALUE) "
               "SELECT :D, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, POOLID_REAL_APOOL, POOLHEADERINDEX, "
               "POOLHEADERBITINDEX, POOLHEADERINDEX_APOOL, TYPIFICATIONCLASS, INARRAY, BASETYPE, LENGTHVALUE, PARAMVALUE "
               "FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :S"),
           ids);
    copyArrayRows(c, src, dest);
    c.exec(QStringLiteral("INSERT INTO &schema.PARAM_LOAD_SETTINGS (TERMINAL_CONFIG_ID, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID) "
                          "SELECT :D, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID FROM &schema.PARAM_LOAD_SETTINGS "
                          "WHERE TERMINAL_CONFIG_ID = :S"),
           ids);
}

void updConfig(RoutineCall &c)
{
    const qint64 mode = c.argInt(arg("ALOADMODE"));
    if (mode < 0 || mode > 3)
        refuse(c, db::ErrorCode::CheckViolated, QStringLiteral("load mode %1 is not 0, 1, 2 or 3").arg(mode));
    const int changed = c.exec(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET TERMINALCONFIGDESC = :D, LOADMODE = :M, "
                                              "ISFULLLOADPARAM = :F WHERE TERMINALCONFIGID = :C"),
                               {{QStringLiteral("D"), c.arg(arg("ADESC"))},
                                {QStringLiteral("M"), mode},
                                {QStringLiteral("F"), c.argInt(arg("AFULLLOAD")) != 0 ? 1 : 0},
                                {QStringLiteral("C"), c.argInt(arg("ACONFIG"))}});
    if (changed == 0)
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("configuration %1 does not exist").arg(c.argInt(arg("ACONFIG"))));
}

// Sets the release (null removes it) and the files it exports. A release of another
// version is refused, since the export would find none of its files. CHANGEBUILD tells
// the list that the release differs from the one set before.
void linkBuild(RoutineCall &c, qint64 config, qint64 version, const QVariant &build)
{
    if (!build.isNull()
        && c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPBUILDID = :B "
                                  "AND APPLICATIONVERSIONID = :V"),
                   {{QStringLiteral("B"), build}, {QStringLiteral("V"), version}})
                   .toInt()
               == 0)
        refuse(c, db::ErrorCode::CheckViolated,
               QStringLiteral("release %1 does not belong to version %2").arg(build.toLongLong()).arg(version));
    const QVariant before = c.value(QStringLiteral("SELECT APPBUILDID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                                    {{QStringLiteral("C"), config}});
    const bool changed = before.isNull() != build.isNull() || (!build.isNull() && before.toLongLong() != build.toLongLong());
    if (!changed)
        return;
    c.exec(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET APPBUILDID = :B, CHANGEBUILD = 1 WHERE TERMINALCONFIGID = :C"),
           {{QStringLiteral("B"), build}, {QStringLiteral("C"), config}});
    fillFiles(c, config);
}

QVariant buildArg(const RoutineCall &c, const char *name)
{
    return c.isNull(arg(name)) ? QVariant() : QVariant(c.argInt(arg(name)));
}

void insConfigBuildLink(RoutineCall &c)
{
    const qint64 config = c.argInt(arg("ACONFIG"));
    const qint64 version = versionOfConfig(c, config);
    if (!c.isNull(arg("AVER")) && c.argInt(arg("AVER")) != version)
        refuse(c, db::ErrorCode::CheckViolated,
               QStringLiteral("configuration %1 does not belong to version %2").arg(config).arg(c.argInt(arg("AVER"))));
    linkBuild(c, config, version, buildArg(c, "ABUILD"));
}

// The export flags of the files both configurations have.
void copyConfigBuildFile(RoutineCall &c)
{
    const qint64 dest = c.argInt(arg("P_DEST"));
    auto q = c.query(QStringLiteral("SELECT FILEID, FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :S"),
                     {{QStringLiteral("S"), c.argInt(arg("P_SRC"))}});
    q->open();
    for (; !q->isEof(); q->next())
        c.exec(QStringLiteral("UPDATE &schema.CONFIGFILE SET FILEEXPORT = :E WHERE TERMINALCONFIGID = :D AND FILEID = :F"),
               {{QStringLiteral("E"), q->value(QStringLiteral("FILEEXPORT"))},
                {QStringLiteral("D"), dest},
                {QStringLiteral("F"), q->value(QStringLiteral("FILEID"))}});
}

// Terminals of the configuration that another configuration of the same application
// already loads (load mode above 0): the load server would take only one of them.
void checkTerminalsPresent(RoutineCall &c)
{
    auto q = c.query(QStringLiteral(
                         "SELECT DISTINCT g.TERMINALID FROM &schema.TERMINALGROUP g "
                         "JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = g.TERMINALCONFIGID "
                         "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                         "JOIN &schema.TERMINALGROUP og ON og.TERMINALID = g.TERMINALID "
                         "AND og.TERMINALCONFIGID <> g.TERMINALCONFIGID "
                         "JOIN &schema.TERMINALCONFIG otc ON otc.TERMINALCONFIGID = og.TERMINALCONFIGID AND otc.LOADMODE > 0 "
                         "JOIN &schema.APPLICATIONVERSION ov ON ov.APPLICATIONVERSIONID = otc.APPLICATIONVERSIONID "
                         "AND ov.APPID = v.APPID "
                         "WHERE g.TERMINALCONFIGID = :C ORDER BY g.TERMINALID"),
                     {{QStringLiteral("C"), c.argInt(arg("ATerminalConfigId"))}});
    q->open();
    QStringList terminals;
    for (; !q->isEof(); q->next())
        terminals << q->value(QStringLiteral("TERMINALID")).toString();
    c.setOut(arg("ATermList"), terminals.join(QLatin1Char(',')));
    c.setResult(terminals.isEmpty() ? 0 : 1);
}

// 1 when a terminal of the configuration never loaded its parameters, so its first
// parameter load has to carry all of them.
void changeConfig(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C "
                                       "AND LASTDATEEXPORT IS NULL"),
                        {{QStringLiteral("C"), c.argInt(arg("ACONFIG"))}})
                            .toInt()
                        > 0
                    ? 1
                    : 0);
}

// 1 when the application has configurations of a version other than AVER.
void changeVersion(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALCONFIG tc "
                                       "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                                       "WHERE v.APPID = :A AND tc.APPLICATIONVERSIONID <> :V"),
                        {{QStringLiteral("A"), c.argInt(arg("AAPP"))}, {QStringLiteral("V"), c.argInt(arg("AVER"))}})
                            .toInt()
                        > 0
                    ? 1
                    : 0);
}

// The configuration goes with its body and its terminal group; its download tasks go
// with it by the database's own cascade.
void delConfig(RoutineCall &c)
{
    const qint64 config = c.argInt(arg("ACONFIG"));
    versionOfConfig(c, config);
    dropBody(c, config);
    const QVariantMap id{{QStringLiteral("C"), config}};
    for (const char *table : {"TERMINALGROUP", "TERMINALCONFIG"})
        c.exec(QStringLiteral("DELETE FROM &schema.%1 WHERE TERMINALCONFIGID = :C").arg(QLatin1String(table)), id);
}

// Moves the configuration to another template of the same application: the body is
// made again for the template's version, keeping the values of the parameters both
// versions have; the release becomes ABUILDID (null: none). The array rows stay as
// they are while the version does (as the values do), else the new template's come.
// Current cached documents become stale.
void templateChange(RoutineCall &c)
{
    const qint64 config = c.argInt(arg("TERMCONFID"));
    const qint64 templ = c.argInt(arg("NEW_TEMPLID"));
    const qint64 oldVersion = versionOfConfig(c, config);
    const QVariantMap ids{{QStringLiteral("C"), config}, {QStringLiteral("T"), templ}};
    const QVariant version = c.value(QStringLiteral(
                                         "SELECT nt.APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG nt "
                                         "JOIN &schema.APPLICATIONVERSION nv ON nv.APPLICATIONVERSIONID = nt.APPLICATIONVERSIONID "
                                         "JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = :C "
                                         "JOIN &schema.APPLICATIONVERSION ov ON ov.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                                         "WHERE nt.TEMPLATECONFIGID = :T AND nv.APPID = ov.APPID"),
                                     ids);
    if (version.isNull())
        refuse(c, db::ErrorCode::CheckViolated,
               QStringLiteral("template %1 is not a template of the configuration's application").arg(templ));
    auto kept = c.query(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C"),
                        {{QStringLiteral("C"), config}});
    kept->open();
    QList<QPair<QVariant, QVariant>> values;
    for (; !kept->isEof(); kept->next())
        values.append({kept->value(QStringLiteral("PARAMID")), kept->value(QStringLiteral("PARAMVALUE"))});
    const ArrayRows rows = version.toLongLong() == oldVersion ? ArrayRows::Keep : ArrayRows::Replace;
    dropBody(c, config, rows);
    c.exec(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET TEMPLATECONFIGID = :T, APPLICATIONVERSIONID = :V, "
                          "APPBUILDID = NULL WHERE TERMINALCONFIGID = :C"),
           {{QStringLiteral("C"), config}, {QStringLiteral("T"), templ}, {QStringLiteral("V"), version}});
    fillBody(c, config, version.toLongLong(), rows);
    for (const auto &[param, value] : values)
        c.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = :VAL WHERE TERMINALCONFIGID = :C AND PARAMID = :P"),
               {{QStringLiteral("VAL"), value}, {QStringLiteral("C"), config}, {QStringLiteral("P"), param}});
    linkBuild(c, config, version.toLongLong(), buildArg(c, "ABUILDID"));
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 2 WHERE TERMINALCONFIGID = :C AND CACHESTATE = 1"),
           {{QStringLiteral("C"), config}});
}

// ---- per-parameter load settings -----------------------------------------------

// A pool is written to the document while one of its parameters is to be sent; a
// parameter without a settings row is sent.
void setPoolUnload(RoutineCall &c, qint64 config)
{
    auto pools = c.query(QStringLiteral("SELECT POOLID FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = :C"),
                         {{QStringLiteral("C"), config}});
    pools->open();
    for (; !pools->isEof(); pools->next()) {
        const QVariantMap ids{{QStringLiteral("C"), config}, {QStringLiteral("P"), pools->value(QStringLiteral("POOLID"))}};
        const int sent = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPARAM cp "
                                                "LEFT JOIN &schema.PARAM_LOAD_SETTINGS s ON s.TERMINAL_CONFIG_ID = cp.TERMINALCONFIGID "
                                                "AND s.PARAMETER_ID = cp.PARAMID WHERE cp.TERMINALCONFIGID = :C "
                                                "AND cp.POOLID_REAL = :P AND COALESCE(s.NEED_TO_LOAD, 1) = 1"),
                                 ids)
                             .toInt();
        QVariantMap update = ids;
        update.insert(QStringLiteral("U"), sent > 0 ? 1 : 0);
        c.exec(QStringLiteral("UPDATE &schema.CONFIGPOOL SET UNLOAD = :U WHERE TERMINALCONFIGID = :C AND POOLID = :P"), update);
    }
}

void saveParamLoadSettings(RoutineCall &c)
{
    const qint64 config = c.argInt(arg("p_config_id"));
    const QVariantMap id{{QStringLiteral("C"), config}};
    c.exec(QStringLiteral("DELETE FROM &schema.PARAM_LOAD_SETTINGS WHERE TERMINAL_CONFIG_ID = :C"), id);
    c.exec(QStringLiteral("INSERT INTO &schema.PARAM_LOAD_SETTINGS (TERMINAL_CONFIG_ID, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID) "
                          "SELECT TERMINAL_CONFIG_ID, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID FROM X$PARAM_LOAD_SETTINGS "
                          "WHERE TERMINAL_CONFIG_ID = :C"),
           id);
    setPoolUnload(c, config);
}

void configPoolCount(RoutineCall &c)
{
    const QVariantMap id{{QStringLiteral("C"), c.argInt(arg("p_config_id"))}};
    c.setOut(arg("p_pool_cnt"), c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = :C"), id));
    c.setOut(arg("p_unload_cnt"),
             c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = :C AND UNLOAD = 1"), id));
}

void updateConfigParams(RoutineCall &c)
{
    c.exec(QStringLiteral("UPDATE X$PARAM_LOAD_SETTINGS SET NEED_TO_LOAD = :V WHERE TERMINAL_CONFIG_ID = :C"),
           {{QStringLiteral("V"), c.argInt(arg("p_update_val")) != 0 ? 1 : 0}, {QStringLiteral("C"), c.argInt(arg("p_config_id"))}});
}

// The parameters of the configuration that share the pool of APARAMID in the module
// (the parameter alone when it has no pool).
const QString s_linkedParams = QStringLiteral(
    "SELECT cp.PARAMID FROM &schema.CONFIGPARAM cp "
    "JOIN &schema.CONFIGPARAM own ON own.TERMINALCONFIGID = cp.TERMINALCONFIGID AND own.PARAMID = :P "
    "WHERE cp.TERMINALCONFIGID = :C AND cp.MODULEID = :M "
    "AND (cp.PARAMID = :P OR (own.POOLID_REAL <> -1 AND cp.POOLID_REAL = own.POOLID_REAL))");

QVariantMap linkedArgs(const RoutineCall &c)
{
    return {{QStringLiteral("C"), c.argInt(arg("ACONFIG"))},
            {QStringLiteral("M"), c.argInt(arg("AMODULE"))},
            {QStringLiteral("P"), c.argInt(arg("APARAMID"))}};
}

void getLinkedParamsPath(RoutineCall &c)
{
    c.setCursor(arg("ACUR"),
                QStringLiteral("SELECT p.PARAMID, m.MODULENAME || '\\' || COALESCE(s.SECTIONNAME || '\\', '') || p.PARAMNAME "
                               "AS PARAM_PATH FROM &schema.PARAM p JOIN &schema.MODULE m ON m.MODULEID = p.MODULEID "
                               "LEFT JOIN &schema.PARAMSECTION s ON s.SECTIONID = p.SECTIONID "
                               "WHERE p.PARAMID IN (")
                    + s_linkedParams + QStringLiteral(") ORDER BY p.PARAMID"),
                linkedArgs(c));
}

void updateLinkedParams(RoutineCall &c)
{
    QVariantMap args = linkedArgs(c);
    args.insert(QStringLiteral("V"), c.argInt(arg("AUPDVALUE")) != 0 ? 1 : 0);
    c.exec(QStringLiteral("UPDATE X$PARAM_LOAD_SETTINGS SET NEED_TO_LOAD = :V WHERE TERMINAL_CONFIG_ID = :C AND PARAMETER_ID IN (")
               + s_linkedParams + QStringLiteral(")"),
           args);
}

} // namespace

QList<PackageRoutine> configurationRoutines()
{
    return configurationBodyRoutines() + QList<PackageRoutine>{
        packageFunction(s_package, "f_InsConfig", FieldType::Integer, {in("ATEMPL"), in("ADESC", FieldType::String), out("AVER")},
                        insConfig),
        packageProcedure(s_package, "p_InsConfigBody", {in("AVERSION"), in("ACONFIG")}, insConfigBody),
        packageProcedure(s_package, "p_CopyConfig", {in("P_SRC"), in("P_DEST")}, copyConfig),
        packageProcedure(s_package, "p_UpdConfig",
                         {in("ACONFIG"), in("ATERM"), in("ADESC", FieldType::String), in("ALOADMODE"), in("AFULLLOAD")},
                         updConfig),
        packageProcedure(s_package, "p_InsConfigBuildLink", {in("ACONFIG"), in("ABUILD"), in("AVER")}, insConfigBuildLink),
        packageProcedure(s_package, "p_CopyConfigBuildFile", {in("P_SRC"), in("P_DEST")}, copyConfigBuildFile),
        packageFunction(s_package, "f_CheckTerminalsPresent", FieldType::Integer,
                        {in("ATerminalConfigId"), out("ATermList", FieldType::String)}, checkTerminalsPresent),
        packageFunction(s_package, "f_ChangeConfig", FieldType::Integer, {in("ATERM"), in("AAPP"), in("ACONFIG")},
                        changeConfig),
        packageFunction(s_package, "f_ChangeVersion", FieldType::Integer, {in("ATERM"), in("AAPP"), in("AVER")},
                        changeVersion),
        packageProcedure(s_package, "P_DELCONFIG", {in("ACONFIG")}, delConfig),
        packageProcedure(s_package, "P_TEMPLATECHANGE", {in("TERMCONFID"), in("NEW_TEMPLID"), in("ABUILDID")},
                         templateChange),
        packageProcedure(s_package, "p_save_param_load_settings", {in("p_config_id")}, saveParamLoadSettings),
        packageProcedure("PCK_EXPORTXML", "p_configpoolcount", {in("p_config_id"), out("p_pool_cnt"), out("p_unload_cnt")},
                         configPoolCount),
        packageProcedure("PCK_EXPORTXML", "p_updateconfigparams", {in("p_config_id"), in("p_update_val")}, updateConfigParams),
        packageProcedure("PCK_EXPORTXML", "p_getlinkedparamspath",
                         {in("ACONFIG"), in("AMODULE"), in("APARAMID"), out("ACUR", FieldType::Cursor)}, getLinkedParamsPath),
        // APARAMID names the pool: the session keeps no state between two calls.
        packageProcedure("PCK_EXPORTXML", "p_updatelinkedparams", {in("ACONFIG"), in("AMODULE"), in("AUPDVALUE"), in("APARAMID")},
                         updateLinkedParams),
    };
}
