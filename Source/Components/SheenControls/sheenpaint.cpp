#include "sheenpaint_p.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <cstdlib>

namespace SheenPaint {

void roundRect(QPainter &p, const QRect &r, int ellipseW, int ellipseH)
{
    const qreal half = p.pen().widthF() / 2;
    const QRectF area = QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1)
                            .adjusted(half, half, -half, -half);
    p.drawRoundedRect(area, std::abs(ellipseW) / 2.0, std::abs(ellipseH) / 2.0);
}

int textHeight(const QPainter &p)
{
    return QFontMetrics(p.font()).boundingRect(QStringLiteral("W")).height();
}

} // namespace SheenPaint
