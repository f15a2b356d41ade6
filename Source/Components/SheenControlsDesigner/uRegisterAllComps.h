#pragma once

#include "palettecollection.h"

// Puts the SheenControls package on Qt Designer's widget box, page "SheenControls".
class SheenControlsCollection : public TPaletteCollection
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")

public:
    explicit SheenControlsCollection(QObject *parent = nullptr);
};
