#include "uZavSourcesComponent.h"

#include "IInterfaceZavSources.h"

#include <stdexcept>

TZavSources::TZavSources(QObject *owner)
    : QObject(owner)
{
}

TZavSources::~TZavSources() = default;

int TZavSources::GetLocalId(int id) const
{
    const QString name = QString::number(id) + QLatin1Char('=');
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).startsWith(name))
            return i;
    }
    return -1;
}

QString TZavSources::GetSource(int id) const
{
    const int index = GetLocalId(id);
    if (index < 0)
        return QString();
    const QString &line = m_lines.at(index);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void TZavSources::SetSource(int id, const QString &text)
{
    int index = GetLocalId(id);
    if (index < 0)
        index = _AddDefSource(id);
    if (!text.isEmpty())
        _ChangeLocalSource(index, text);
    if (index >= 0)
        ChangeSource(id);
}

QString TZavSources::GetDefSource(int id) const
{
    throw std::logic_error(
        QStringLiteral("TZavSources.GetDefSource: abstract method called for identifier %1")
            .arg(id).toStdString());
}

void TZavSources::ChangeSource(int)
{
}

int TZavSources::_AddDefSource(int id)
{
    m_lines.append(QString::number(id) + QLatin1Char('=') + GetDefSource(id));
    return int(m_lines.size()) - 1;
}

void TZavSources::_ChangeLocalSource(int index, const QString &text)
{
    const QString &line = m_lines.at(index);
    m_lines[index] = line.left(line.indexOf(QLatin1Char('=')) + 1) + text;
}

TZavSourcesReference::TZavSourcesReference(QObject *owner)
    : QObject(owner)
{
}

TZavSourcesReference::~TZavSourcesReference()
{
    ClearLinksSource();
}

void TZavSourcesReference::SetZavSources(TZavSources *value)
{
    if (value == m_sources.data())
        return;
    m_sources = value;
    UpdateLinkSources();
}

void TZavSourcesReference::UpdateLinkSources()
{
    // A control may unlink itself while it updates; walk a copy.
    const QList<QObject *> links = m_links;
    for (QObject *obj : links) {
        if (!m_links.contains(obj))
            continue;
        if (auto *intf = qobject_cast<IInterfaceZavSources *>(obj))
            intf->UpdateSource(m_sources.data());
    }
}

void TZavSourcesReference::AddLinkSource(QObject *obj, IInterfaceZavSources *intf)
{
    if (!obj || m_links.contains(obj))
        return;
    m_links.append(obj);
    if (intf)
        intf->UpdateSource(m_sources.data());
}

void TZavSourcesReference::DelLinkSource(QObject *obj, IInterfaceZavSources *intf, bool update)
{
    if (!m_links.removeOne(obj))
        return;
    if (!intf)
        return;
    intf->SetSourcesReference(nullptr);
    if (update)
        intf->UpdateSource(nullptr);
}

void TZavSourcesReference::ClearLinksSource()
{
    while (!m_links.isEmpty()) {
        QObject *obj = m_links.first();
        if (auto *intf = qobject_cast<IInterfaceZavSources *>(obj))
            DelLinkSource(obj, intf, true);
        else
            m_links.removeFirst();
    }
}

void TZavSourcesReference::AssignSourcesReference(QObject *obj, TZavSourcesReference *&ref)
{
    if (ref == this || !obj)
        return;
    auto *intf = qobject_cast<IInterfaceZavSources *>(obj);
    if (!intf)
        return;
    ref = this;
    AddLinkSource(obj, intf);
}

void TZavSourcesReference::ReAssignSourcesReference(QObject *obj, TZavSourcesReference *&ref,
                                                    bool update)
{
    if (ref != this || !obj)
        return;
    auto *intf = qobject_cast<IInterfaceZavSources *>(obj);
    if (!intf)
        return;
    ref = nullptr;
    DelLinkSource(obj, intf, update);
}
