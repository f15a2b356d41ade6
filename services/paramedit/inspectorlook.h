#pragma once

// How an inspector paints its rows in each of its five paint styles, which the body
// editors and the build viewer offer in their "Способ визуализации:" lists:
//   Standard     grid lines both ways, category rows on the button colour;
//   Simple       flat: no lines, no bands;
//   Extended     grid lines both ways, captions on a light band, category rows darker;
//   Net          horizontal lines only, a gutter band left of every row, category
//                rows on the gutter colour;
//   Categorized  no lines, rows in alternating colours, category rows as dark bands
//                with white captions.

#include <QtCore/Qt>
#include <QtGui/QColor>

enum class InspectorPaintStyle { Standard, Simple, Extended, Net, Categorized };

struct InspectorLook
{
    Qt::Orientations gridLines;
    QColor lineColor;
    // Invalid colours leave the view's own background.
    QColor captionBand;
    QColor categoryBand;
    QColor categoryText;
    int gutter = 0;
    bool alternateRows = false;

    static InspectorLook of(InspectorPaintStyle style);
    bool operator==(const InspectorLook &) const = default;
};
