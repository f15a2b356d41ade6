#pragma once

#include "palettecollection.h"

// Puts the ZavComponents package on Qt Designer's widget box, page "ZavComponents".
// The components that are not controls (tray icon, quick searches, text sources
// reference) are offered as their component sites.
class ZavComponentsCollection : public TPaletteCollection
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")

public:
    explicit ZavComponentsCollection(QObject *parent = nullptr);
};
