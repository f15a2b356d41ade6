#include "loadserverpackages.h"

#include "error.h"
#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "routinecall.h"

#if defined(KIV_HAVE_PARAM_MODEL_ROUTINES)
#include "parammodelroutines.h"
#endif

#include <mutex>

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

// Adds the parameter model's routines of the same package, so one registration serves both.
class LoadServerPackage : public db::Package
{
public:
    using db::Package::Package;

protected:
    void addParamModelRoutines()
    {
#if defined(KIV_HAVE_PARAM_MODEL_ROUTINES)
        for (const ParamModelRoutine &r : paramModelRoutines(name())) {
            if (signature(r.name))
                continue;
            if (r.isFunction)
                addFunction(r.name, r.resultType, r.params, r.body);
            else
                addProcedure(r.name, r.params, r.body);
        }
#endif
    }
};

// ---- PCK_EXPORTXML -----------------------------------------------------------------

void insTask(RoutineCall &c)
{
    const qint64 id = c.nextId(QStringLiteral("SQ_KIVTASK"));
    c.exec(QStringLiteral("INSERT INTO &schema.KIVTASK (TASKID, TASKTYPE, TERMINALCONFIGID, TERMINALID, APPNAME, "
                          "PAIRTASKID, DATECREATE) VALUES (:ID, :TYPE, :CONFIG, :TERM, :APP, :PAIR, CURRENT_TIMESTAMP)"),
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

void setTaskStatus(RoutineCall &c)
{
    const int changed = c.exec(
        QStringLiteral("UPDATE &schema.KIVTASK SET TASKSTATE = :STATE, DATESTATE = CURRENT_TIMESTAMP WHERE TASKID = :ID"),
        {{QStringLiteral("STATE"), c.argInt(QStringLiteral("AState"))},
         {QStringLiteral("ID"), c.argInt(QStringLiteral("ATaskID"))}});
    if (changed == 0)
        noRow(c, QStringLiteral("task %1 does not exist").arg(c.argInt(QStringLiteral("ATaskID"))));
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
    const QVariant body = c.value(QStringLiteral("SELECT BODY FROM &schema.LS_BUILDFILE WHERE FILEID = :ID"),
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
                                       "WHERE TERMINALCONFIGID = :CONFIG AND MODULEID = :MODULE AND POOLHEADERID = :POOL"),
                        {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                         {QStringLiteral("MODULE"), c.argInt(QStringLiteral("AMODULE"))},
                         {QStringLiteral("POOL"), c.argInt(QStringLiteral("APOOL"))}})
                    .toLongLong());
}

void getPoolHeaderConfig(RoutineCall &c)
{
    auto q = c.query(QStringLiteral("SELECT POOLCONFIG, POOLVER FROM &schema.LS_POOLHEADERVER WHERE POOLHEADERID = :POOL "
                                    "AND MODULEID = :MODULE AND APPVERID = :VER"),
                     {{QStringLiteral("POOL"), c.argInt(QStringLiteral("APOOL"))},
                      {QStringLiteral("MODULE"), c.argInt(QStringLiteral("AMODULE"))},
                      {QStringLiteral("VER"), c.argInt(QStringLiteral("AAPPVER"))}});
    q->open();
    if (q->isEmpty())
        noRow(c, QStringLiteral("pool %1 has no header in version %2")
                     .arg(c.argInt(QStringLiteral("APOOL")))
                     .arg(c.argInt(QStringLiteral("AAPPVER"))));
    c.setOut(QStringLiteral("APOOLCONFIG"), q->value(QStringLiteral("POOLCONFIG")).toLongLong());
    c.setOut(QStringLiteral("APOOLVER"), q->value(QStringLiteral("POOLVER")).toString());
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
// row number and cell.
void getArrayRow(RoutineCall &c)
{
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral(
                    "SELECT r.ROWNUMBER, r.TYPIFICATIONCLASS, r.PARAMID, r.PARAMID_CONFIG, r.ARRRLINKID, "
                    "r.POOLHEADERINDEX, r.BASETYPE, r.CELLVALUE AS CELLVALUETERMINAL, r.LENGTHVALUE, r.BITINDEX, "
                    "r.ISINCINDEX FROM &schema.CONFIGARRAYROW r "
                    "WHERE r.TERMINALCONFIGID = :CONFIG AND r.ARRAYPARAMID = :PID AND r.PARENTLINKID = :LINK "
                    "AND (r.TERMINALID = :TERM OR (r.TERMINALID IS NULL AND NOT EXISTS ("
                    "SELECT 1 FROM &schema.CONFIGARRAYROW o WHERE o.TERMINALCONFIGID = r.TERMINALCONFIGID "
                    "AND o.ARRAYPARAMID = r.ARRAYPARAMID AND o.PARENTLINKID = r.PARENTLINKID "
                    "AND o.ROWNUMBER = r.ROWNUMBER AND o.CELLSEQ = r.CELLSEQ AND o.TERMINALID = :TERM))) "
                    "ORDER BY r.ROWNUMBER, r.CELLSEQ"),
                {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("AConfigID"))},
                 {QStringLiteral("PID"), c.argInt(QStringLiteral("APID"))},
                 {QStringLiteral("LINK"), c.isNull(QStringLiteral("AParLink")) ? -1 : c.argInt(QStringLiteral("AParLink"))},
                 {QStringLiteral("TERM"), terminalArg(c, QStringLiteral("ATerminalID"))}});
}

class PckExportXml : public LoadServerPackage
{
public:
    PckExportXml() : LoadServerPackage(QStringLiteral("PCK_EXPORTXML"))
    {
        addFunction(QStringLiteral("f_InsTask"), FieldType::Integer,
                    {in("AType"), in("AConfig"), in("ATerm"), in("AApp", FieldType::String), in("APair")}, insTask);
        addProcedure(QStringLiteral("p_GetTask"),
                     {in("ATask"), out("ATermIdOut", FieldType::String), out("ATypeOut"), out("AConfigOut")}, getTask);
        addProcedure(QStringLiteral("p_SetTaskStatus"), {in("ATaskID"), in("AState")}, setTaskStatus);
        addProcedure(QStringLiteral("P_UPDCASHEBLOB"),
                     {in("ATerminalConfigID"), in("ATerminalId", FieldType::String), in("blob_value", FieldType::Blob)},
                     updCacheBlob);
        addFunction(QStringLiteral("F_GETBLOB"), FieldType::Blob, {in("ACONFIG"), in("ATERMINAL", FieldType::String)},
                    getBlob);
        addFunction(QStringLiteral("f_GetFileData"), FieldType::Blob, {in("AFileID"), out("ASizeOut")}, getFileData);
        addFunction(QStringLiteral("f_ExistPools"), FieldType::Integer, {in("ACONFIG"), in("AMODULE")}, existPools);
        addFunction(QStringLiteral("f_needunloadpool"), FieldType::Integer, {in("ACONFIG"), in("AMODULE"), in("APOOL")},
                    needUnloadPool);
        addProcedure(QStringLiteral("p_GetPoolHeaderConfig"),
                     {in("APOOL"), in("AMODULE"), in("AAPPVER"), out("APOOLCONFIG"), out("APOOLVER", FieldType::String)},
                     getPoolHeaderConfig);
        addFunction(QStringLiteral("f_QntArrayRow"), FieldType::Integer, {in("APARENT"), in("ACONFIG")}, qntArrayRow);
        addFunction(QStringLiteral("f_GetArrayRow"), FieldType::Cursor,
                    {in("APID"), in("AConfigID"), in("ATerminalID", FieldType::String), in("AVersion"), in("AParLink"),
                     in("APHID")},
                    getArrayRow);
        addParamModelRoutines();
    }
};

// ---- PCK_HELPERS -------------------------------------------------------------------

void cacheStatus(RoutineCall &c)
{
    const QVariant state = c.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP "
                                                  "WHERE TERMINALCONFIGID = :CONFIG AND TERMINALID = :TERM"),
                                   {{QStringLiteral("CONFIG"), c.argInt(QStringLiteral("ACONFIG"))},
                                    {QStringLiteral("TERM"), terminalArg(c, QStringLiteral("ATERMINAL"))}});
    c.setResult(state.isNull() ? qint64(3) : state.toLongLong());
}

void kalvoroAppId(RoutineCall &c)
{
    const QVariant v = c.value(QStringLiteral("SELECT VALUE FROM &schema.LS_SETTING WHERE NAME = 'KALVORO_APPID'"));
    c.setResult(v.isNull() ? qint64(-1) : v.toString().toLongLong());
}

class PckHelpers : public LoadServerPackage
{
public:
    PckHelpers() : LoadServerPackage(QStringLiteral("PCK_HELPERS"))
    {
        addFunction(QStringLiteral("F_CACHESTATUS"), FieldType::Integer,
                    {in("ACONFIG"), in("ATERMINAL", FieldType::String)}, cacheStatus);
        addFunction(QStringLiteral("f_getKalvoroAppId"), FieldType::Integer, {}, kalvoroAppId);
        addParamModelRoutines();
    }
};

// ---- pck_Config --------------------------------------------------------------------

void getAppVersion(RoutineCall &c)
{
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral("SELECT APPID AS REALAPPID, APPNAME, APPVER FROM &schema.LS_APPVERSION WHERE APPVERID = :VER"),
                {{QStringLiteral("VER"), c.argInt(QStringLiteral("AVersion"))}});
}

void convArrayId(RoutineCall &c)
{
    const QVariant v = c.value(QStringLiteral("SELECT CONVARRAYID FROM &schema.LS_APPVERSION WHERE APPVERID = :VER"),
                               {{QStringLiteral("VER"), c.argInt(QStringLiteral("AppVersionId"))}});
    c.setResult(v.isNull() ? qint64(-1) : v.toLongLong());
}

class PckConfig : public LoadServerPackage
{
public:
    PckConfig() : LoadServerPackage(QStringLiteral("pck_Config"))
    {
        addFunction(QStringLiteral("f_GetAppVersion"), FieldType::Cursor, {in("AVersion")}, getAppVersion);
        addFunction(QStringLiteral("f_GetConvArrayId"), FieldType::Integer, {in("AppVersionId")}, convArrayId);
        addParamModelRoutines();
    }
};

template<typename P>
void addOnce(db::PackageRegistry &registry)
{
    auto package = std::make_unique<P>();
    if (!registry.contains(package->name()))
        registry.add(std::move(package));
}

} // namespace

void registerLoadServerPackages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        db::PackageRegistry &registry = db::PackageRegistry::instance();
        addOnce<PckExportXml>(registry);
        addOnce<PckHelpers>(registry);
        addOnce<PckConfig>(registry);
    });
}
