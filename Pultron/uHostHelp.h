#pragma once

// The help of the host's windows: each window has a help file named after it in the
// folder "help" beside the program; F1 in the window opens it through the desktop.

#include <QtCore/QString>

class QWidget;

// <program folder>/help/<window name>.html
QString HostHelpFile(const QWidget *Form);
// Opens the window's help file; a missing file, or one the desktop cannot open, is
// reported in a warning box and gives False.
bool ShowFormHelp(const QWidget *Form);
// Gives Form the F1 command that runs ShowFormHelp.
void SetFormHelp(QWidget *Form);
