#pragma once

// The handshake with the outside updater "AutoUpdate" beside the executable: it is
// started with the application window's handle, -1 and the language, and answers with
// a WM_USER message to that window; wParam 1 asks the host to end. The updater reaches
// the window over the local socket named by UpdaterSocketName(handle), writing the
// wParam as a decimal line.

#include <QtCore/QString>

class QObject;

QString UpdaterSocketName(quintptr Handle);

enum class TUpdaterAnswer { GoOn, End, TimedOut };

class TUpdaterLink
{
public:
    TUpdaterLink();
    ~TUpdaterLink();
    quintptr Handle() const;
    // Starts the updater when it lies beside the executable; False when it does not or
    // cannot be started (then a warning was shown).
    bool StartUpdater(int LangId);
    // Waits up to TimeoutMs for the answer; a time-out shows a warning and goes on.
    TUpdaterAnswer WaitUpdater(int TimeoutMs = 8000);

private:
    struct Data;
    Data *d;
};
