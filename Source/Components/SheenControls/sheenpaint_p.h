#pragma once

#include "zavcolor.h"

#include <QtCore/QRect>
#include <QtGui/QColor>

class QPainter;

// Drawing shared by the restyled controls.
namespace SheenPaint {

// A colour written as #RRGGBB.
inline QColor rgb(quint32 rrggbb)
{
    return QColor(int((rrggbb >> 16) & 0xFF), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF));
}

// A rounded rectangle from (left, top) to (right, bottom), right and bottom
// excluded as the system draws them; a negative corner size rounds by its magnitude.
void roundRect(QPainter &p, const QRect &r, int ellipseW, int ellipseH);

// The height of "W" in the painter's font.
int textHeight(const QPainter &p);

} // namespace SheenPaint
