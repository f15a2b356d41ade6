#pragma once

// What keeps an operator from reading a record navigator's button: no picture, a picture
// of the widget style's own set where the program has its own, the transparent colour of
// a resource bitmap left showing, the same look enabled and disabled, or no hint. Empty
// when there is nothing.

#include <QtCore/QMetaEnum>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyle>

namespace kivtest {

inline QImage iconImage(const QIcon &icon, const QSize &size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The style's standard picture that Icon shows at Size, or an empty text.
inline QString standardPictureOf(const QStyle *style, const QIcon &icon, const QSize &size)
{
    const QImage shown = iconImage(icon, size);
    const QMetaEnum pictures = QMetaEnum::fromType<QStyle::StandardPixmap>();
    for (int i = 0; i < pictures.keyCount(); ++i) {
        const auto picture = QStyle::StandardPixmap(pictures.value(i));
        if (picture >= QStyle::SP_CustomBase)
            continue;
        const QIcon standard = style->standardIcon(picture);
        if (!standard.isNull() && iconImage(standard, size) == shown)
            return QString::fromLatin1(pictures.key(i));
    }
    return {};
}

inline QString navigatorButtonFault(const QAbstractButton *button)
{
    const QString name = button->objectName();
    const QSize size = button->iconSize();
    if (button->icon().isNull())
        return QStringLiteral("the button %1 shows no picture").arg(name);
    if (const QString standard = standardPictureOf(button->style(), button->icon(), size); !standard.isEmpty())
        return QStringLiteral("the button %1 shows the style's picture %2").arg(name, standard);
    const QImage enabled = iconImage(button->icon(), size);
    for (int y = 0; y < enabled.height(); ++y)
        for (int x = 0; x < enabled.width(); ++x)
            if (enabled.pixel(x, y) == qRgb(0xFF, 0x00, 0xFF))
                return QStringLiteral("the button %1 shows the transparent colour").arg(name);
    if (iconImage(button->icon(), size, QIcon::Disabled) == enabled)
        return QStringLiteral("the button %1 looks the same disabled").arg(name);
    if (button->toolTip().isEmpty())
        return QStringLiteral("the button %1 has no hint").arg(name);
    return {};
}

} // namespace kivtest
