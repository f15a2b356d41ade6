#include "titlefit.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace win {

namespace {

QRect screenOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

class TitleKeeper : public QObject
{
public:
    explicit TitleKeeper(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window
            && (event->type() == QEvent::Show || (event->type() == QEvent::WindowTitleChange && m_window->isVisible())))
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
    if (!window || !window->isWindow() || window->windowTitle().isEmpty() || window->isMaximized()
        || window->isFullScreen())
        return;
    const int frame = window->frameGeometry().width() - window->width();
    const int width = qMin(titleBarWidth(window, window->windowTitle()) - frame, window->maximumWidth());
    if (width <= window->width())
        return;
    window->resize(width, window->height());
    const QRect screen = screenOf(window);
    if (!screen.isValid() || !window->isVisible())
        return;
    QRect placed = window->frameGeometry();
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
