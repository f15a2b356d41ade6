#include "loadserverroutines.h"
#include "parameditorroutines.h"

#include "error.h"
#include "query.h"
#include "routinecall.h"

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QLatin1String(name), type, ParamDirection::In, {}, false};
}

ParamSpec out(const char *name, FieldType type = FieldType::Integer)
{
    return {QLatin1String(name), type, ParamDirection::Out, {}, false};
}

[[noreturn]] void noRow(const RoutineCall &call, const QString &what)
{
    throw db::Error(db::ErrorCode::NoDataFound, call.routineName(), what);
}

// ---- PCK_EXPORTXML -----------------------------------------------------------------

void insTask(RoutineCall &c)
{
    const qint64 id = c.nextId(QStringLiteral("SQ_KIVTASK"));
    c.exec(QStringLiteral("INSERT INTO &schema.KIVTASK (TASKID, TASKTYPE, TERMINALCONFIGID, TERMINALID, APPNAME, "
                          "PAIRTASKID, DATECREATE) VALUES (:ID, :TYPE, :CONFIG, :TERM, :APP, :PAIR, &sysdate)"),
           {{QStringLiteral("ID"), id},
            {QStringLiteral("TYPE"), c.argInt(QStringLiteral("AType"))},
            {QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfig"))},
            {QStringLiteral("TERM"), c.argInt(QStringLiteral("ATerm"))},
            {QStringLiteral("APP"), c.argString(QStringLiteral("AApp"))},
            {QStringLiteral("PAIR"), c.isNull(QStringLiteral("APair")) ? -1 : c.argInt(QStringLiteral("APair"))}});
    c.setResult(id);
}

void getTask(RoutineCall &c)
{
    auto q = c.query(QStringLiteral("SELECT TERMINALID, TASKTYPE, TERMINALCONFIGID FROM &schema.KIVTASK WHERE TASKID = :ID"),
                     {{QStringLiteral("ID"), c.argInt(QStringLiteral("ATask"))}});
    q->open();
    if (q->isEmpty())
        noRow(c, QStringLiteral("task %1 does not exist").arg(c.argInt(QStringLiteral("ATask"))));
    c.setOut(QStringLiteral("ATermIdOut"), q->value(QStringLiteral("TERMINALID")).toString());
    c.setOut(QStringLiteral("ATypeOut"), q->value(QStringLiteral("TASKTYPE")).toLongLong());
    c.setOut(QStringLiteral("AConfigOut"), q->value(QStringLiteral("TERMINALCONFIGID")).toLongLong());
}

// The status an agent reports for a task it carried out.
constexpr int TaskDone = 1;

// Records a task done as its terminal's last load in the configuration: the date of the
// parameters or of the software, and the mode of that load (1 parameters, 2 software,
// 3 both, when the other task of the same request is done as well).
void recordLastLoad(RoutineCall &c, qint64 taskId)
{
    const QVariantMap id{{QStringLiteral("ID"), taskId}};
    auto task = c.query(QStringLiteral("SELECT TASKTYPE, PAIRTASKID FROM &schema.KIVTASK WHERE TASKID = :ID"), id);
    task->open();
    const qint64 type = task->value(QStringLiteral("TASKTYPE")).toLongLong();
    if (type != 1 && type != 2)
        return;
    // A parameter task names the software task made with it; a software task is named by it.
    const QString pairDone = type == 1 ? QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK p WHERE p.TASKID = :PAIR "
                                                        "AND p.TASKSTATE = :DONE")
                                       : QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK p WHERE p.PAIRTASKID = :ID "
                                                        "AND p.TASKTYPE = 1 AND p.TASKSTATE = :DONE");
    const bool both = c.value(pairDone, {{QStringLiteral("ID"), taskId},
                                         {QStringLiteral("PAIR"), task->value(QStringLiteral("PAIRTASKID")).toLongLong()},
                                         {QStringLiteral("DONE"), TaskDone}})
                          .toLongLong()
                      > 0;
    const QString dateColumn = type == 1 ? QStringLiteral("LASTDATEEXPORT") : QStringLiteral("LASTDATEEXPORT_SOFT");
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET %1 = (SELECT t.DATESTATE FROM &schema.KIVTASK t WHERE t.TASKID = :ID), "
                          "LASTLOADMODE = :MODE WHERE (TERMINALCONFIGID, TERMINALID) IN "
                          "(SELECT t.TERMINALCONFIGID, t.TERMINALID FROM &schema.KIVTASK t WHERE t.TASKID = :ID)")
               .arg(dateColumn),
           {{QStringLiteral("ID"), taskId}, {QStringLiteral("MODE"), both ? 3 : type}});
}

void setTaskStatus(RoutineCall &c)
{
    const qint64 taskId = c.argInt(QStringLiteral("ATaskID"));
    const qint64 state = c.argInt(QStringLiteral("AState"));
    const int changed = c.exec(
        QStringLiteral("UPDATE &schema.KIVTASK SET TASKSTATE = :STATE, DATESTATE = &sysdate WHERE TASKID = :ID"),
        {{QStringLiteral("STATE"), state}, {QStringLiteral("ID"), taskId}});
    if (changed == 0)
        noRow(c, QStringLiteral("task %1 does not exist").arg(taskId));
    if (state == TaskDone)
        recordLastLoad(c, taskId);
}

qint64 terminalArg(const RoutineCall &c, const QString &name)
{
    bool ok = false;
    const qint64 v = c.arg(name).toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw db::Error(db::ErrorCode::InvalidNumber, c.routineName(),
                        QStringLiteral("terminal '%1' is not a number").arg(c.arg(name).toString()));
    return v;
}

void updCacheBlob(RoutineCall &c)
{
    const QVariantMap params{{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ATerminalConfigID"))},
                             {QStringLiteral("TERM"), terminalArg(c, QStringLiteral("ATerminalId"))},
                             {QStringLiteral("BODY"), c.arg(QStringLiteral("blob_value")).toByteArray()}};
    const int changed = c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHEBLOB = :BODY, CACHESTATE = 1 "
                                              "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
                               params);
    if (changed == 0)
        noRow(c, QStringLiteral("terminal %1 is not in configuration %2")
                     .arg(params.value(QStringLiteral("TERM")).toLongLong())
                     .arg(params.value(QStringLiteral("CONFIG")).toLongLong()));
}

void getBlob(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT CACHEBLOB FROM &schema.TERMINALGROUP "
                                       "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
                        {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                         {QStringLiteral("TERM"), terminalArg(c, QStringLiteral("ATERMINAL"))}})
                    .toByteArray());
}

void getFileData(RoutineCall &c)
{
    // The file ids agents are given are those of the stored bodies (V_CONFIGFILES).
    const QVariant body = c.value(QStringLiteral("SELECT BODY FROM &schema.FILEBODY WHERE BODYID = :ID"),
                                  {{QStringLiteral("ID"), c.argInt(QStringLiteral("AFileID"))}});
    const QByteArray bytes = body.toByteArray();
    c.setOut(QStringLiteral("ASizeOut"), qint64(bytes.size()));
    c.setResult(bytes);
}

void existPools(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = :CONFIG "
                                       "AND MODULEID = :MODULE"),
                        {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                         {QStringLiteral("MODULE"), c.argInt(QStringLiteral("AMODULE"))}})
                    .toLongLong());
}

void needUnloadPool(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT COALESCE(MAX(UNLOAD), 0) FROM &schema.CONFIGPOOL "
                                       "WHERE TERMINALCONFIGID = :CONFIG AND MODULEID = :MODULE AND POOLID = :POOL"),
                        {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                         {QStringLiteral("MODULE"), c.argInt(QStringLiteral("AMODULE"))},
                         {QStringLiteral("POOL"), c.argInt(QStringLiteral("APOOL"))}})
                    .toLongLong());
}

void getPoolHeaderConfig(RoutineCall &c)
{
    auto q = c.query(QStringLiteral("SELECT ph.POOLCONFIGID, pv.POOLVERSION FROM &schema.POOLHEADER ph "
                                    "JOIN &schema.POOL_VER pv ON pv.POOLID = ph.POOLID "
                                    "WHERE ph.POOLID = :POOL AND ph.MODULEID = :MODULE AND pv.APPLICATIONVERSIONID = :VER"),
                     {{QStringLiteral("POOL"), c.argInt(QStringLiteral("APOOL"))},
                      {QStringLiteral("MODULE"), c.argInt(QStringLiteral("AMODULE"))},
                      {QStringLiteral("VER"), c.argInt(QStringLiteral("AAPPVER"))}});
    q->open();
    if (q->isEmpty())
        noRow(c, QStringLiteral("pool %1 has no header in version %2")
                     .arg(c.argInt(QStringLiteral("APOOL")))
                     .arg(c.argInt(QStringLiteral("AAPPVER"))));
    c.setOut(QStringLiteral("APOOLCONFIG"), q->value(QStringLiteral("POOLCONFIGID")).toLongLong());
    c.setOut(QStringLiteral("APOOLVER"), q->value(QStringLiteral("POOLVERSION")).toString());
}

void qntArrayRow(RoutineCall &c)
{
    c.setResult(c.value(QStringLiteral("SELECT COUNT(DISTINCT ROWNUMBER) FROM &schema.CONFIGARRAYROW "
                                       "WHERE TERMINALCONFIGID = :CONFIG AND ARRAYPARAMID = :PARENT AND PARENTLINKID = -1"),
                        {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                         {QStringLiteral("PARENT"), c.argInt(QStringLiteral("APARENT"))}})
                    .toLongLong());
}

// Rows of one array (or of the nested array under one outer row), with the terminal's
// own value where a row holds one: a terminal row replaces the common row of the same
// row number and cell. Of the version's conversion (terminal-group) array a terminal gets
// only the rows whose terminal cell names it: every other row describes another terminal,
// and a conversion array without a terminal column gives nobody anything.
void getArrayRow(RoutineCall &c)
{
    const qint64 link = c.isNull(QStringLiteral("AParLink")) ? -1 : c.argInt(QStringLiteral("AParLink"));
    const qint64 array = c.argInt(QStringLiteral("APID"));
    const qint64 terminal = terminalArg(c, QStringLiteral("ATerminalID"));
    QVariantMap params{{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfigID"))},
                       {QStringLiteral("PID"), array},
                       {QStringLiteral("LINK"), link},
                       {QStringLiteral("TERM"), terminal}};
    QString sql = QStringLiteral(
        "SELECT r.ROWNUMBER, r.TYPIFICATIONCLASS, r.PARAMID, r.PARAMID_CONFIG, r.ARRRLINKID, "
        "r.POOLHEADERINDEX, r.BASETYPE, r.CELLVALUE AS CELLVALUETERMINAL, r.LENGTHVALUE, r.BITINDEX, "
        "r.ISINCINDEX FROM &schema.CONFIGARRAYROW r "
        "WHERE r.TERMINALCONFIGID = :CONFIG AND r.ARRAYPARAMID = :PID AND r.PARENTLINKID = :LINK "
        "AND (r.TERMINALID = :TERM OR (r.TERMINALID IS NULL AND NOT EXISTS ("
        "SELECT 1 FROM &schema.CONFIGARRAYROW o WHERE o.TERMINALCONFIGID = r.TERMINALCONFIGID "
        "AND o.ARRAYPARAMID = r.ARRAYPARAMID AND o.PARENTLINKID = r.PARENTLINKID "
        "AND o.ROWNUMBER = r.ROWNUMBER AND o.CELLSEQ = r.CELLSEQ AND o.TERMINALID = :TERM))) ");
    const qint64 version = c.argInt(QStringLiteral("AVersion"));
    if (link == -1 && array == conversionArrayOf(c, version)) {
        sql += QStringLiteral(
            "AND EXISTS (SELECT 1 FROM &schema.CONFIGARRAYROW t WHERE t.TERMINALCONFIGID = r.TERMINALCONFIGID "
            "AND t.ARRAYPARAMID = r.ARRAYPARAMID AND t.PARENTLINKID = r.PARENTLINKID AND t.ROWNUMBER = r.ROWNUMBER "
            "AND t.TERMINALID IS NULL AND t.PARAMID = :TERMPARAM AND TRIM(t.CELLVALUE) = :TERMTEXT) ");
        params.insert(QStringLiteral("TERMPARAM"), terminalIdParam(c, version));
        params.insert(QStringLiteral("TERMTEXT"), QString::number(terminal));
    }
    c.setCursor(QStringLiteral("RESULT"), sql + QStringLiteral("ORDER BY r.ROWNUMBER, r.CELLSEQ"), params);
}

// ---- the cache of parameter documents ----------------------------------------------

QVariantMap groupKey(const RoutineCall &c, const char *config, const char *terminal)
{
    return {{QStringLiteral("CONFIG"), c.argInt(QLatin1String(config))},
            {QStringLiteral("TERM"), terminalArg(c, QLatin1String(terminal))}};
}

void cacheStatus(RoutineCall &c)
{
    const QVariant state = c.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP "
                                                  "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
                                   groupKey(c, "ACONFIG", "ATERMINAL"));
    c.setResult(state.isNull() ? qint64(3) : state.toLongLong());
}

void updateCacheStatus(RoutineCall &c)
{
    QVariantMap params = groupKey(c, "ATCONFIG", "ATERMINALID");
    params.insert(QStringLiteral("STATE"), c.argInt(QStringLiteral("AISCACHED")));
    if (c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = :STATE "
                              "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
               params) == 0)
        noRow(c, QStringLiteral("terminal %1 is not in configuration %2")
                     .arg(params.value(QStringLiteral("TERM")).toLongLong())
                     .arg(params.value(QStringLiteral("CONFIG")).toLongLong()));
}

// A deleted document leaves the terminal "not prepared".
void deleteCache(RoutineCall &c)
{
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHEBLOB = NULL, CACHESTATE = 3 "
                          "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
           groupKey(c, "ACONFIG", "ATERMINALID"));
}

void deleteGroupCache(RoutineCall &c)
{
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHEBLOB = NULL, CACHESTATE = 3 "
                          "WHERE TERMINALCONFIGID = :CONFIG"),
           {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfig"))}});
}

void terminalsOfConfig(RoutineCall &c)
{
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral("SELECT TERMINALID FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :CONFIG "
                               "ORDER BY TERMINALID"),
                {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfigId"))}});
}

void groupTerminalList(RoutineCall &c)
{
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral("SELECT TERMINALID, CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :CONFIG "
                               "ORDER BY TERMINALID"),
                {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfig"))}});
}

// ---- pck_Config --------------------------------------------------------------------

void convArrayId(RoutineCall &c)
{
    c.setResult(conversionArrayOf(c, c.argInt(QStringLiteral("AppVersionId"))));
}

QList<PackageRoutine> exportXmlRoutines()
{
    const char *const pkg = "PCK_EXPORTXML";
    return {
        packageFunction(pkg, "f_InsTask", FieldType::Integer,
             {in("AType"), in("AConfig"), in("ATerm"), in("AApp", FieldType::String), in("APair")}, insTask),
        packageProcedure(pkg, "p_GetTask", {in("ATask"), out("ATermIdOut", FieldType::String), out("ATypeOut"), out("AConfigOut")},
             getTask),
        packageProcedure(pkg, "p_SetTaskStatus", {in("ATaskID"), in("AState")}, setTaskStatus),
        packageProcedure(pkg, "P_UPDCASHEBLOB",
             {in("ATerminalConfigID"), in("ATerminalId", FieldType::String), in("blob_value", FieldType::Blob)},
             updCacheBlob),
        packageFunction(pkg, "F_GETBLOB", FieldType::Blob, {in("ACONFIG"), in("ATERMINAL", FieldType::String)}, getBlob),
        packageFunction(pkg, "f_GetFileData", FieldType::Blob, {in("AFileID"), out("ASizeOut")}, getFileData),
        packageFunction(pkg, "f_ExistPools", FieldType::Integer, {in("ACONFIG"), in("AMODULE")}, existPools),
        packageFunction(pkg, "f_needunloadpool", FieldType::Integer, {in("ACONFIG"), in("AMODULE"), in("APOOL")}, needUnloadPool),
        packageProcedure(pkg, "p_GetPoolHeaderConfig",
             {in("APOOL"), in("AMODULE"), in("AAPPVER"), out("APOOLCONFIG"), out("APOOLVER", FieldType::String)},
             getPoolHeaderConfig),
        packageFunction(pkg, "f_QntArrayRow", FieldType::Integer, {in("APARENT"), in("ACONFIG")}, qntArrayRow),
        packageFunction(pkg, "f_GetArrayRow", FieldType::Cursor,
             {in("APID"), in("AConfigID"), in("ATerminalID", FieldType::String), in("AVersion"), in("AParLink"),
              in("APHID")},
             getArrayRow),
    };
}

QList<PackageRoutine> cacheRoutines()
{
    return {
        packageFunction("PCK_HELPERS", "F_CACHESTATUS", FieldType::Integer, {in("ACONFIG"), in("ATERMINAL", FieldType::String)},
             cacheStatus),
        packageProcedure("PCK_HELPERS", "P_UPDATECACHESTATUS", {in("ATCONFIG"), in("ATERMINALID", FieldType::String), in("AISCACHED")},
             updateCacheStatus),
        packageProcedure("PCK_TERMINALCONFIG", "P_DELCACHECONFIG", {in("ACONFIG"), in("ATERMINALID", FieldType::String)},
             deleteCache),
        packageProcedure("PCK_TERMINALCONFIG", "p_DelGroupCacheConfig", {in("AConfig")}, deleteGroupCache),
        packageFunction("PCK_TERMINALCONFIG", "f_getTGTerminalList", FieldType::Cursor, {in("AConfig")}, groupTerminalList),
        packageFunction("pck_Config", "f_GetTermByConfig", FieldType::Cursor, {in("AConfigId")}, terminalsOfConfig),
    };
}

} // namespace

QList<PackageRoutine> loadServerRoutines()
{
    return exportXmlRoutines() + cacheRoutines()
           + QList<PackageRoutine>{packageFunction("pck_Config", "f_GetConvArrayId", FieldType::Integer, {in("AppVersionId")},
                                        convArrayId)};
}
