#include "windowhandle.h"

#include "windowregistry.h"

#include <QtWidgets/QWidget>

namespace win {

class WindowHandlePrivate
{
public:
    QString className;
    QString title;
    bool titleSet = false;
    bool topLevelSet = false;
    bool topLevel = true;
    WindowHandle::Handler handler;
    quintptr handle = 0;
};

WindowHandle::WindowHandle(const QString &className, QObject *parent)
    : QObject(parent), d(std::make_unique<WindowHandlePrivate>())
{
    d->className = className;
    d->handle = WindowRegistry::instance().registerTarget(this);
}

WindowHandle::~WindowHandle()
{
    // Unregister before the members go, so that no message reaches a half-destroyed object.
    WindowRegistry::instance().unregisterTarget(this);
}

quintptr WindowHandle::handle() const
{
    return d->handle;
}

void WindowHandle::setHandler(Handler handler)
{
    d->handler = std::move(handler);
}

WindowHandle::Handler WindowHandle::handler() const
{
    return d->handler;
}

void WindowHandle::setTitle(const QString &title)
{
    d->title = title;
    d->titleSet = true;
}

void WindowHandle::setTopLevel(bool topLevel)
{
    d->topLevel = topLevel;
    d->topLevelSet = true;
}

quintptr WindowHandle::handleOf(const QWidget *widget)
{
    if (!widget)
        return 0;
    const auto *h = widget->findChild<WindowHandle *>(QString(), Qt::FindDirectChildrenOnly);
    return h ? h->handle() : 0;
}

qintptr WindowHandle::handleMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    // A copy: the handler may replace itself or destroy this object while it runs.
    const Handler handler = d->handler;
    return handler ? handler(msg, wParam, lParam) : 0;
}

QString WindowHandle::className() const
{
    return d->className;
}

QString WindowHandle::title() const
{
    if (d->titleSet)
        return d->title;
    const auto *widget = qobject_cast<const QWidget *>(parent());
    return widget ? widget->windowTitle() : QString();
}

bool WindowHandle::isTopLevel() const
{
    if (d->topLevelSet)
        return d->topLevel;
    const auto *widget = qobject_cast<const QWidget *>(parent());
    return widget ? widget->isWindow() : true;
}

} // namespace win
