#pragma once

#include "zavcomponents_global.h"

#include <QtGui/QPixmap>

// The picture a component shows on Qt Designer's widget box and, for a component that
// is not a control, on the form it sits on: a tile with the initials of the class name
// after its leading "T" (TTrayIcon: "TI", TZavSourcesReference: "ZSR").
ZAVCOMPONENTS_EXPORT QPixmap palettePicture(const QString &className, int size = 24);

// The initials drawn on the tile, at most three letters.
ZAVCOMPONENTS_EXPORT QString paletteInitials(const QString &className);
