#pragma once

// The tool bars of the service windows show pictures, with each button's caption as
// its hint. This lists what a bar's buttons show: the hint of a picture button, or
// "text: <caption>" for a button that shows text or has no picture. Controls placed on
// the bar (a record navigator) are not its buttons and are passed over.

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>
#include <QtWidgets/QToolButton>

inline QStringList pictureButtonHints(const QToolBar *bar)
{
    QStringList hints;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
            continue;
        const auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        if (!button || button->icon().isNull() || button->toolButtonStyle() != Qt::ToolButtonIconOnly)
            hints << QStringLiteral("text: ") + action->text();
        else
            hints << button->toolTip();
    }
    return hints;
}
