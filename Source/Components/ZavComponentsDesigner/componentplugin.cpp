#include "componentplugin.h"

#include "componentsite.h"
#include "palettepicture.h"

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <memory>

TComponentPlugin::TComponentPlugin(PaletteEntry entry, QString group, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_group(std::move(group))
{
}

QString TComponentPlugin::name() const
{
    return m_entry.name;
}

QString TComponentPlugin::group() const
{
    return m_group;
}

QString TComponentPlugin::toolTip() const
{
    return m_entry.toolTip;
}

QString TComponentPlugin::whatsThis() const
{
    return m_entry.toolTip;
}

QString TComponentPlugin::includeFile() const
{
    return m_entry.includeFile;
}

QIcon TComponentPlugin::icon() const
{
    if (!m_entry.picture)
        return {};
    return QIcon(palettePicture(m_entry.name));
}

bool TComponentPlugin::isContainer() const
{
    return m_entry.container;
}

QWidget *TComponentPlugin::createWidget(QWidget *parent)
{
    QWidget *widget = m_entry.create(parent);
    if (auto *site = qobject_cast<TComponentSite *>(widget); site && m_core)
        site->setDesignTime(true);
    return widget;
}

bool TComponentPlugin::isInitialized() const
{
    return m_initialized;
}

void TComponentPlugin::initialize(QDesignerFormEditorInterface *core)
{
    m_core = core;
    m_initialized = true;
}

QString TComponentPlugin::domXml() const
{
    // A widget that needs more room than its design size (its texts in the font in use)
    // is placed at the room it needs.
    QSize size = m_entry.size;
    if (m_entry.create) {
        const std::unique_ptr<QWidget> widget(m_entry.create(nullptr));
        size = size.expandedTo(widget->minimumSize());
    }
    // The object name Designer numbers for each new widget: the class without its "T".
    const QString objectName = m_entry.name.startsWith(QLatin1Char('T')) ? m_entry.name.mid(1) : m_entry.name;
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>\n"
                          "  </property>\n"
                          " </widget>\n"
                          "</ui>\n")
        .arg(m_entry.name, objectName)
        .arg(size.width())
        .arg(size.height());
}
