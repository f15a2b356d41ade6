#include "windowregistry.h"

#include "messagetarget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace win {

namespace {

// Handles start well above small numbers that code might mistake for ids and step by
// four, as window handles do; they are never reused.
constexpr quintptr FirstHandle = 0x10000;
constexpr quintptr HandleStep = 4;

struct PostedMessage : QEvent
{
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    PostedMessage(quintptr h, quint32 m, quintptr w, qintptr l)
        : QEvent(eventType()), handle(h), msg(m), wParam(w), lParam(l)
    {
    }
    quintptr handle;
    quint32 msg;
    quintptr wParam;
    qintptr lParam;
};

// Delivers posted messages on the thread of the application object, in posting order.
class PostedMessageDispatcher : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != PostedMessage::eventType())
            return QObject::event(e);
        const auto *m = static_cast<PostedMessage *>(e);
        WindowRegistry::instance().sendMessage(m->handle, m->msg, m->wParam, m->lParam);
        return true;
    }
};

} // namespace

class WindowRegistryPrivate
{
public:
    mutable QRecursiveMutex mutex;
    QMap<quintptr, MessageTarget *> targets;  // ordered by handle: registration order
    QHash<const MessageTarget *, quintptr> handles;
    QHash<QString, quint32> messageIds;
    quint32 nextMessageId = WindowRegistry::FirstRegisteredMessage;
    quintptr nextHandle = FirstHandle;
    QPointer<PostedMessageDispatcher> dispatcher;

    PostedMessageDispatcher *ensureDispatcher()
    {
        QMutexLocker lock(&mutex);
        if (!dispatcher && QCoreApplication::instance()) {
            dispatcher = new PostedMessageDispatcher;
            dispatcher->moveToThread(QCoreApplication::instance()->thread());
            dispatcher->setParent(QCoreApplication::instance());
        }
        return dispatcher;
    }
};

WindowRegistry::WindowRegistry() : d(std::make_unique<WindowRegistryPrivate>()) {}

WindowRegistry::~WindowRegistry() = default;

WindowRegistry &WindowRegistry::instance()
{
    // Never destroyed: targets unregister from their destructors, which may run after
    // static destruction has begun.
    static auto *registry = new WindowRegistry;
    return *registry;
}

WindowRegistry::Handle WindowRegistry::registerTarget(MessageTarget *target)
{
    if (!target)
        return 0;
    QMutexLocker lock(&d->mutex);
    if (const auto it = d->handles.constFind(target); it != d->handles.constEnd())
        return it.value();
    const Handle handle = d->nextHandle;
    d->nextHandle += HandleStep;
    if (d->nextHandle == BroadcastHandle)
        d->nextHandle += HandleStep;
    d->targets.insert(handle, target);
    d->handles.insert(target, handle);
    return handle;
}

void WindowRegistry::unregisterTarget(MessageTarget *target)
{
    QMutexLocker lock(&d->mutex);
    const auto it = d->handles.find(target);
    if (it == d->handles.end())
        return;
    d->targets.remove(it.value());
    d->handles.erase(it);
}

WindowRegistry::Handle WindowRegistry::handleOf(const MessageTarget *target) const
{
    QMutexLocker lock(&d->mutex);
    return d->handles.value(target, 0);
}

MessageTarget *WindowRegistry::target(Handle handle) const
{
    QMutexLocker lock(&d->mutex);
    return d->targets.value(handle, nullptr);
}

bool WindowRegistry::isWindow(Handle handle) const
{
    return target(handle) != nullptr;
}

qintptr WindowRegistry::sendMessage(Handle handle, quint32 msg, quintptr wParam, qintptr lParam)
{
    if (handle == BroadcastHandle) {
        broadcast(msg, wParam, lParam);
        return 0;
    }
    // A send from another thread runs on the user-interface thread, as windows belong to it.
    auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        qintptr result = 0;
        auto *dispatcher = d->ensureDispatcher();
        QMetaObject::invokeMethod(
            dispatcher, [&] { result = sendMessage(handle, msg, wParam, lParam); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    MessageTarget *receiver = target(handle);
    return receiver ? receiver->handleMessage(msg, wParam, lParam) : 0;
}

bool WindowRegistry::postMessage(Handle handle, quint32 msg, quintptr wParam, qintptr lParam)
{
    if (handle == BroadcastHandle) {
        bool posted = false;
        for (Handle h : windows()) {
            if (auto *t = target(h); t && t->isTopLevel())
                posted = postMessage(h, msg, wParam, lParam) || posted;
        }
        return posted;
    }
    QMutexLocker lock(&d->mutex);
    if (!d->targets.contains(handle))
        return false;
    auto *dispatcher = d->ensureDispatcher();
    if (!dispatcher)
        return false;
    QCoreApplication::postEvent(dispatcher, new PostedMessage(handle, msg, wParam, lParam));
    return true;
}

int WindowRegistry::broadcast(quint32 msg, quintptr wParam, qintptr lParam)
{
    int reached = 0;
    // A handler may create or destroy windows: walk a copy and skip the ones gone.
    for (Handle h : windows()) {
        MessageTarget *t = target(h);
        if (!t || !t->isTopLevel())
            continue;
        sendMessage(h, msg, wParam, lParam);
        ++reached;
    }
    return reached;
}

quint32 WindowRegistry::registerWindowMessage(const QString &name)
{
    if (name.isEmpty())
        return 0;
    QMutexLocker lock(&d->mutex);
    const QString key = name.toCaseFolded();
    if (const auto it = d->messageIds.constFind(key); it != d->messageIds.constEnd())
        return it.value();
    if (d->nextMessageId > 0xFFFF)
        return 0;
    const quint32 id = d->nextMessageId++;
    d->messageIds.insert(key, id);
    return id;
}

WindowRegistry::Handle WindowRegistry::findWindow(const QString &className, const QString &title) const
{
    for (Handle h : windows()) {
        MessageTarget *t = target(h);
        if (!t || !t->isTopLevel())
            continue;
        if (!className.isEmpty() && t->className().compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!title.isEmpty() && t->title().compare(title, Qt::CaseInsensitive) != 0)
            continue;
        return h;
    }
    return 0;
}

QList<WindowRegistry::Handle> WindowRegistry::windows() const
{
    QMutexLocker lock(&d->mutex);
    return d->targets.keys();
}

MessageTarget::~MessageTarget()
{
    WindowRegistry::instance().unregisterTarget(this);
}

} // namespace win
