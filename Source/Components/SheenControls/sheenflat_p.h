#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QColor>

class QPainter;

// The flat one-pixel border, the hover bands and the flat drop-down button of the
// restyled date picker, combo box and mask edit.
namespace SheenFlat {

enum class Kind { DatePicker, ComboSimple, Combo, MaskEdit };

// The four 3-pixel bands painted while the mouse is over the control.
QList<QRect> focusBands(Kind kind, const QSize &size);
QRect buttonRect(Kind kind, const QSize &size);
// Erases the system's border, paints the bands in bandColor and the flat border.
void paintBorder(QPainter &p, Kind kind, const QSize &size, const QColor &color,
                 const QColor &bandColor, const QColor &borderColor);
void paintButton(QPainter &p, Kind kind, const QSize &size, bool enabled, const QColor &color,
                 const QColor &bandColor, const QColor &borderColor);

} // namespace SheenFlat
