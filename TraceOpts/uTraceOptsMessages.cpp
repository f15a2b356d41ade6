/*
 * Opens the debug options from the keyboard. An event filter on the application compares key
 * presses with the shortcut read at construction, and a match calls the library's export by name.
 * The library is loaded at first need and its handle is kept for later calls.
 */
#include "uTraceOptsMessages.h"

#include "dialogs.h"
#include "moduleloader.h"
#include "uSettingsFile.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace {

win::ModuleLoader::Handle s_library = 0;

} // namespace

TTraceOptsShortCut::TTraceOptsShortCut(QObject *application)
    : QObject(application), m_shortCut(TraceSettings::GetTraceShortCut())
{
    application->installEventFilter(this);
}

bool TTraceOptsShortCut::Matches(int key, Qt::KeyboardModifiers modifiers) const
{
    // Must come first: an empty sequence has no element 0 to compare.
    if (m_shortCut.isEmpty())
        return false;
    // Other modifier bits, such as the keypad flag, are dropped because they would make the
    // comparison fail.
    const QKeyCombination pressed(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
                                  Qt::Key(key));
    return m_shortCut[0] == pressed;
}

bool TTraceOptsShortCut::eventFilter(QObject *watched, QEvent *event)
{
    // A key press travels from the focused widget up to its window, passing through here
    // each time; only its first delivery counts.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is left out, so holding the keys down does not ask for the options again and
        // again.
        if (watched == target && !key->isAutoRepeat() && Matches(key->key(), key->modifiers())) {
            CallCnfDebugOptions();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool LoadTraceOptsLib()
{
    // A failed load leaves the handle at 0, so the next call tries again.
    if (s_library == 0)
        s_library = win::ModuleLoader::instance().load(QStringLiteral("TraceOpts.dll"));
    return s_library != 0;
}

void CallCnfDebugOptions()
{
    if (!LoadTraceOptsLib())
        return;
    using CnfDebugOptions = bool (*)();
    // The cast must agree with the export's real signature, which the compiler cannot check here.
    auto *function = reinterpret_cast<CnfDebugOptions>(win::ModuleLoader::instance().resolve(s_library, "_CnfDebugOptions"));
    if (!function) {
        win::Dialogs::instance().showInformation(QStringLiteral("uTraceOptsInt: Не нашел функцию TraceOpts.dll: \"_CnfDebugOptions\"."));
        return;
    }
    function();
}
