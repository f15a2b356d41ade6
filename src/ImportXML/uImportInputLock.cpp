#include "uImportInputLock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <memory>

namespace {

bool isUserInput(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        // Only what the window system delivers: a window closed by the program's own
        // code (the wait window at the end of the run) still closes.
        return e->spontaneous();
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        // Shortcuts are sent on from a key press the window system delivered.
        return true;
    default:
        return false;
    }
}

class InputFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (paused == 0 && isUserInput(e)) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

    int paused = 0;
};

struct LockState
{
    int depth = 0;
    std::unique_ptr<InputFilter> filter;
};

LockState &state()
{
    static LockState s;
    return s;
}

} // namespace

TImportInputLock::TImportInputLock()
{
    LockState &s = state();
    if (s.depth++ == 0 && QCoreApplication::instance()) {
        s.filter = std::make_unique<InputFilter>();
        QCoreApplication::instance()->installEventFilter(s.filter.get());
    }
}

TImportInputLock::~TImportInputLock()
{
    LockState &s = state();
    if (--s.depth == 0)
        s.filter.reset();
}

bool TImportInputLock::IsLocked()
{
    const LockState &s = state();
    return s.filter && s.filter->paused == 0;
}

TImportInputLock::Pause::Pause()
{
    if (InputFilter *f = state().filter.get())
        ++f->paused;
}

TImportInputLock::Pause::~Pause()
{
    if (InputFilter *f = state().filter.get())
        --f->paused;
}
