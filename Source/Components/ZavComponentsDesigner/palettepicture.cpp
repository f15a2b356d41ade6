#include "palettepicture.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

QString paletteInitials(const QString &className)
{
    const QString name = className.startsWith(QLatin1Char('T')) && className.size() > 1 ? className.mid(1)
                                                                                       : className;
    QString initials;
    for (const QChar c : name) {
        if (c.isUpper() && initials.size() < 3)
            initials += c;
    }
    return initials.isEmpty() ? name.left(1).toUpper() : initials;
}

QPixmap palettePicture(const QString &className, int size)
{
    QPixmap picture(size, size);
    picture.fill(QColor(0xD4, 0xD0, 0xC8));
    QPainter painter(&picture);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(0, 0, size - 1, size - 1);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, size * 3 / 8));
    painter.setFont(font);
    painter.setPen(QColor(0x00, 0x00, 0x80));
    painter.drawText(picture.rect(), Qt::AlignCenter, paletteInitials(className));
    return picture;
}
