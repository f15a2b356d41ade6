#include "uTrayIcon.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QWidget>

namespace {
constexpr int maxTipLength = 63;

QWidget *mainForm()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!qobject_cast<QMenu *>(w) && w->isWindow() && !w->isHidden())
            return w;
    }
    return windows.isEmpty() ? nullptr : windows.first();
}
} // namespace

TTrayIcon::TTrayIcon(QObject *owner)
    : QObject(owner)
    , m_tray(new QSystemTrayIcon(this))
{
    m_iconList.OnChange = [this](QObject *) { ChangeIcon(); };
    connect(&m_timer, &QTimer::timeout, this, &TTrayIcon::Tick);
    // The notification area reports clicks only; presses, releases and moves
    // are derived from them.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger: MouseClick(Qt::LeftButton); break;
        case QSystemTrayIcon::Context: MouseClick(Qt::RightButton); break;
        case QSystemTrayIcon::MiddleClick: MouseClick(Qt::MiddleButton); break;
        case QSystemTrayIcon::DoubleClick: MouseDoubleClick(Qt::LeftButton); break;
        default: break;
        }
    });
    m_icon = QApplication::windowIcon();
    m_hint = QGuiApplication::applicationDisplayName();
}

TTrayIcon::~TTrayIcon()
{
    m_destroying = true;
    m_enabled = false;
    m_iconList.OnChange = nullptr;
    m_timer.stop();
    deactivate();
    if (m_hideOnRestore)
        qApp->removeEventFilter(this);
}

void TTrayIcon::Loaded()
{
    if (m_active)
        activate();
}

void TTrayIcon::SetActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    if (value)
        activate();
    else
        deactivate();
}

QIcon TTrayIcon::ActiveIcon() const
{
    if (m_iconList.GetCount() == 0 || !m_animated)
        return m_icon;
    const int index = (m_frameIndex < 0 || m_frameIndex >= m_iconList.GetCount()) ? 0 : m_frameIndex;
    return m_iconList.Get(index).value_or(QIcon());
}

QString TTrayIcon::TipText() const
{
    // Only the short part of a two-part hint ("short|long") goes to the tool tip.
    return m_hint.section(QLatin1Char('|'), 0, 0).left(maxTipLength);
}

void TTrayIcon::UpdateNotifyData()
{
    m_tray->setIcon(ActiveIcon());
    m_tray->setToolTip(TipText());
}

void TTrayIcon::activate()
{
    deactivate();
    if (ActiveIcon().isNull())
        return;
    UpdateNotifyData();
    m_tray->show();
    m_registered = m_tray->isVisible();
    if (m_animated && m_registered)
        m_timer.start(m_interval);
}

void TTrayIcon::deactivate()
{
    m_tray->hide();
    m_registered = false;
    m_timer.stop();
}

void TTrayIcon::ChangeIcon()
{
    if (m_iconList.GetCount() == 0 && m_animated) {
        m_animated = false;
        m_timer.stop();
    }
    if (m_registered) {
        if (ActiveIcon().isNull())
            deactivate();
        else
            UpdateNotifyData();
    } else if (m_active) {
        // A registration that failed before is tried again on every change.
        activate();
    }
}

void TTrayIcon::SetHint(const QString &value)
{
    QString hint = value;
    if (hint.isEmpty())
        hint = QGuiApplication::applicationDisplayName();
    if (hint == m_hint)
        return;
    m_hint = hint;
    ChangeIcon();
}

void TTrayIcon::SetIcon(const QIcon &value)
{
    m_icon = value;
    ChangeIcon();
}

void TTrayIcon::SetIconList(const TIconList &list)
{
    m_iconList.Assign(&list);
}

void TTrayIcon::SetAnimated(bool value)
{
    value = value && m_iconList.GetCount() > 0;
    if (value == m_animated)
        return;
    m_animated = value;
    if (value && m_registered)
        m_timer.start(m_interval);
    else
        m_timer.stop();
    m_frameIndex = 0;
    ChangeIcon();
}

void TTrayIcon::SetInterval(quint16 value)
{
    if (value == m_interval)
        return;
    m_interval = value;
    if (m_timer.isActive())
        m_timer.setInterval(value);
}

void TTrayIcon::Tick()
{
    if (m_destroying || !m_animated)
        return;
    ++m_frameIndex;
    if (m_frameIndex >= m_iconList.GetCount())
        m_frameIndex = 0;
    ChangeIcon();
}

void TTrayIcon::SetHideOnRestore(bool value)
{
    if (value == m_hideOnRestore)
        return;
    m_hideOnRestore = value;
    if (value)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWidget *>(watched);
    if (m_hideOnRestore && window && window->isWindow() && event->type() == QEvent::WindowStateChange) {
        if (window->isMinimized()) {
            // The tray icon stands in for the task-bar button.
            SetActive(true);
            QMetaObject::invokeMethod(window, &QWidget::hide, Qt::QueuedConnection);
        } else if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized) {
            SetActive(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TTrayIcon::mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers extra)
{
    if (OnMouseDown)
        OnMouseDown(this, button, QGuiApplication::keyboardModifiers() | extra, QCursor::pos());
}

void TTrayIcon::mouseUp(Qt::MouseButton button)
{
    if (OnMouseUp)
        OnMouseUp(this, button, QGuiApplication::keyboardModifiers(), QCursor::pos());
}

void TTrayIcon::MouseClick(Qt::MouseButton button)
{
    if (!m_enabled)
        return;
    mouseDown(button);
    if (button != Qt::MiddleButton)
        clickHandling(button);
    mouseUp(button);
}

void TTrayIcon::MouseDoubleClick(Qt::MouseButton button)
{
    if (!m_enabled)
        return;
    if (button == Qt::LeftButton)
        doubleClickHandling();
    mouseDown(button);
}

bool TTrayIcon::popupMenu()
{
    if (!m_active || !m_popupMenu)
        return false;
    m_popupMenu->popup(QCursor::pos());
    return true;
}

void TTrayIcon::clickHandling(Qt::MouseButton button)
{
    if (button == Qt::RightButton && popupMenu())
        return;
    if (OnClick)
        OnClick(this, button, QGuiApplication::keyboardModifiers(), QCursor::pos());
}

void TTrayIcon::doubleClickHandling()
{
    if (QWidget *form = mainForm(); form && m_showMainWindow) {
        if (form->isMinimized())
            form->showNormal();
        form->show();
        form->raise();
        form->activateWindow();
    }
    if (m_hideOnRestore)
        SetActive(false);
    if (m_popupMenu && m_active) {
        QAction *item = m_popupMenu->defaultAction();
        if (item && item->isEnabled()) {
            item->trigger();
            return;
        }
    }
    if (OnDblClick)
        OnDblClick(this);
}
