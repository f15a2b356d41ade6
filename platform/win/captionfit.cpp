#include "captionfit.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace win {

int captionWidth(const QString &caption)
{
    // Title bars write in bold, in a bar about twice as high as the text. The window's
    // icon and its minimise, maximise and close buttons take a square of the bar each,
    // and the text keeps half a square off them on either side.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int square = 2 * metrics.height();
    constexpr int Squares = 4;
    return metrics.horizontalAdvance(caption) + (Squares + 1) * square;
}

void fitCaption(QWidget *window)
{
    const int least = captionWidth(window->windowTitle());
    if (window->minimumWidth() < least)
        window->setMinimumWidth(least);
}

} // namespace win
