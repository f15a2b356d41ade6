#pragma once

// The host's main window is a bar across the top of the screen. Its dialogs, when
// maximized, keep their top edge below that bar so that the bar stays in sight.

class QRect;
class QWidget;

// The main window registers itself while it exists; null before and after.
void SetHostMainForm(QWidget *Form);
QWidget *HostMainForm();

// The frame a maximized window takes in Area: its top moved down to the bottom of
// MainFrame when that lies lower, its height shrunk by the same amount and by ExtraGap.
QRect MaximizedBelow(const QRect &Area, const QRect &MainFrame, int ExtraGap);

// Keeps Window below the main window whenever it is maximized (also after a resize)
// and repaints the main window on every resize. Without a main window the window
// keeps its place; NoMainFormError, when given, is logged then.
void KeepBelowMainForm(QWidget *Window, int ExtraGap = 0, const char *NoMainFormError = nullptr);
