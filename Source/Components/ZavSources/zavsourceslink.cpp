#include "zavsourceslink.h"

#include "IInterfaceZavSources.h"
#include "uZavSourcesComponent.h"

TZavSources *TZavSourcesLink::sources() const
{
    return m_ref ? m_ref->ZavSources() : nullptr;
}

void TZavSourcesLink::assign(TZavSourcesReference *value)
{
    assign(value, false);
}

void TZavSourcesLink::release()
{
    assign(nullptr, true);
}

void TZavSourcesLink::assign(TZavSourcesReference *value, bool destroying)
{
    if (value) {
        if (value == m_ref)
            return;
        if (m_ref)
            m_ref->ReAssignSourcesReference(m_owner, m_ref, false);
        value->AssignSourcesReference(m_owner, m_ref);
    } else if (m_ref) {
        m_ref->ReAssignSourcesReference(m_owner, m_ref, !destroying);
    } else if (!destroying) {
        if (auto *intf = qobject_cast<IInterfaceZavSources *>(m_owner))
            intf->UpdateSource(nullptr);
    }
}
