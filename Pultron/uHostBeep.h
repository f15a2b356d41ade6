#pragma once

// The beeps of the host's windows: a plain beep for a refused key or command, the
// warning sound when a window reports a problem.

#include <functional>

enum class TBeepKind { Plain, Warning };

void HostBeep(TBeepKind Kind = TBeepKind::Plain);
// Replaces the sound for this process (tests); an empty function restores it.
void SetHostBeeper(std::function<void(TBeepKind)> Beeper);
