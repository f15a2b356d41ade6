#pragma once

class QWidget;
class TFrmTraceOpts;

// The module's state and operations behind the exports. Everything runs on the
// calling program's user-interface thread.
namespace TraceOptsModule {

// The module's monitor window; created on first need when create is true, else null
// until then. It lives until the application ends.
TFrmTraceOpts *MonitorWindow(bool create);

// Tracing enabled: the monitor window exists and traces; else an existing one stops.
void ApplyMonitorState();

// Without CAN: false and nothing shown. Otherwise the options dialog; its changes
// when confirmed (see TFrmCnfTraceOpts::ApplyChanges), false when cancelled.
bool ShowOptionsDialog(QWidget *owner, TFrmTraceOpts *window, int *result);

// The options as the exports offer them: the monitor state is applied before and after.
bool CnfDebugOptions(int *result);

// The window that parents the module's dialogs (the caller's main window, when known).
QWidget *AppWindow();
void SetAppWindow(QWidget *window);

// Installs the shortcut hook once, then applies the options as at start.
void Initialize(QWidget *appWindow);

} // namespace TraceOptsModule
