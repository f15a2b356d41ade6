#include "keystate.h"

#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>

namespace win {

namespace {

struct StateSource
{
    QMutex mutex;
    std::function<Qt::KeyboardModifiers()> source;
};

StateSource &stateSource()
{
    static StateSource s;
    return s;
}

Qt::KeyboardModifiers currentModifiers()
{
    std::function<Qt::KeyboardModifiers()> source;
    {
        StateSource &s = stateSource();
        QMutexLocker lock(&s.mutex);
        source = s.source;
    }
    if (source)
        return source();
    // Asks the window system now, unlike keyboardModifiers(), which lags behind events.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::queryKeyboardModifiers()
               : Qt::NoModifier;
}

} // namespace

bool isKeyDown(ModifierKey key)
{
    const Qt::KeyboardModifiers modifiers = currentModifiers();
    switch (key) {
    case ModifierKey::Control:
        return modifiers.testFlag(Qt::ControlModifier);
    case ModifierKey::Shift:
        return modifiers.testFlag(Qt::ShiftModifier);
    case ModifierKey::Alt:
        return modifiers.testFlag(Qt::AltModifier);
    }
    return false;
}

void setKeyboardStateSource(std::function<Qt::KeyboardModifiers()> source)
{
    StateSource &s = stateSource();
    QMutexLocker lock(&s.mutex);
    s.source = std::move(source);
}

} // namespace win
