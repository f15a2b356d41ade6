#include "tempselectpack.h"

#include "routinecall.h"

namespace kivdb {

namespace {

const QList<db::ParamSpec> kArgs = {
    {QStringLiteral("P_GUID_SERVICE")}, {QStringLiteral("P_QUERY_NAME")}, {QStringLiteral("P_ROWID_QUERY")}};

QVariantMap argsOf(db::RoutineCall &call)
{
    return {{QStringLiteral("G"), call.arg(QStringLiteral("P_GUID_SERVICE"))},
            {QStringLiteral("Q"), call.arg(QStringLiteral("P_QUERY_NAME"))},
            {QStringLiteral("R"), call.arg(QStringLiteral("P_ROWID_QUERY"))}};
}

void insertLine(db::RoutineCall &call)
{
    const QVariantMap args = argsOf(call);
    const QVariant exists = call.value(QStringLiteral(
        "SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT WHERE GUID_SERVICE = :G AND QUERY_NAME = :Q AND ROWID_QUERY = :R"), args);
    if (exists.toInt() == 0)
        call.exec(QStringLiteral("INSERT INTO &schema.T_ORDER_LINES_REPORT (GUID_SERVICE, QUERY_NAME, ROWID_QUERY) VALUES (:G, :Q, :R)"),
                  args);
}

void deleteLine(db::RoutineCall &call)
{
    call.exec(QStringLiteral(
        "DELETE FROM &schema.T_ORDER_LINES_REPORT WHERE GUID_SERVICE = :G AND QUERY_NAME = :Q AND ROWID_QUERY = :R"), argsOf(call));
}

} // namespace

TempSelectPack::TempSelectPack() : Package(QStringLiteral("TEMP_SELECT_PACK"))
{
    addProcedure(QStringLiteral("INS_ORDER_LINES_REPORT"), kArgs, insertLine);
    addProcedure(QStringLiteral("DEL_ORDER_LINES_REPORT"), kArgs, deleteLine);
}

} // namespace kivdb
