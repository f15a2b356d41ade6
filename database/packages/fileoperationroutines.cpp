// A template's file operations as the template service lists and deletes them.
//
// The file-operation import stores every command packet as one ROWNUMBER of the
// template's rows in TEMPLATEFILEOPERATION, with cells 301 (packet code), 302
// (storage), 303 (size), 304 (file name) and 305 (data). The service packs its
// commands with enumeration codes, so a packet code is its index: 0 create,
// 1 rename, 2 delete, 3 append, 7 close. One operation is a rename or a delete
// packet alone, or a load: create, appends and close on consecutive row numbers.
// An operation is named by the row number of its first packet.

#include "fileoperationroutines.h"

#include "parammodelsql_p.h"

#include "error.h"

using namespace parammodel;

namespace {

constexpr int kCommandCell = 301;
constexpr int kNameCell = 304;
// Packet codes as the text the list and the deletion compare them by.
const char *const kLoadCode = "0";
const char *const kCloseCodes = "'7'";
const char *const kOperationCodes = "'0', '1', '2'";

// One row per operation, in the order they were added. ARRAYROWID, ARRRLINKID and
// ROWNUMBER are the first packet's row number; PARAMVALUE is its packet code.
void getFileOperation(db::RoutineCall &c)
{
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral(
                    "SELECT s.ROWNUMBER AS ARRAYROWID, s.ROWNUMBER AS ARRRLINKID, s.PARAMVALUE, s.ROWNUMBER, "
                    "CASE s.PARAMVALUE WHEN '0' THEN 'Создать файл' WHEN '1' THEN 'Переименовать файл' "
                    "ELSE 'Удалить файл' END AS FILEOPERNAME, "
                    "n.PARAMVALUE AS FILENAME, t.APPLICATIONVERSIONID, t.TEMPLATECONFIGID "
                    "FROM &schema.TEMPLATEFILEOPERATION s "
                    "JOIN &schema.TEMPLATECONFIG t ON t.TEMPLATECONFIGID = s.TEMPLATECONFIGID "
                    "LEFT JOIN &schema.TEMPLATEFILEOPERATION n ON n.TEMPLATECONFIGID = s.TEMPLATECONFIGID "
                    "AND n.MODULEID = s.MODULEID AND n.ROWNUMBER = s.ROWNUMBER AND n.PARAMCONFIGID = :NAMECELL "
                    "WHERE s.TEMPLATECONFIGID = :T AND s.PARAMCONFIGID = :CMDCELL AND s.PARAMVALUE IN ('0', '1', '2') "
                    "ORDER BY s.ROWNUMBER"),
                {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPLATE"))},
                 {QStringLiteral("NAMECELL"), kNameCell},
                 {QStringLiteral("CMDCELL"), kCommandCell}});
}

[[noreturn]] void refuse(const db::RoutineCall &c, int code, const QString &what)
{
    throw db::Error(code, c.routineName(), what);
}

// The lowest row number above Row whose packet code is one of Codes; null when none.
QVariant nextPacket(db::RoutineCall &c, const QVariant &templ, qint64 row, const char *codes)
{
    return firstValue(c,
                      QStringLiteral("SELECT MIN(ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION "
                                     "WHERE TEMPLATECONFIGID = :T AND PARAMCONFIGID = :CMDCELL AND ROWNUMBER > :R "
                                     "AND PARAMVALUE IN (") + QLatin1String(codes) + QLatin1Char(')'),
                      {{"T", templ}, {"CMDCELL", kCommandCell}, {"R", row}});
}

// The last row of the load that starts at Row: its close packet. A load whose close
// packet is missing ends before the next operation, so a damaged load never takes its
// neighbour with it.
qint64 loadEnd(db::RoutineCall &c, const QVariant &templ, qint64 row)
{
    const QVariant close = nextPacket(c, templ, row, kCloseCodes);
    const QVariant next = nextPacket(c, templ, row, kOperationCodes);
    if (!close.isNull() && (next.isNull() || close.toLongLong() < next.toLongLong()))
        return close.toLongLong();
    if (!next.isNull())
        return next.toLongLong() - 1;
    return firstValue(c, "SELECT MAX(ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = :T",
                      {{"T", templ}})
        .toLongLong();
}

// Deletes the operation that starts at AARRRLINKID. The operation code must be the one
// the list showed: a list that no longer matches the rows deletes nothing.
void deleteFileOperation(db::RoutineCall &c)
{
    const QVariant templ = c.arg(QStringLiteral("ATEMPLATE"));
    const qint64 row = c.argInt(QStringLiteral("AARRRLINKID"));
    const QVariant code = firstValue(c,
                                     "SELECT PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION "
                                     "WHERE TEMPLATECONFIGID = :T AND ROWNUMBER = :R AND PARAMCONFIGID = :CMDCELL",
                                     {{"T", templ}, {"R", row}, {"CMDCELL", kCommandCell}});
    if (code.isNull())
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("template %1 has no file operation %2").arg(templ.toString()).arg(row));
    bool numeric = false;
    const qint64 operation = code.toString().trimmed().toLongLong(&numeric);
    if (!numeric || operation != c.argInt(QStringLiteral("AOPERATION")) || operation < 0 || operation > 2)
        refuse(c, db::ErrorCode::Unmapped,
               QStringLiteral("row %1 of template %2 holds packet %3, not the start of operation %4")
                   .arg(row)
                   .arg(templ.toString(), code.toString(), c.arg(QStringLiteral("AOPERATION")).toString()));
    const qint64 last = code.toString() == QLatin1String(kLoadCode) ? loadEnd(c, templ, row) : row;
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = :T "
                          "AND ROWNUMBER BETWEEN :F AND :L"),
           {{QStringLiteral("T"), templ}, {QStringLiteral("F"), row}, {QStringLiteral("L"), last}});
}

} // namespace

QList<PackageRoutine> fileOperationRoutines()
{
    return {
        packageFunction("pck_ftp", "f_getFileOperation", db::FieldType::Cursor, {in("ATEMPLATE")}, getFileOperation),
        packageProcedure("pck_ftp", "p_DeleteFileOperation", {in("AARRRLINKID"), in("ATEMPLATE"), in("AOPERATION")},
                         deleteFileOperation),
    };
}
