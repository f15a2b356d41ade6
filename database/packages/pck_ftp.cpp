// What a file-operation import asks of the database about the file-operation
// application "Kalvoro", its module "FTP" and the template's version.

#include "parammodelroutines.h"
#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"

using namespace parammodel;
using db::FieldType;

namespace {

// The file packer's stream: application "Kalvoro" of type 2, module 11, and the
// command collection is the array with configuration id 1.
const char *const kFileOperationApp = "Kalvoro";
constexpr int kFileOperationType = 2;
constexpr int kFtpModuleConfigId = 11;
constexpr int kCommandCollectionConfigId = 1;

PackageRoutine func(const char *package, const char *name, QList<db::ParamSpec> params, db::RoutineBody body,
                       FieldType result = FieldType::Integer)
{
    return {QLatin1String(package), QLatin1String(name), true, result, std::move(params), std::move(body)};
}

QVariant kalvoroAppId(db::RoutineCall &c)
{
    return firstValue(c, "SELECT APPID FROM &schema.APPLICATION WHERE APPNAME = :N AND APPTYPEID = :T",
                      {{"N", QLatin1String(kFileOperationApp)}, {"T", kFileOperationType}});
}

// -1 when the application is not loaded: the configuration export asks on every
// export whether its application is this one, and a schema without file operations
// must still export. The file-operation import then fails on the module it adds.
void getKalvoroAppId(db::RoutineCall &c)
{
    const QVariant id = kalvoroAppId(c);
    c.setResult(id.isNull() ? qint64(-1) : id.toLongLong());
}

void getFtpModuleId(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "SELECT MODULEID FROM &schema.MODULE WHERE APPID = :A AND MODULECONFIGID = :C",
                           {{"A", kalvoroAppId(c)}, {"C", kFtpModuleConfigId}}));
}

void getXmlParamId(db::RoutineCall &c)
{
    c.setResult(kCommandCollectionConfigId);
}

void getApplicationVersion(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "SELECT APPVERSION FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = :V",
                           {{"V", c.argInt("AVersion")}}));
}

} // namespace

QList<PackageRoutine> pckFtpRoutines()
{
    return {
        func("pck_ftp", "f_GetXMLParamId1", {}, getXmlParamId),
        func("pck_ftp", "f_getApplicationVersion", {in("AVersion")}, getApplicationVersion, FieldType::String),
        func("pck_ftp", "f_getFtpModuleId", {}, getFtpModuleId),
        func("PCK_HELPERS", "f_getKalvoroAppId", {}, getKalvoroAppId),
    };
}
