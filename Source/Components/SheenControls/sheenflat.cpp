#include "sheenflat_p.h"

#include "sheenpaint_p.h"

#include <QtGui/QPainter>

namespace SheenFlat {

namespace {
// A rectangle by its edges, right and bottom excluded.
QRect edges(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}
} // namespace

QList<QRect> focusBands(Kind kind, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    switch (kind) {
    case Kind::DatePicker:
        return {edges(0, 0, 3, h), edges(w - 21, 0, w - 18, h), edges(0, 0, w - 18, 3),
                edges(0, h - 3, w - 18, h)};
    case Kind::ComboSimple:
        return {edges(0, 0, 3, h), edges(w - 4, 0, w - 1, h), edges(0, 0, w, 3), edges(0, h - 3, w, h)};
    case Kind::Combo:
        return {edges(0, 0, 3, h), edges(w - 19, 0, w - 17, h), edges(0, 0, w - 17, 3),
                edges(0, h - 3, w - 17, h)};
    case Kind::MaskEdit:
        return {edges(0, 0, 3, h), edges(w - 3, 0, w, h), edges(0, 0, w, 3), edges(0, h - 3, w, h)};
    }
    return {};
}

QRect buttonRect(Kind kind, const QSize &size)
{
    const int left = size.width() - (kind == Kind::DatePicker ? 13 : 17);
    return edges(left, 2, size.width(), size.height()).translated(-1, -1);
}

void paintBorder(QPainter &p, Kind kind, const QSize &size, const QColor &color,
                 const QColor &bandColor, const QColor &borderColor)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(color);
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)).adjusted(0, 0, -1, -1));
    for (const QRect &band : focusBands(kind, size))
        p.fillRect(band, bandColor);
    p.setPen(borderColor);
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.restore();
}

void paintButton(QPainter &p, Kind kind, const QSize &size, bool enabled, const QColor &color,
                 const QColor &bandColor, const QColor &borderColor)
{
    p.save();
    QRect r = buttonRect(kind, size);
    p.fillRect(r, ColorToQColor(ZavColor::clBtnFace));
    r.adjust(1, 1, -1, -1);
    if (kind == Kind::DatePicker)
        paintBorder(p, kind, size, color, bandColor, borderColor);
    p.setPen(borderColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    p.setPen(Qt::NoPen);
    if (!enabled) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({QPoint(cx - 1, cy), QPoint(cx + 3, cy), QPoint(cx + 1, cy + 2)}));
    }
    p.setBrush(enabled ? QColor(Qt::black) : SheenPaint::rgb(0x808080));
    p.drawPolygon(QPolygon({QPoint(cx - 2, cy - 1), QPoint(cx + 2, cy - 1), QPoint(cx, cy + 1)}));
    p.restore();
}

} // namespace SheenFlat
