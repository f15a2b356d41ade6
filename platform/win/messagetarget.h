#pragma once

#include "win_global.h"

#include <QtCore/QString>

namespace win {

// A window that the system addresses by handle. Implementers register with the
// WindowRegistry; the registration ends automatically when the object is destroyed.
class WIN_EXPORT MessageTarget
{
public:
    virtual ~MessageTarget();

    // Answers one message; the result goes back to the sender of a synchronous send.
    virtual qintptr handleMessage(quint32 msg, quintptr wParam, qintptr lParam) = 0;
    virtual QString className() const = 0;
    // Read whenever a window is searched by title, so a changed title is found at once.
    virtual QString title() const = 0;
    // Broadcasts reach top-level windows only.
    virtual bool isTopLevel() const { return true; }
};

} // namespace win
