/*
 * Keeps a working copy of one configuration's load flags in the session table and the flags of one
 * section in memory. Load refills the table, LoadSection reads a section from it into m_entries,
 * and IsOn answers from that list alone. Load and SetAll leave the list untouched, so it keeps the
 * earlier flags until LoadSection runs again.
 */
#include "uLoadSettingsRegistry.h"

#include "uTurnONOFFPool.h"

#include "param.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

TLoadSettingsRegistry::TLoadSettingsRegistry(db::Session *Session, int ConfigId, const QString &Schema)
    : m_session(Session), m_configId(ConfigId), m_schema(Schema)
{
}

void TLoadSettingsRegistry::Load()
{
    // The whole table is emptied, whatever the configuration, so a repeated Load adds no duplicate
    // rows.
    m_session->execute(QStringLiteral("DELETE FROM X$PARAM_LOAD_SETTINGS"));
    db::Query fill(m_session);
    // The version is reached through the configuration's template, and the join with PARAM_VER
    // drops flags of parameters which that version lacks. The section is copied from PARAM so that
    // LoadSection can filter on this table alone.
    fill.setSql(QStringLiteral(
        "INSERT INTO X$PARAM_LOAD_SETTINGS (TERMINAL_CONFIG_ID, PARAMETER_ID, NEED_TO_LOAD, MODULE_ID, SECTION_ID) "
        "SELECT s.TERMINAL_CONFIG_ID, s.PARAMETER_ID, s.NEED_TO_LOAD, s.MODULE_ID, p.SECTIONID "
        "FROM &schema.PARAM_LOAD_SETTINGS s "
        "JOIN &schema.TERMINALCONFIG tc ON tc.TERMINALCONFIGID = s.TERMINAL_CONFIG_ID "
        "JOIN &schema.TEMPLATECONFIG t ON t.TEMPLATECONFIGID = tc.TEMPLATECONFIGID "
        "JOIN &schema.PARAM_VER pv ON pv.PARAMID = s.PARAMETER_ID AND pv.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
        "JOIN &schema.PARAM p ON p.PARAMID = s.PARAMETER_ID "
        "WHERE s.TERMINAL_CONFIG_ID = :p_config_id"));
    fill.setMacro(QStringLiteral("schema"), m_schema);
    fill.setParamValue(QStringLiteral("p_config_id"), m_configId);
    fill.execSql();
}

void TLoadSettingsRegistry::LoadSection(int ModuleId, int SectionId)
{
    // Leaving before the clear keeps the last section's entries, and IsOn goes on answering from
    // them.
    if (SectionId <= 0)
        return;
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT * FROM X$PARAM_LOAD_SETTINGS WHERE module_id = :p_module_id AND   section_id = :p_section_id"));
    q.setParamValue(QStringLiteral("p_module_id"), ModuleId);
    q.setParamValue(QStringLiteral("p_section_id"), SectionId);
    q.open();
    m_entries.clear();
    // Only a NEED_TO_LOAD of 1 is on; a null converts to 0 and so reads as off.
    for (; !q.isEof(); q.next())
        m_entries.append({q.value(QStringLiteral("PARAMETER_ID")).toInt(), q.value(QStringLiteral("NEED_TO_LOAD")).toInt() == 1});
}

bool TLoadSettingsRegistry::IsOn(int ParamId) const
{
    for (const Entry &e : m_entries) {
        if (e.ParamId == ParamId)
            return e.NeedToLoad;
    }
    return false;
}

int TLoadSettingsRegistry::PoolSectionOf(int ParamId)
{
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT p.SECTIONID FROM &schema.PARAM p "
                            "JOIN &schema.PARAM_VER pv ON pv.PARAMID = p.PARAMID "
                            "JOIN &schema.TERMINALCONFIG tc ON tc.APPLICATIONVERSIONID = pv.APPLICATIONVERSIONID "
                            "WHERE p.PARAMID = :P AND tc.TERMINALCONFIGID = :C"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.setParamValue(QStringLiteral("P"), ParamId);
    q.setParamValue(QStringLiteral("C"), m_configId);
    q.open();
    // A result of 0 makes LoadSection return at once, so TogglePool then leaves the list as it
    // was.
    return q.isEmpty() ? 0 : q.value(QStringLiteral("SECTIONID")).toInt();
}

void TLoadSettingsRegistry::TogglePool(int ModuleId, int ParamId, bool &Done, bool NewState)
{
    Done = RunTurnOnOffPool(m_session, m_schema, m_configId, NewState, ParamId, ModuleId);
    // The flags are read again from the table, as IsOn would otherwise still give the state from
    // before the switch.
    LoadSection(ModuleId, PoolSectionOf(ParamId));
}

void TLoadSettingsRegistry::Save()
{
    db::StoredProc::call(*m_session, m_schema + QStringLiteral(".pck_terminalconfig.p_save_param_load_settings"),
                         QVariantMap{{QStringLiteral("p_config_id"), m_configId}});
}

void TLoadSettingsRegistry::PoolCounts(int &Pools, int &Unloaded)
{
    // Both outputs are zeroed before any database call, so the caller finds no leftover counts if
    // one of them throws.
    Pools = 0;
    Unloaded = 0;
    db::StoredProc proc(m_session);
    proc.setStoredProcName(m_schema + QStringLiteral(".PCK_EXPORTXML.p_configpoolcount"));
    proc.prepare();
    proc.setParamValue(QStringLiteral("p_config_id"), m_configId);
    proc.execProc();
    Pools = proc.paramByName(QStringLiteral("p_pool_cnt")).value().toInt();
    Unloaded = proc.paramByName(QStringLiteral("p_unload_cnt")).value().toInt();
}

void TLoadSettingsRegistry::SetAll(int Value)
{
    db::StoredProc::call(*m_session, m_schema + QStringLiteral(".pck_exportxml.p_updateconfigparams"),
                         QVariantMap{{QStringLiteral("p_config_id"), m_configId}, {QStringLiteral("p_update_val"), Value}});
}
