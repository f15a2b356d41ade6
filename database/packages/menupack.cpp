#include "menupack.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "routinecall.h"
#include "session.h"
#include "tableprivileges.h"

namespace kivdb {

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QString::fromLatin1(name), type, ParamDirection::In, {}, false};
}

ParamSpec inOut(const char *name, FieldType type = FieldType::Integer)
{
    return {QString::fromLatin1(name), type, ParamDirection::InOut, {}, false};
}

ParamSpec out(const char *name, FieldType type)
{
    return {QString::fromLatin1(name), type, ParamDirection::Out, {}, false};
}

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The staff row of the calling login; administrators are marked there. The owner of
// the schema objects is always an administrator.
bool isAdministrator(RoutineCall &call)
{
    if (call.session().isOwner())
        return true;
    const QVariant admin = call.value(s("SELECT MAX(IS_ADMIN) FROM &schema.T_SYSUSERS WHERE LOGIN = :L"),
                                      {{s("L"), call.session().userName()}});
    return !admin.isNull() && admin.toInt() == 1;
}

void requireAdministrator(RoutineCall &call)
{
    if (!isAdministrator(call))
        throw db::Error(db::ErrorCode::InsufficientPrivileges, QStringLiteral("MENUPACK.") + call.routineName(),
                        QStringLiteral("only an administrator may change menus, rights and services"));
}

// Wraps a changing routine so that the administrator check runs first.
db::RoutineBody adminOnly(db::RoutineBody body)
{
    return [body = std::move(body)](RoutineCall &call) {
        requireAdministrator(call);
        body(call);
    };
}

// Wraps a routine that changes which services a group has, or the groups themselves:
// the database's rights follow in the same transaction.
db::RoutineBody changingGroups(db::RoutineBody body)
{
    return adminOnly([body = std::move(body)](RoutineCall &call) {
        body(call);
        applyGroupRights(call);
    });
}

qint64 nextSortOrder(RoutineCall &call, qint64 owner, qint64 accessId)
{
    return call.value(s("SELECT COALESCE(MAX(SORT_ORDER), 0) + 1 FROM &schema.T_MENUCFG WHERE OWNER = :O AND ACCESSID = :A"),
                      {{s("O"), owner}, {s("A"), accessId}})
        .toLongLong();
}

qint64 itemIdOfGuid(RoutineCall &call, const QString &guid)
{
    const QVariant id = call.value(s("SELECT MAX(ITEMID) FROM &schema.T_SRVITEMS WHERE UPPER(GUID) = UPPER(:G)"),
                                   {{s("G"), guid}});
    if (id.isNull())
        throw db::Error(db::ErrorCode::NoDataFound, QStringLiteral("MENUPACK.") + call.routineName(),
                        QStringLiteral("service %1 is not registered").arg(guid));
    return id.toLongLong();
}

struct MenuRow
{
    qint64 id = 0;
    qint64 owner = 0;
    QVariantMap values;
};

QList<MenuRow> menuRows(RoutineCall &call, qint64 accessId)
{
    QList<MenuRow> rows;
    const auto q = call.query(s("SELECT ID_CFG, OWNER, ISGROUP, MENUNAME, ITEMID, ITEMMODE, SORT_ORDER "
                                "FROM &schema.T_MENUCFG WHERE ACCESSID = :A ORDER BY ID_CFG"),
                              {{s("A"), accessId}});
    for (q->first(); !q->isEof(); q->next()) {
        MenuRow row;
        row.id = q->value(s("ID_CFG")).toLongLong();
        row.owner = q->value(s("OWNER")).toLongLong();
        for (const char *name : {"ISGROUP", "MENUNAME", "ITEMID", "ITEMMODE", "SORT_ORDER"})
            row.values.insert(s(name), q->value(s(name)));
        rows.append(row);
    }
    return rows;
}

void deleteMenuNode(RoutineCall &call, qint64 idCfg)
{
    const auto children = call.query(s("SELECT ID_CFG FROM &schema.T_MENUCFG WHERE OWNER = :O"), {{s("O"), idCfg}});
    QList<qint64> ids;
    for (children->first(); !children->isEof(); children->next())
        ids.append(children->field(0)->asInteger());
    for (qint64 child : ids)
        deleteMenuNode(call, child);
    call.exec(s("DELETE FROM &schema.T_MENUCFG WHERE ID_CFG = :ID"), {{s("ID"), idCfg}});
}

void insAccess(RoutineCall &call)
{
    const qint64 id = call.nextId(s("S_ACCESS"));
    call.exec(s("INSERT INTO &schema.T_ACCESS (ACCESSID, NAME) VALUES (:ID, :N)"), {{s("ID"), id}, {s("N"), call.arg(s("PNAME"))}});
    call.setOut(s("PID"), id);
}

void updAccess(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_ACCESS SET NAME = :N WHERE ACCESSID = :ID"),
              {{s("ID"), call.arg(s("PACCESSID"))}, {s("N"), call.arg(s("PNAME"))}});
}

void delAccess(RoutineCall &call)
{
    const QVariantMap id{{s("ID"), call.arg(s("PACCESSID"))}};
    if (call.value(s("SELECT COUNT(*) FROM &schema.T_SYSUSERS WHERE ACCESSID = :ID"), id).toInt() > 0)
        throw db::Error(db::ErrorCode::ChildRecordFound, s("MENUPACK.DEL_ACCESS_RECURCIVE"),
                        QStringLiteral("the access configuration is held by users"));
    call.exec(s("DELETE FROM &schema.T_MENUCFG WHERE ACCESSID = :ID"), id);
    call.exec(s("DELETE FROM &schema.T_ACCESS WHERE ACCESSID = :ID"), id);
}

// Copies a configuration with its whole menu; owners are renumbered to the copies.
void dublicateAccess(RoutineCall &call)
{
    const qint64 source = call.argInt(s("PID"));
    const qint64 copy = call.nextId(s("S_ACCESS"));
    call.exec(s("INSERT INTO &schema.T_ACCESS (ACCESSID, NAME) VALUES (:ID, :N)"), {{s("ID"), copy}, {s("N"), call.arg(s("PNAME"))}});
    const QList<MenuRow> rows = menuRows(call, source);
    QHash<qint64, qint64> newIds;
    for (const MenuRow &row : rows)
        newIds.insert(row.id, call.nextId(s("S_MENUCFG")));
    for (const MenuRow &row : rows) {
        QVariantMap values = row.values;
        values.insert(s("ID"), newIds.value(row.id));
        values.insert(s("OWNER"), row.owner > 0 ? newIds.value(row.owner, 0) : 0);
        values.insert(s("ACCESSID"), copy);
        call.exec(s("INSERT INTO &schema.T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, MENUNAME, ITEMID, ITEMMODE, SORT_ORDER) "
                    "VALUES (:ID, :ACCESSID, :OWNER, :ISGROUP, :MENUNAME, :ITEMID, :ITEMMODE, :SORT_ORDER)"),
                  values);
    }
    call.setOut(s("PID"), copy);
}

void insMenuGroup(RoutineCall &call)
{
    const qint64 id = call.nextId(s("S_MENUCFG"));
    const qint64 owner = call.argInt(s("POWNER"));
    const qint64 access = call.argInt(s("PACCESSID"));
    call.exec(s("INSERT INTO &schema.T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, MENUNAME, SORT_ORDER) "
                "VALUES (:ID, :A, :O, 1, :N, :SO)"),
              {{s("ID"), id}, {s("A"), access}, {s("O"), owner}, {s("N"), call.arg(s("PNAME"))},
               {s("SO"), nextSortOrder(call, owner, access)}});
    call.setOut(s("PID"), id);
}

void insMenuItem(RoutineCall &call)
{
    const qint64 id = call.nextId(s("S_MENUCFG"));
    const qint64 owner = call.argInt(s("POWNER"));
    const qint64 access = call.argInt(s("PACCESSID"));
    call.exec(s("INSERT INTO &schema.T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, ITEMID, ITEMMODE, SORT_ORDER) "
                "VALUES (:ID, :A, :O, 0, :I, :M, :SO)"),
              {{s("ID"), id}, {s("A"), access}, {s("O"), owner}, {s("I"), call.arg(s("PITEMID"))},
               {s("M"), call.arg(s("PITEMMODE"))}, {s("SO"), nextSortOrder(call, owner, access)}});
    call.setOut(s("PID"), id);
}

void updMenu(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_MENUCFG SET MENUNAME = :N WHERE ID_CFG = :ID"),
              {{s("ID"), call.arg(s("PID_CFG"))}, {s("N"), call.arg(s("PNAME"))}});
}

void moveItem(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_MENUCFG SET OWNER = :O, SORT_ORDER = :SO WHERE ID_CFG = :ID"),
              {{s("ID"), call.arg(s("PID_CFG"))}, {s("O"), call.arg(s("POWNER"))}, {s("SO"), call.arg(s("PSORT_ORDER"))}});
}

void updRight(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_MENUCFG SET ITEMMODE = :M WHERE ID_CFG = :ID"),
              {{s("ID"), call.arg(s("PID_CFG"))}, {s("M"), call.arg(s("PITEMMODE"))}});
}

// Registering a service that is already known (by identifier, ignoring case) updates it.
void insSrvItem(RoutineCall &call)
{
    const QVariant known = call.value(s("SELECT MAX(ITEMID) FROM &schema.T_SRVITEMS WHERE UPPER(GUID) = UPPER(:G)"),
                                      {{s("G"), call.arg(s("PGUID"))}});
    const qint64 id = known.isNull() ? call.nextId(s("S_SRVITEMS")) : known.toLongLong();
    QVariantMap values{{s("ID"), id}, {s("B"), call.arg(s("PCREATEBTN"))}, {s("G"), call.arg(s("PGUID"))},
                       {s("D"), call.arg(s("PDLLNAME"))}, {s("N"), call.arg(s("PSRVNAME"))}, {s("L"), call.arg(s("PISLANG"))}};
    if (known.isNull())
        call.exec(s("INSERT INTO &schema.T_SRVITEMS (ITEMID, GUID, DLLNAME, SRVNAME, CREATEBTN, ISLANG) VALUES (:ID, :G, :D, :N, :B, :L)"),
                  values);
    else
        call.exec(s("UPDATE &schema.T_SRVITEMS SET GUID = :G, DLLNAME = :D, SRVNAME = :N, CREATEBTN = :B, ISLANG = :L WHERE ITEMID = :ID"),
                  values);
    call.setOut(s("PID"), id);
}

void insSrvItemMode(RoutineCall &call)
{
    const QVariantMap values{{s("I"), itemIdOfGuid(call, call.argString(s("PGUID")))}, {s("R"), call.arg(s("PID"))},
                             {s("N"), call.arg(s("PNAME"))}, {s("L"), call.arg(s("PISLANG"))}};
    call.exec(s("DELETE FROM &schema.T_SRVITEMS_MODE WHERE ITEMID = :I AND SORT_ORDER = :R"), values);
    call.exec(s("INSERT INTO &schema.T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (:I, :R, :N, :L)"), values);
}

void insReportItem(RoutineCall &call)
{
    const QVariantMap values{{s("I"), itemIdOfGuid(call, call.argString(s("PGUID")))}, {s("R"), call.arg(s("PRGUID"))},
                             {s("N"), call.arg(s("PNAME"))}, {s("D"), call.arg(s("PDESC"))}, {s("X"), call.arg(s("PINDEX"))}};
    call.exec(s("DELETE FROM &schema.T_SRVITEMS_REPORT WHERE ITEMID = :I AND RGUID = :R"), values);
    call.exec(s("INSERT INTO &schema.T_SRVITEMS_REPORT (ITEMID, RGUID, NAME, DESCRIPTION, IDX) VALUES (:I, :R, :N, :D, :X)"), values);
}

void updSrvItems(RoutineCall &call)
{
    call.exec(s("UPDATE &schema.T_SRVITEMS SET CREATEBTN = :B WHERE ITEMID = :ID"),
              {{s("ID"), call.arg(s("PITEMID"))}, {s("B"), call.arg(s("PCREATEBTN"))}});
}

void delSrvFromAllMenus(RoutineCall &call)
{
    call.exec(s("DELETE FROM &schema.T_MENUCFG WHERE ITEMID = :ID"), {{s("ID"), call.arg(s("PITEMID"))}});
}

void delSrvItem(RoutineCall &call)
{
    const QVariantMap id{{s("ID"), call.arg(s("PITEMID"))}};
    call.exec(s("DELETE FROM &schema.T_MENUCFG WHERE ITEMID = :ID"), id);
    call.exec(s("DELETE FROM &schema.T_SRVITEMS_MODE WHERE ITEMID = :ID"), id);
    call.exec(s("DELETE FROM &schema.T_SRVITEMS_REPORT WHERE ITEMID = :ID"), id);
    call.exec(s("DELETE FROM &schema.T_SRVITEMS WHERE ITEMID = :ID"), id);
}

void serviceExists(RoutineCall &call)
{
    call.setOut(s("PITEMID"), call.value(s("SELECT COUNT(*) FROM &schema.T_MENUCFG WHERE ITEMID = :ID"),
                                         {{s("ID"), call.arg(s("PID"))}}));
}

// The rights of a menu entry's service in order, with "+" where its access-mode string
// grants them (the first character of the string stands for the service itself).
void menuItemRight(RoutineCall &call)
{
    call.setCursor(s("RESULT"),
                   s("SELECT CASE WHEN SUBSTR(COALESCE(M.ITEMMODE, ''), R.SORT_ORDER + 1, 1) = '1' THEN '+' ELSE '-' END AS RCHECK, "
                     "R.NAME, R.NAME AS SOURCE_NAME, R.ISLANG, R.SORT_ORDER "
                     "FROM &schema.T_MENUCFG M JOIN &schema.T_SRVITEMS_MODE R ON R.ITEMID = M.ITEMID "
                     "WHERE M.ID_CFG = :ID ORDER BY R.SORT_ORDER"),
                   {{s("ID"), call.arg(s("PID_CFG"))}});
}

void currConfig(RoutineCall &call)
{
    const QString user = call.session().userName();
    call.setOut(s("PUSER"), user);
    const auto q = call.query(s("SELECT ACCESSID, IS_ADMIN FROM &schema.T_SYSUSERS WHERE LOGIN = :L"), {{s("L"), user}});
    q->first();
    const bool found = !q->isEof();
    call.setOut(s("PACCESSLIST"), found ? q->value(s("ACCESSID")) : QVariant());
    call.setOut(s("PSYSDBA"), (found && q->value(s("IS_ADMIN")).toInt() == 1) || call.session().isOwner() ? 1 : 0);
}

} // namespace

MenuPack::MenuPack()
    : Package(QStringLiteral("MENUPACK"))
{
    const FieldType text = FieldType::String;
    addProcedure(s("INS_ACCESS"), {inOut("PID"), in("PNAME", text)}, changingGroups(insAccess));
    addProcedure(s("UPD_ACCESS"), {in("PACCESSID"), in("PNAME", text)}, adminOnly(updAccess));
    addProcedure(s("DEL_ACCESS_RECURCIVE"), {in("PACCESSID")}, changingGroups(delAccess));
    addProcedure(s("DUBLICATE_ACCESS"), {inOut("PID"), in("PNAME", text)}, changingGroups(dublicateAccess));
    addProcedure(s("INS_MENUGRP"), {inOut("PID"), in("PNAME", text), in("POWNER"), in("PACCESSID")}, adminOnly(insMenuGroup));
    addProcedure(s("INS_MENUITEM"), {inOut("PID"), in("POWNER"), in("PACCESSID"), in("PITEMID"), in("PITEMMODE", text)},
                 changingGroups(insMenuItem));
    addProcedure(s("UPD_MENU"), {in("PID_CFG"), in("PNAME", text)}, adminOnly(updMenu));
    addProcedure(s("DEL_MENUITEM"), {in("PID_CFG")}, changingGroups([](RoutineCall &c) { deleteMenuNode(c, c.argInt(s("PID_CFG"))); }));
    addProcedure(s("MOVE_ITEM"), {in("PID_CFG"), in("POWNER"), in("PSORT_ORDER")}, adminOnly(moveItem));
    addProcedure(s("UPD_RIGHT"), {in("PID_CFG"), in("PITEMMODE", text)}, adminOnly(updRight));
    addProcedure(s("INS_SRVITEM"),
                 {inOut("PID"), in("PCREATEBTN"), in("PGUID", text), in("PDLLNAME", text), in("PSRVNAME", text), in("PISLANG")},
                 adminOnly(insSrvItem));
    addProcedure(s("INS_SRVITEM_MODE"), {in("PGUID", text), in("PID"), in("PNAME", text), in("PISLANG")}, adminOnly(insSrvItemMode));
    addProcedure(s("INS_REPORT_ITEM"),
                 {in("PGUID", text), in("PRGUID", text), in("PNAME", text), in("PDESC", text), in("PINDEX")},
                 adminOnly(insReportItem));
    addProcedure(s("UPD_SRVITEMS"), {in("PITEMID"), in("PCREATEBTN")}, adminOnly(updSrvItems));
    addProcedure(s("DEL_SRVITEM"), {in("PITEMID")}, changingGroups(delSrvItem));
    addProcedure(s("DEL_SRV_FROM_ALL_MNU"), {in("PITEMID")}, changingGroups(delSrvFromAllMenus));
    addProcedure(s("SERVICEEXISTS"), {in("PID"), inOut("PITEMID")}, serviceExists);
    addFunction(s("GET_MENU_ITEM_RIGHT"), FieldType::Cursor, {in("PID_CFG")}, menuItemRight);
}

MenuRoutines::MenuRoutines()
    : Package(QString())
{
    addProcedure(s("GET_CURRCONFIG"),
                 {out("PUSER", FieldType::String), out("PACCESSLIST", FieldType::Integer), out("PSYSDBA", FieldType::Integer)},
                 currConfig);
}

} // namespace kivdb
