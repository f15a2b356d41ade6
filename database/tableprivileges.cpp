#include "tableprivileges.h"

#include "routinecall.h"
#include "session.h"
#include "sqlfunction.h"

namespace kivdb {

namespace {

using db::TableWriters;

// The services of the modules, as the host registers them (T_SRVITEMS.GUID).
enum Service : unsigned {
    Terminals = 1u << 0,
    Staff = 1u << 1,
    JobTitles = 1u << 2,
    PointsOfSale = 1u << 3,
    Templates = 1u << 4,
    Import = 1u << 5,
    Configurations = 1u << 6,
};

struct ServiceId
{
    Service service;
    const char *guid;
};

constexpr ServiceId kServices[] = {
    {Terminals, "{05F96BDA-4B18-4769-8EBD-7CD0CECBCC7E}"},
    {Staff, "552D9708-ECA9-4D3B-984C-4B9A8C539E69"},
    {JobTitles, "7694D126-AA06-4C97-BF7B-5F40CF178F6F"},
    {PointsOfSale, "{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}"},
    {Templates, "{1879B7AE-6F11-4429-B61A-00BB55DE54DA}"},
    {Import, "{6182DA7D-AC5B-4B27-89BA-CE737C4BF341}"},
    {Configurations, "{41744D70-ED47-4B06-B681-F92030728635}"},
};

struct Entry
{
    const char *table;
    TableWriters writers;
    const char *loginColumn = nullptr;
    const char *passwordChangeColumn = nullptr;
    unsigned services = 0; // Service bits: the services whose operators write it
};

constexpr Entry written(const char *table, unsigned services)
{
    return {table, TableWriters::Services, nullptr, nullptr, services};
}

// What the parameter and software files bring, and what deleting their versions and
// builds takes.
constexpr unsigned kModel = Import;
// A template: made and changed in the templates service, made from a configuration in
// the configurations service.
constexpr unsigned kTemplate = Templates | Configurations;

// A table that is not here is written only by administrators: add a new table here in
// the change that creates it. Operators write what the services of their access group
// change; rights, menus, services, logins and the texts of the languages are the
// administrators'; the download tasks are the load server's.
constexpr Entry kTables[] = {
    // The installer's own.
    {"DUAL", TableWriters::Nobody},
    {"KIV_SCHEMA_INFO", TableWriters::Nobody},
    {"KIV_SESSION_TABLES", TableWriters::Nobody},
    {"KIV_SEQUENCES", TableWriters::Nobody},
    {"LANG_LANGUAGE", TableWriters::Nobody},
    {"LANG_RESOURCE", TableWriters::Nobody},
    {"KIV_SERVICE_WRITES", TableWriters::Nobody},

    // Access configurations, menus, services and rights, and the logins of staff.
    {"T_ACCESS", TableWriters::Administrators},
    {"T_MENUCFG", TableWriters::Administrators},
    {"T_SRVITEMS", TableWriters::Administrators},
    {"T_SRVITEMS_MODE", TableWriters::Administrators},
    {"T_SRVITEMS_REPORT", TableWriters::Administrators},
    // A login clears its own FORCE_PASS_CHANGE, and only with a new password.
    {"T_SYSUSERS", TableWriters::Administrators, "LOGIN", "FORCE_PASS_CHANGE"},
    {"LANG_SETTING", TableWriters::Administrators},
    {"LANG_TRANSLATION", TableWriters::Administrators},

    // Each login's languages.
    {"LANG_USER", TableWriters::OwnRows, "USER_NAME"},

    // Download tasks are made and closed by the load server; they go with their
    // configuration by the database's own cascade, so no operator writes them. The cached
    // documents of a configuration's terminals are stored by the load server and marked
    // or dropped by the templates and configurations services.
    {"KIVTASK", TableWriters::LoadServer},
    {"TERMINALGROUP", TableWriters::ServicesAndLoadServer, nullptr, nullptr, Templates | Configurations},
    // The agents' credentials are issued and revoked on the load server's host, with its
    // login; operators never see a way to forge one.
    {"AGENTCREDENTIAL", TableWriters::LoadServer},

    // What every service writes: report settings, phrases, forms' layouts.
    {"T_ORDER_LINES_REPORT", TableWriters::Operators},
    {"LANG_PHRASE", TableWriters::Operators},
    {"DPR", TableWriters::Operators},
    {"DFM", TableWriters::Operators},

    // What the services keep: written by the operators whose access group has one of the
    // services named.
    written("T_EMPLOYE", Staff),
    // The staff editor's picker and the contact faces of points of sale add job titles too.
    written("T_JOBTITLE", Staff | JobTitles | PointsOfSale),
    written("POS", PointsOfSale),
    written("POSPHONE", PointsOfSale),
    written("POSCONTACTFACE", PointsOfSale),
    written("LEGALENTITY", PointsOfSale),
    written("LEGALENTITYPHONE", PointsOfSale),
    written("LEGALENTITYCONTACTFACE", PointsOfSale),
    written("STRUCTURALCLASS", PointsOfSale),
    written("GEOPLACE", PointsOfSale),
    written("LS_TERMINAL", Terminals),
    written("TERMINALPLATFORM", kModel),
    written("TERMINALTYPE", kModel),
    written("APPTYPE", kModel),
    written("APPTYPE_TERMINALTYPE", kModel),
    written("APPLICATION", kModel),
    written("APPLICATIONVERSION", kModel),
    written("VERSION_TERMINALTYPE", kModel),
    written("APPBUILD", kModel),
    written("APPBUILD_TT", kModel),
    written("APPBUILD_VER", kModel),
    written("BUILDFILE", kModel),
    written("BUILDFILE_VER", kModel),
    written("BUILDPARAM", kModel),
    written("BUILDPARAM_VER", kModel),
    written("BUILDSECTION", kModel),
    written("BUILDSECTION_VER", kModel),
    written("FILEBODY", kModel),
    written("FILEGROUP", kModel),
    written("FILEGROUP_VER", kModel),
    written("MODULE", kModel),
    written("MODULE_VER", kModel),
    written("PARAMSECTION", kModel),
    written("SECTION_VER", kModel),
    written("PARAM", kModel),
    written("PARAM_VER", kModel),
    written("PARAMTYPE", kModel),
    written("PARAMTYPE_VER", kModel),
    written("REFPARAM", kModel),
    written("REFPARAM_VER", kModel),
    written("TYPEIF", kModel),
    written("ITEM", kModel),
    written("ITEM_VER", kModel),
    written("DEFINITION", kModel),
    written("DEFINITION_ELEMENT", kModel),
    written("DEFINEELEMENT", kModel),
    written("POOLHEADER", kModel),
    written("POOL_VER", kModel),
    written("ARRAYHEAD", kModel),
    written("ARRAYPOOL", kModel),
    written("ARRAYROW", kModel),
    written("ARRAYROWLINK", kModel),
    written("TABLEHEAD", kModel),
    written("TABLECELL", kModel),
    written("TEMPLATECONFIG", kTemplate),
    written("TEMPLATEPARAM", kTemplate),
    written("TEMPLATEARRAYROW", kTemplate),
    written("TEMPLATEFILEOPERATION", kTemplate),
    written("TERMINALCONFIG", Configurations),
    written("CONFIGMODULE", Configurations),
    written("CONFIGPOOL", Configurations),
    written("CONFIGPARAM", Configurations),
    written("CONFIGARRAYROW", Configurations),
    written("CONFIGFILE", Configurations),
    written("PARAM_LOAD_SETTINGS", Configurations),
};

} // namespace

QList<db::TablePrivilege> tablePrivileges()
{
    QList<db::TablePrivilege> list;
    for (const Entry &e : kTables)
        list.append({QString::fromLatin1(e.table), e.writers, e.loginColumn ? QString::fromLatin1(e.loginColumn) : QString(),
                     e.passwordChangeColumn ? QString::fromLatin1(e.passwordChangeColumn) : QString()});
    return list;
}

QList<ServiceWrite> serviceWrites()
{
    QList<ServiceWrite> list;
    for (const Entry &e : kTables) {
        for (const ServiceId &id : kServices) {
            if (e.services & id.service)
                list.append({QString::fromLatin1(e.table), QString::fromLatin1(id.guid)});
        }
    }
    return list;
}

namespace {

// Each access group has a role of the schema ("<database>_<schema>_group<ACCESSID>") that
// writes the tables of the services of its menus, and every recorded login holds the role
// of its own group and no other. The routine runs with the rights of the schema's owner
// (who alone may give table privileges and roles), recomputes everything from the
// configuration tables, which only administrators write, and drops the roles of groups
// gone. Two administrators' changes take turns.
const char kApplyGroupRights[] = R"(CREATE OR REPLACE FUNCTION &schema.KIV_APPLY_RIGHTS() RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = &schema, pg_catalog, pg_temp AS $$
DECLARE
  sch text := (current_schemas(false))[1];
  prefix text := lower(current_database()) || '_' || (current_schemas(false))[1] || '_group';
  r record;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext(prefix));
  FOR r IN SELECT prefix || a.accessid AS grp FROM t_access a
           WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = prefix || a.accessid) LOOP
    EXECUTE format('CREATE ROLE %I NOLOGIN', r.grp);
  END LOOP;
  FOR r IN SELECT rolname FROM pg_roles
           WHERE starts_with(rolname, prefix) AND substr(rolname, length(prefix) + 1) ~ '^[0-9]+$' LOOP
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', sch, r.rolname);
    IF NOT EXISTS (SELECT 1 FROM t_access WHERE prefix || accessid = r.rolname) THEN
      EXECUTE format('DROP ROLE %I', r.rolname);
    END IF;
  END LOOP;
  FOR r IN SELECT DISTINCT prefix || m.accessid AS grp, c.relname AS tbl
           FROM t_menucfg m
           JOIN t_access a ON a.accessid = m.accessid
           JOIN t_srvitems s ON s.itemid = m.itemid
           JOIN kiv_service_writes w ON upper(btrim(w.guid, '{}')) = upper(btrim(s.guid, '{}'))
           JOIN pg_class c ON c.relname = lower(w.table_name) AND c.relkind IN ('r', 'p')
                          AND c.relnamespace = sch::regnamespace
           WHERE m.isgroup = 0 LOOP
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %I.%I TO %I', sch, r.tbl, r.grp);
  END LOOP;
  FOR r IN SELECT g.rolname AS grp, m.rolname AS member FROM pg_auth_members am
           JOIN pg_roles g ON g.oid = am.roleid JOIN pg_roles m ON m.oid = am.member
           WHERE starts_with(g.rolname, prefix) AND substr(g.rolname, length(prefix) + 1) ~ '^[0-9]+$'
             AND m.rolname <> current_user
             AND NOT EXISTS (SELECT 1 FROM t_sysusers u WHERE lower(u.login) = m.rolname AND prefix || u.accessid = g.rolname) LOOP
    EXECUTE format('REVOKE %I FROM %I', r.grp, r.member);
  END LOOP;
  FOR r IN SELECT prefix || u.accessid AS grp, l.rolname AS member FROM t_sysusers u
           JOIN t_access a ON a.accessid = u.accessid
           JOIN pg_roles l ON l.rolname = lower(u.login)
           WHERE NOT EXISTS (SELECT 1 FROM pg_auth_members am JOIN pg_roles g ON g.oid = am.roleid
                             WHERE am.member = l.oid AND g.rolname = prefix || u.accessid) LOOP
    EXECUTE format('GRANT %I TO %I', r.grp, r.member);
  END LOOP;
  RETURN 0;
END $$)";

} // namespace

db::SqlFunction groupRightsFunction()
{
    // The embedded engine keeps no rights of its own: the program's checks are all.
    return {QStringLiteral("KIV_APPLY_RIGHTS"), 0, false, [](const QVariantList &) { return QVariant(0); },
            QString::fromLatin1(kApplyGroupRights)};
}

void applyGroupRights(db::RoutineCall &call)
{
    call.value(QStringLiteral("SELECT KIV_APPLY_RIGHTS() FROM &schema.DUAL"));
}

void applyGroupRights(db::Session &owner, const QString &schema)
{
    const QString saved = owner.schema();
    owner.setSchema(schema);
    owner.execute(QStringLiteral("DELETE FROM &schema.KIV_SERVICE_WRITES"));
    for (const ServiceWrite &w : serviceWrites())
        owner.execute(QStringLiteral("INSERT INTO &schema.KIV_SERVICE_WRITES (TABLE_NAME, GUID) VALUES (:T, :G)"),
                      {{QStringLiteral("T"), w.table}, {QStringLiteral("G"), w.serviceGuid}});
    owner.singleValue(QStringLiteral("SELECT KIV_APPLY_RIGHTS() FROM &schema.DUAL"));
    owner.setSchema(saved);
}

} // namespace kivdb
