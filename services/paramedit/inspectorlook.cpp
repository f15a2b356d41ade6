/*
 * Picks the colours, grid directions and gutter of a paint style by starting from a default
 * InspectorLook and changing just what that style needs, so a field left alone keeps its invalid
 * colour, zero or false.
 */
#include "inspectorlook.h"

namespace {

const QColor ButtonFace(0xF0, 0xF0, 0xF0);
const QColor ButtonShadow(0xA0, 0xA0, 0xA0);
const QColor LightBand(0xF7, 0xF7, 0xF2);
const QColor DarkBand(0x4F, 0x6D, 0x8F);

} // namespace

InspectorLook InspectorLook::of(InspectorPaintStyle style)
{
    InspectorLook look;
    // There is no default case, so a style without a case of its own gets the same plain look as
    // Simple.
    switch (style) {
    case InspectorPaintStyle::Standard:
        look.gridLines = Qt::Horizontal | Qt::Vertical;
        look.lineColor = ButtonShadow;
        look.categoryBand = ButtonFace;
        break;
    case InspectorPaintStyle::Simple:
        break;
    case InspectorPaintStyle::Extended:
        look.gridLines = Qt::Horizontal | Qt::Vertical;
        look.lineColor = ButtonShadow;
        look.captionBand = LightBand;
        look.categoryBand = ButtonShadow;
        break;
    case InspectorPaintStyle::Net:
        look.gridLines = Qt::Horizontal;
        look.lineColor = ButtonFace;
        look.categoryBand = ButtonFace;
        look.gutter = 12;
        break;
    case InspectorPaintStyle::Categorized:
        look.categoryBand = DarkBand;
        look.categoryText = Qt::white;
        look.alternateRows = true;
        break;
    }
    return look;
}
