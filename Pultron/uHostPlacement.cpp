#include "uHostPlacement.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace {

QPointer<QWidget> s_mainForm;

class TBelowMainForm : public QObject
{
public:
    TBelowMainForm(QWidget *window, int extraGap, const char *noMainFormError)
        : QObject(window)
        , m_window(window)
        , m_extraGap(extraGap)
        , m_noMainFormError(noMainFormError)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowStateChange && type != QEvent::Resize && type != QEvent::Move)
            return false;
        QWidget *main = HostMainForm();
        if (main && type == QEvent::Resize)
            main->update();
        if (!m_busy && m_window->isMaximized())
            place(main);
        return false;
    }

private:
    void place(QWidget *main)
    {
        if (!main || main == m_window) {
            if (m_noMainFormError)
                qWarning("%s", m_noMainFormError);
            return;
        }
        const QScreen *screen = m_window->screen();
        if (!screen)
            return;
        const QRect frame = MaximizedBelow(screen->availableGeometry(), main->frameGeometry(), m_extraGap);
        // The frame's decoration stays as it is; only the client area is placed.
        const QRect outer = m_window->frameGeometry();
        const QRect inner = m_window->geometry();
        const QRect client = frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                            inner.right() - outer.right(), inner.bottom() - outer.bottom());
        if (client == inner)
            return;
        const QScopedValueRollback guard(m_busy, true);
        m_window->setGeometry(client);
    }

    QWidget *m_window;
    int m_extraGap;
    const char *m_noMainFormError;
    bool m_busy = false;
};

} // namespace

void SetHostMainForm(QWidget *Form)
{
    s_mainForm = Form;
}

QWidget *HostMainForm()
{
    return s_mainForm.data();
}

QRect MaximizedBelow(const QRect &Area, const QRect &MainFrame, int ExtraGap)
{
    const int mainBottom = MainFrame.top() + MainFrame.height();
    const int shift = qMax(0, mainBottom - Area.top());
    return QRect(Area.left(), Area.top() + shift, Area.width(), qMax(0, Area.height() - shift - ExtraGap));
}

void KeepBelowMainForm(QWidget *Window, int ExtraGap, const char *NoMainFormError)
{
    Window->installEventFilter(new TBelowMainForm(Window, ExtraGap, NoMainFormError));
}
