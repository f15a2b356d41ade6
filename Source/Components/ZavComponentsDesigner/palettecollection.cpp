#include "palettecollection.h"

#include "componentplugin.h"

TPaletteCollection::TPaletteCollection(const QList<PaletteEntry> &entries, const QString &page, QObject *parent)
    : QObject(parent)
{
    for (const PaletteEntry &entry : entries)
        m_widgets << new TComponentPlugin(entry, page, this);
}

QList<QDesignerCustomWidgetInterface *> TPaletteCollection::customWidgets() const
{
    return m_widgets;
}
