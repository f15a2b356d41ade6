/*
 * Supplies the EMPLOYE_PACK routines that keep job titles, members of staff and their logins, each
 * written as a C++ handler. A handler takes its arguments by name from the RoutineCall, runs SQL
 * through the same call and, when it is a function, leaves its answer with setResult.
 * directoryRoutines() ties every handler to its routine name and parameter list. The login
 * routines go one step further: once the T_SYSUSERS row is written, they bring the database rights
 * into line with it.
 */
#include "directoryroutines.h"

#include "accounts.h"
#include "error.h"
#include "query.h"
#include "routinecall.h"
#include "session.h"
#include "tableprivileges.h"

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

constexpr const char *Pack = "EMPLOYE_PACK";

// Describes one input parameter, an integer unless another type is given; no routine here has
// output parameters.
ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QString::fromLatin1(name), type, ParamDirection::In, {}, false};
}

ParamSpec text(const char *name)
{
    return in(name, FieldType::String);
}

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// An ID of 0 or less stands for no job title.
QVariant jobTitleOf(const RoutineCall &call, const char *name)
{
    const QString arg = QString::fromLatin1(name);
    // Null rather than 0 goes into ID_JOBTITLE, so an argument of 0 clears the title on update,
    // while 7 is stored as 7.
    return call.isNull(arg) || call.argInt(arg) <= 0 ? QVariant() : QVariant(call.argInt(arg));
}

// A name that another job title carries already, compared without case and outer
// blanks. Compared here: SQLite's UPPER changes only Latin letters.
void jobTitleExist(RoutineCall &call)
{
    const QString name = call.argString(s("P_NAME")).trimmed();
    // A new title has no ID yet. -1 stands in for it because in SQL a comparison with NULL is
    // never true, so ID <> NULL would return no rows and every name would seem free.
    const qint64 own = call.isNull(s("P_ID")) ? -1 : call.argInt(s("P_ID"));
    const auto others = call.query(s("SELECT NAME FROM &schema.T_JOBTITLE WHERE ID <> :ID"), {{s("ID"), own}});
    bool taken = false;
    // Stops at the first match. A stored "Driver" and an argument " driver " are equal after
    // trimming and ignoring case, giving 1; with no other titles the loop never runs and the
    // result is 0.
    for (; !taken && !others->isEof(); others->next())
        taken = others->value(s("NAME")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0;
    call.setResult(taken ? 1 : 0);
}

void insJobTitle(RoutineCall &call)
{
    // The ID is drawn before the insert so that the same value can be stored and handed back to
    // the caller.
    const qint64 id = call.nextId(s("S_JOBTITLE"));
    call.exec(s("INSERT INTO &schema.T_JOBTITLE (ID, NAME) VALUES (:ID, :N)"),
              {{s("ID"), id}, {s("N"), call.argString(s("P_NAME"))}});
    call.setResult(id);
}

void updJobTitle(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_JOBTITLE SET NAME = :N WHERE ID = :ID"),
              {{s("ID"), call.arg(s("P_ID"))}, {s("N"), call.argString(s("P_NAME"))}});
}

// A new member of staff starts with IN_WORK set to 1; only updEmploye can change it.
void insEmploye(RoutineCall &call)
{
    const qint64 id = call.nextId(s("S_EMPLOYE"));
    call.exec(s("INSERT INTO &schema.T_EMPLOYE (ID, NAME, SNAME, LNAME, IN_WORK, ID_JOBTITLE)"
                " VALUES (:ID, :N, :S, :L, 1, :J)"),
              {{s("ID"), id},
               {s("N"), call.arg(s("P_NAME"))},
               {s("S"), call.arg(s("P_SNAME"))},
               {s("L"), call.arg(s("P_LNAME"))},
               {s("J"), jobTitleOf(call, "P_JOBTITLE")}});
    call.setResult(id);
}

void updEmploye(RoutineCall &call)
{
    const int rows = call.exec(s("UPDATE &schema.T_EMPLOYE SET NAME = :N, SNAME = :S, LNAME = :L, IN_WORK = :W,"
                                 " ID_JOBTITLE = :J WHERE ID = :ID"),
                               {{s("ID"), call.arg(s("P_ID"))},
                                {s("N"), call.arg(s("P_NAME"))},
                                {s("S"), call.arg(s("P_SNAME"))},
                                {s("L"), call.arg(s("P_LNAME"))},
                                {s("W"), call.argInt(s("P_IN_WORK")) != 0 ? 1 : 0},
                                {s("J"), jobTitleOf(call, "P_JOBTITLE")}});
    // An update that matches no row is not an SQL error, so the row count is what reveals an
    // unknown ID.
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, s("EMPLOYE_PACK.UPD_EMPLOYE"),
                        QStringLiteral("no member of staff %1").arg(call.argInt(s("P_ID"))));
}

// Logins are stored in upper case, as the database knows its user names.
void isSysUser(RoutineCall &call)
{
    // The result is the number of matching rows, 0 when the login is unknown. The argument is
    // trimmed and upper-cased just as insSysUser does before storing, so " anna " finds "ANNA".
    call.setResult(call.value(s("SELECT COUNT(*) FROM &schema.T_SYSUSERS WHERE LOGIN = :L"),
                              {{s("L"), call.argString(s("P_LOGIN")).trimmed().toUpper()}}));
}

// The database rights of a login follow its record: administrators keep rights, menus
// and logins, every other login works as an operator. A login recorded before its
// account exists gets its rights when the account is made.
void applyLoginKind(RoutineCall &call, const QString &login, bool admin)
{
    // An empty or malformed name ends the work here without an error; the record already written
    // stays as it is.
    if (login.isEmpty() || !db::Session::isValidIdentifier(login))
        return;
    db::Accounts accounts(call.session());
    if (!accounts.userExists(login))
        return;
    accounts.setLoginKind(login, call.schema(), admin ? db::LoginKind::Administrator : db::LoginKind::Operator);
}

// A login's record names its access group, whose services it writes.
void applyLoginRights(RoutineCall &call, const QString &login, bool admin)
{
    applyLoginKind(call, login, admin);
    // Runs even when applyLoginKind returned early, for instance because the login has no database
    // account yet.
    kivdb::applyGroupRights(call);
}

// The ID comes from the caller, not from a sequence: it is that of the member of staff who gets
// the login. The row is written before the rights, which follow it.
void insSysUser(RoutineCall &call)
{
    call.exec(s("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN, DATEIN)"
                " VALUES (:ID, :L, :A, :ADM, &sysdate)"),
              {{s("ID"), call.arg(s("P_ID"))},
               {s("L"), call.argString(s("P_LOGIN")).trimmed().toUpper()},
               {s("A"), call.arg(s("P_ACCESS"))},
               {s("ADM"), call.argInt(s("P_ADMIN")) != 0 ? 1 : 0}});
    applyLoginRights(call, call.argString(s("P_LOGIN")).trimmed().toUpper(), call.argInt(s("P_ADMIN")) != 0);
}

void updSysUser(RoutineCall &call)
{
    const int rows = call.exec(s("UPDATE &schema.T_SYSUSERS SET ACCESSID = :A, IS_ADMIN = :ADM WHERE ID = :ID"),
                               {{s("ID"), call.arg(s("P_ID"))},
                                {s("A"), call.arg(s("P_ACCESS"))},
                                {s("ADM"), call.argInt(s("P_ADMIN")) != 0 ? 1 : 0}});
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, s("EMPLOYE_PACK.UPD_SYSUSER"),
                        QStringLiteral("member of staff %1 has no login").arg(call.argInt(s("P_ID"))));
    // The routine has no login parameter, so the name is read back by ID; the row check above
    // ensures there is a record to read.
    applyLoginRights(call, call.value(s("SELECT LOGIN FROM &schema.T_SYSUSERS WHERE ID = :ID"), {{s("ID"), call.arg(s("P_ID"))}}).toString(),
                   call.argInt(s("P_ADMIN")) != 0);
}

} // namespace

// Parameter names must match the strings the handlers look up. Routines listed as functions are
// those whose handlers call setResult.
QList<PackageRoutine> directoryRoutines()
{
    return {
        packageFunction(Pack, "JOBTITLE_EXIST", FieldType::Integer, {in("P_ID"), text("P_NAME")}, jobTitleExist),
        packageFunction(Pack, "INS_JOBTITLE", FieldType::Integer, {text("P_NAME")}, insJobTitle),
        packageProcedure(Pack, "UPD_JOBTITLE", {in("P_ID"), text("P_NAME")}, updJobTitle),
        packageFunction(Pack, "INS_EMPLOYE", FieldType::Integer,
                        {text("P_NAME"), text("P_SNAME"), text("P_LNAME"), in("P_JOBTITLE")}, insEmploye),
        packageProcedure(Pack, "UPD_EMPLOYE",
                         {in("P_ID"), text("P_NAME"), text("P_SNAME"), text("P_LNAME"), in("P_IN_WORK"), in("P_JOBTITLE")},
                         updEmploye),
        packageFunction(Pack, "IS_SYSUSER", FieldType::Integer, {text("P_LOGIN")}, isSysUser),
        packageProcedure(Pack, "INS_SYSUSER", {in("P_ID"), text("P_LOGIN"), in("P_ACCESS"), in("P_ADMIN")}, insSysUser),
        packageProcedure(Pack, "UPD_SYSUSER", {in("P_ID"), in("P_ACCESS"), in("P_ADMIN")}, updSysUser),
    };
}
