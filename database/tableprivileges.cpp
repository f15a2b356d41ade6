#include "tableprivileges.h"

namespace kivdb {

namespace {

using db::TableWriters;

struct Entry
{
    const char *table;
    TableWriters writers;
    const char *loginColumn = nullptr;
    const char *passwordChangeColumn = nullptr;
};

// A table that is not here is written only by administrators: add a new table here in
// the change that creates it. Operators write what their services change; rights,
// menus, services, logins and the texts of the languages are the administrators'; the
// download tasks are the load server's.
constexpr Entry kTables[] = {
    // The installer's own.
    {"DUAL", TableWriters::Nobody},
    {"KIV_SCHEMA_INFO", TableWriters::Nobody},
    {"KIV_SESSION_TABLES", TableWriters::Nobody},
    {"KIV_SEQUENCES", TableWriters::Nobody},
    {"LANG_LANGUAGE", TableWriters::Nobody},
    {"LANG_RESOURCE", TableWriters::Nobody},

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

    // Download tasks are made and closed by the load server and go with their
    // configuration; the cached documents of a configuration's terminals are stored by the
    // load server and dropped by the configurations service.
    {"KIVTASK", TableWriters::LoadServerOperatorsRemove},
    {"TERMINALGROUP", TableWriters::OperatorsAndLoadServer},
    // The agents' credentials are issued and revoked on the load server's host, with its
    // login; operators never see a way to forge one.
    {"AGENTCREDENTIAL", TableWriters::LoadServer},

    // What the services keep.
    {"T_ORDER_LINES_REPORT", TableWriters::Operators},
    {"LANG_PHRASE", TableWriters::Operators},
    {"DPR", TableWriters::Operators},
    {"DFM", TableWriters::Operators},
    {"T_EMPLOYE", TableWriters::Operators},
    {"T_JOBTITLE", TableWriters::Operators},
    {"POS", TableWriters::Operators},
    {"POSPHONE", TableWriters::Operators},
    {"POSCONTACTFACE", TableWriters::Operators},
    {"LEGALENTITY", TableWriters::Operators},
    {"LEGALENTITYPHONE", TableWriters::Operators},
    {"LEGALENTITYCONTACTFACE", TableWriters::Operators},
    {"STRUCTURALCLASS", TableWriters::Operators},
    {"GEOPLACE", TableWriters::Operators},
    {"LS_TERMINAL", TableWriters::Operators},
    {"TERMINALPLATFORM", TableWriters::Operators},
    {"TERMINALTYPE", TableWriters::Operators},
    {"APPTYPE", TableWriters::Operators},
    {"APPTYPE_TERMINALTYPE", TableWriters::Operators},
    {"APPLICATION", TableWriters::Operators},
    {"APPLICATIONVERSION", TableWriters::Operators},
    {"VERSION_TERMINALTYPE", TableWriters::Operators},
    {"APPBUILD", TableWriters::Operators},
    {"APPBUILD_TT", TableWriters::Operators},
    {"APPBUILD_VER", TableWriters::Operators},
    {"BUILDFILE", TableWriters::Operators},
    {"BUILDFILE_VER", TableWriters::Operators},
    {"BUILDPARAM", TableWriters::Operators},
    {"BUILDPARAM_VER", TableWriters::Operators},
    {"BUILDSECTION", TableWriters::Operators},
    {"BUILDSECTION_VER", TableWriters::Operators},
    {"FILEBODY", TableWriters::Operators},
    {"FILEGROUP", TableWriters::Operators},
    {"FILEGROUP_VER", TableWriters::Operators},
    {"MODULE", TableWriters::Operators},
    {"MODULE_VER", TableWriters::Operators},
    {"PARAMSECTION", TableWriters::Operators},
    {"SECTION_VER", TableWriters::Operators},
    {"PARAM", TableWriters::Operators},
    {"PARAM_VER", TableWriters::Operators},
    {"PARAMTYPE", TableWriters::Operators},
    {"PARAMTYPE_VER", TableWriters::Operators},
    {"REFPARAM", TableWriters::Operators},
    {"REFPARAM_VER", TableWriters::Operators},
    {"TYPEIF", TableWriters::Operators},
    {"ITEM", TableWriters::Operators},
    {"ITEM_VER", TableWriters::Operators},
    {"DEFINITION", TableWriters::Operators},
    {"DEFINITION_ELEMENT", TableWriters::Operators},
    {"DEFINEELEMENT", TableWriters::Operators},
    {"POOLHEADER", TableWriters::Operators},
    {"POOL_VER", TableWriters::Operators},
    {"ARRAYHEAD", TableWriters::Operators},
    {"ARRAYPOOL", TableWriters::Operators},
    {"ARRAYROW", TableWriters::Operators},
    {"ARRAYROWLINK", TableWriters::Operators},
    {"TABLEHEAD", TableWriters::Operators},
    {"TABLECELL", TableWriters::Operators},
    {"TEMPLATECONFIG", TableWriters::Operators},
    {"TEMPLATEPARAM", TableWriters::Operators},
    {"TEMPLATEARRAYROW", TableWriters::Operators},
    {"TEMPLATEFILEOPERATION", TableWriters::Operators},
    {"TERMINALCONFIG", TableWriters::Operators},
    {"CONFIGMODULE", TableWriters::Operators},
    {"CONFIGPOOL", TableWriters::Operators},
    {"CONFIGPARAM", TableWriters::Operators},
    {"CONFIGARRAYROW", TableWriters::Operators},
    {"CONFIGFILE", TableWriters::Operators},
    {"PARAM_LOAD_SETTINGS", TableWriters::Operators},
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

} // namespace kivdb
