#include "keystate.h"

#include <QtCore/QMutex>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>

#include <atomic>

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

// The side of the Shift key last pressed, from the key events the application sees:
// Qt's key codes do not tell the two apart, the window system's key symbols do.
std::atomic<ShiftSide> s_lastShift{ShiftSide::None};

class ShiftTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Shift) {
                constexpr quint32 RightShiftSymbol = 0xffe2; // XK_Shift_R
                s_lastShift = key->nativeVirtualKey() == RightShiftSymbol ? ShiftSide::Right : ShiftSide::Left;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void installShiftTracker()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new ShiftTracker(app));
}

template<typename T>
struct Override
{
    QMutex mutex;
    std::function<T()> source;

    std::function<T()> get()
    {
        QMutexLocker lock(&mutex);
        return source;
    }
    void set(std::function<T()> value)
    {
        QMutexLocker lock(&mutex);
        source = std::move(value);
    }
};

Override<ShiftSide> &shiftSideOverride()
{
    static Override<ShiftSide> o;
    return o;
}

Override<QLocale::Language> &languageOverride()
{
    static Override<QLocale::Language> o;
    return o;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installShiftTracker)

ShiftSide heldShift()
{
    if (const auto source = shiftSideOverride().get())
        return source();
    return isKeyDown(ModifierKey::Shift) ? s_lastShift.load() : ShiftSide::None;
}

void setShiftSideSource(std::function<ShiftSide()> source)
{
    shiftSideOverride().set(std::move(source));
}

QLocale::Language keyboardLanguage()
{
    if (const auto source = languageOverride().get())
        return source();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QLocale::system().language();
    return QGuiApplication::inputMethod()->locale().language();
}

void setKeyboardLanguageSource(std::function<QLocale::Language()> source)
{
    languageOverride().set(std::move(source));
}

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
