#pragma once

// The tool bars of the service windows and pickers show pictures, with each button's
// caption as its hint. pictureButtonHints lists what a bar's buttons show: the hint of a
// picture button, or "text: <caption>" for a button that shows text or has no picture.
// Controls placed on the bar (a record navigator) are not its buttons and are passed over.

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>
#include <QtWidgets/QToolButton>

inline bool isBarCommand(const QAction *action)
{
    return !action->isSeparator() && !qobject_cast<const QWidgetAction *>(action);
}

inline QStringList pictureButtonHints(const QToolBar *bar)
{
    QStringList hints;
    for (QAction *action : bar->actions()) {
        if (!isBarCommand(action))
            continue;
        const auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button || button->icon().isNull() || button->toolButtonStyle() != Qt::ToolButtonIconOnly)
            hints << QStringLiteral("text: ") + action->text();
        else
            hints << button->toolTip();
    }
    return hints;
}

// How many different pictures the bar's commands show, so that a test can tell that
// each command has a picture of its own.
inline int distinctPictures(const QToolBar *bar)
{
    QList<QImage> pictures;
    for (QAction *action : bar->actions()) {
        const QImage picture = isBarCommand(action) ? action->icon().pixmap(16, 16).toImage() : QImage();
        if (!picture.isNull() && !pictures.contains(picture))
            pictures << picture;
    }
    return pictures.size();
}
