/*
 * Holds the monitor window, the shortcut hook and the dialogs' parent, and brings the monitor in
 * line with the stored settings. Initialize installs the hook and applies the settings;
 * CnfDebugOptions shows the dialog between two such applications. The three objects are held
 * through QPointer, which turns null when its object is destroyed, so each use has to allow for
 * null.
 */
#include "uTraceOptsModule.h"

#include "uFrmCnfTraceOpts.h"
#include "uFrmTraceOpts.h"
#include "uSettingsFile.h"
#include "uTraceOptsMessages.h"

#include "dialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace {

QPointer<TFrmTraceOpts> s_monitor;
QPointer<QWidget> s_appWindow;
QPointer<TTraceOptsShortCut> s_hook;

} // namespace

namespace TraceOptsModule {

TFrmTraceOpts *MonitorWindow(bool create)
{
    if (!s_monitor && create) {
        s_monitor = new TFrmTraceOpts(nullptr);
        // The application owns it: it goes when the application ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_monitor.data(), &QObject::deleteLater);
    }
    return s_monitor.data();
}

void ApplyMonitorState()
{
    if (TraceSettings::IsTraceEnable())
        MonitorWindow(true)->SetTraceEnabled(true);
    else if (TFrmTraceOpts *window = MonitorWindow(false))
        window->SetTraceEnabled(false);
}

bool ShowOptionsDialog(QWidget *owner, TFrmTraceOpts *window, int *result)
{
    if (!TraceSettings::GetCan())
        return false;
    TFrmCnfTraceOpts dialog(owner, result, window);
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    return dialog.ApplyChanges();
}

bool CnfDebugOptions(int *result)
{
    ApplyMonitorState();
    // Fetched after the first ApplyMonitorState: the dialog gets the window if tracing has just
    // created it, and null if none exists yet.
    const bool changed = ShowOptionsDialog(AppWindow(), MonitorWindow(false), result);
    // Runs whatever the dialog returned, so that the monitor follows the settings as they now
    // stand in the file.
    ApplyMonitorState();
    return changed;
}

QWidget *AppWindow()
{
    return s_appWindow.data();
}

void SetAppWindow(QWidget *window)
{
    s_appWindow = window;
}

void Initialize(QWidget *appWindow)
{
    // A null argument keeps the window set by an earlier call.
    if (appWindow)
        SetAppWindow(appWindow);
    // One hook serves every call: a second one would open the options twice per key.
    if (!s_hook)
        s_hook = new TTraceOptsShortCut(qApp);
    // With tracing already enabled the start also brings up the options dialog; otherwise only the
    // monitor state is applied.
    if (TraceSettings::IsTraceEnable())
        CnfDebugOptions(nullptr);
    else
        ApplyMonitorState();
}

} // namespace TraceOptsModule
