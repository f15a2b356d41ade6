#pragma once

#include "win_global.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace win {

class MessageTarget;
class WindowRegistryPrivate;

// Window handles and window messages of one process. Handles are never reused, so a
// handle of a destroyed window stays stale: messages to it answer 0 and do nothing.
class WIN_EXPORT WindowRegistry
{
public:
    using Handle = quintptr;

    // Sent or posted to this handle, a message goes to every top-level window.
    static constexpr Handle BroadcastHandle = 0xFFFF;
    // The first message number free for the system's own messages.
    static constexpr quint32 UserMessage = 0x0400;
    // First id handed out by registerWindowMessage.
    static constexpr quint32 FirstRegisteredMessage = 0xC000;

    static WindowRegistry &instance();

    Handle registerTarget(MessageTarget *target);
    void unregisterTarget(MessageTarget *target);
    Handle handleOf(const MessageTarget *target) const;
    MessageTarget *target(Handle handle) const;
    bool isWindow(Handle handle) const;

    qintptr sendMessage(Handle handle, quint32 msg, quintptr wParam = 0, qintptr lParam = 0);
    bool postMessage(Handle handle, quint32 msg, quintptr wParam = 0, qintptr lParam = 0);
    // Sends the message to every top-level window; returns how many got it.
    int broadcast(quint32 msg, quintptr wParam = 0, qintptr lParam = 0);

    quint32 registerWindowMessage(const QString &name);
    Handle findWindow(const QString &className, const QString &title) const;
    QList<Handle> windows() const;

    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

private:
    WindowRegistry();
    ~WindowRegistry();
    std::unique_ptr<WindowRegistryPrivate> d;
};

} // namespace win
