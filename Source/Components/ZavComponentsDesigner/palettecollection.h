#pragma once

#include "paletteentry.h"

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

// A package's page on Qt Designer's widget box: one plugin per entry, in order, all in
// the page's group. Each package's plugin derives from it and names its page.
class TPaletteCollection : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    QList<QDesignerCustomWidgetInterface *> customWidgets() const override;

protected:
    TPaletteCollection(const QList<PaletteEntry> &entries, const QString &page, QObject *parent);

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};
