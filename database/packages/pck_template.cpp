// What the file-operation import writes into a template: the rows of the template's
// file-operation array, one row number per command packet.

#include "templateroutines.h"

#include "parammodelsql_p.h"

using namespace parammodel;

namespace {

// Row numbers start at 1 and follow the template's highest one, so a new command
// never shares a row number with one already there. A row of a template that does
// not exist is refused by the foreign key when it is added.
void getFileOperationNextRowId(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "SELECT COALESCE(MAX(ROWNUMBER), 0) + 1 FROM &schema.TEMPLATEFILEOPERATION "
                              "WHERE TEMPLATECONFIGID = :T",
                           {{"T", c.arg(QStringLiteral("ATemplate"))}})
                    .toLongLong());
}

// An empty value (a command without data) comes as a null text and is stored as
// an empty one: a cell always has a value.
void addFileOperationArrayRow(db::RoutineCall &c)
{
    QString value = c.argString(QStringLiteral("AValue"));
    if (value.isNull())
        value = QStringLiteral("");
    c.exec("INSERT INTO &schema.TEMPLATEFILEOPERATION "
           "(TEMPLATECONFIGID, MODULEID, ROWNUMBER, PARAMCONFIGID, PARAMVALUE) VALUES (:T, :M, :R, :P, :V)",
           {{"T", c.arg(QStringLiteral("ATemplate"))},
            {"M", c.arg(QStringLiteral("AModule"))},
            {"R", c.arg(QStringLiteral("ARowNum"))},
            {"P", c.arg(QStringLiteral("AParam_Config"))},
            {"V", value}});
}

} // namespace

QList<PackageRoutine> templateRoutines()
{
    return {
        packageFunction("PCK_TEMPLATE", "f_GetFileOperationNextRowId", db::FieldType::Integer, {in("ATemplate")},
                        getFileOperationNextRowId),
        packageProcedure("PCK_TEMPLATE", "p_AddFileOperationArrayRow",
                         {in("ATemplate"), in("AParam_Config"), in("AModule"), in("ARowNum"), text("AValue")},
                         addFileOperationArrayRow),
    };
}
