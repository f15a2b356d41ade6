#pragma once

// An import runs on the user-interface thread and lets the windows paint between its
// database steps. Meanwhile no user input may reach any window: a shortcut would start
// a second import inside the first, a command would commit or delete what the run is
// still writing, closing the service would free the window under the running engine.
// While a lock lives, keys, mouse buttons, the wheel, shortcuts and the window system's
// close requests are dropped for every window of the program; what the program itself
// does (painting, timers, messages between windows, closing a window in code) goes on.
// Locks nest; a dialog the run itself asks through takes input inside a Pause.

class TImportInputLock
{
public:
    TImportInputLock();
    ~TImportInputLock();
    TImportInputLock(const TImportInputLock &) = delete;
    TImportInputLock &operator=(const TImportInputLock &) = delete;

    // Lets input through for as long as it lives: a picker or a message box of the run.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };

    static bool IsLocked();
};
