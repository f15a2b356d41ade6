#pragma once

#include "uIconList.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QMenu>

class QSystemTrayIcon;
class QWidget;

using TMouseEvent =
    std::function<void(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos)>;

// One icon in the desktop's notification area, with its mouse actions as events,
// an optional animation through an icon list, and the option to stand in for the
// task-bar button while the application is minimised.
class ZAVCOMPONENTS_EXPORT TTrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TTrayIcon(QObject *owner = nullptr);
    ~TTrayIcon() override;

    // Called once the stored properties are set: activates when Active is on.
    void Loaded();

    bool Active() const { return m_active; }
    void SetActive(bool value);
    void Show() { SetActive(true); }
    void Hide() { SetActive(false); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { m_enabled = value; }
    bool ShowMainWindow() const { return m_showMainWindow; }
    void SetShowMainWindow(bool value) { m_showMainWindow = value; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &value);
    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &value);
    TIconList &IconList() { return m_iconList; }
    void SetIconList(const TIconList &list);
    bool Animated() const { return m_animated; }
    void SetAnimated(bool value);
    quint16 Interval() const { return m_interval; }
    void SetInterval(quint16 value);
    QMenu *PopupMenu() const { return m_popupMenu.data(); }
    void SetPopupMenu(QMenu *value) { m_popupMenu = value; }
    bool HideOnRestore() const { return m_hideOnRestore; }
    void SetHideOnRestore(bool value);

    bool IsRegistered() const { return m_registered; }
    int FrameIndex() const { return m_frameIndex; }
    bool IsAnimating() const { return m_timer.isActive(); }
    // The tool tip as the notification area shows it: at most 63 characters.
    QString TipText() const;
    QIcon ActiveIcon() const;

    // The mouse actions the notification area reports, by button.
    void MouseClick(Qt::MouseButton button);
    void MouseDoubleClick(Qt::MouseButton button);
    // One animation step, as the timer runs it.
    void Tick();

    TMouseEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void deactivate();
    void ChangeIcon();
    void UpdateNotifyData();
    bool popupMenu();
    void clickHandling(Qt::MouseButton button);
    void doubleClickHandling();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers extra = {});
    void mouseUp(Qt::MouseButton button);

    QSystemTrayIcon *m_tray;
    QTimer m_timer;
    bool m_active = true;
    bool m_enabled = true;
    bool m_showMainWindow = true;
    QString m_hint;
    QIcon m_icon;
    TIconList m_iconList;
    bool m_animated = false;
    quint16 m_interval = 150;
    QPointer<QMenu> m_popupMenu;
    bool m_hideOnRestore = false;
    int m_frameIndex = -1;
    bool m_registered = false;
    bool m_destroying = false;
};
