#include "titlefit.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

namespace win {

namespace {

QRect screenOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Widens Window to its title's width; how much it grew.
int widenToTitle(QWidget *window)
{
    if (!window || !window->isWindow() || window->windowTitle().isEmpty() || window->isMaximized()
        || window->isFullScreen())
        return 0;
    // A window that fixed its size (a message box fixes the size its text takes) gets the
    // wider size fixed, with the height its contents take at that width.
    const bool fixed = window->minimumWidth() == window->maximumWidth();
    const int frame = window->frameGeometry().width() - window->width();
    int width = titleBarWidth(window, window->windowTitle()) - frame;
    if (!fixed)
        width = qMin(width, window->maximumWidth());
    const int grow = width - window->width();
    if (grow <= 0)
        return 0;
    if (fixed) {
        const QLayout *layout = window->layout();
        window->setFixedSize(width, layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                          : window->height());
    } else {
        window->resize(width, window->height());
    }
    return grow;
}

class TitleKeeper : public QObject
{
public:
    explicit TitleKeeper(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        // Widened before the window places itself (a dialog centres itself over its owner
        // when shown); later titles widen it where it stands.
        if (event->type() == QEvent::Show)
            widenToTitle(m_window);
        else if (event->type() == QEvent::WindowTitleChange && m_window->isVisible())
            fitTitle(m_window);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

int titleBarWidth(const QWidget *window, const QString &title)
{
    // Window managers draw titles in a bold face of about the desktop's font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and the three buttons are about as wide as the bar is high.
    const int bar = metrics.height() + 10;
    const int needed = metrics.horizontalAdvance(title) + 4 * bar + 2 * metrics.averageCharWidth();
    const QRect screen = screenOf(window);
    return screen.isValid() ? qMin(needed, screen.width()) : needed;
}

void fitTitle(QWidget *window)
{
    const int grow = widenToTitle(window);
    const QRect screen = grow > 0 ? screenOf(window) : QRect();
    if (!screen.isValid() || !window->isVisible())
        return;
    // Widened on both sides: a window placed over its owner or the screen stays centred.
    QRect placed = window->frameGeometry().translated(-grow / 2, 0);
    placed.moveRight(qMin(placed.right(), screen.right()));
    placed.moveLeft(qMax(placed.left(), screen.left()));
    if (placed.topLeft() != window->frameGeometry().topLeft())
        window->move(placed.topLeft());
}

void keepTitleWhole(QWidget *window)
{
    static const char *const kept = "kivTitleKept";
    if (!window || window->property(kept).toBool())
        return;
    window->setProperty(kept, true);
    new TitleKeeper(window);
}

} // namespace win
