#pragma once

#include "win_global.h"

#include <QtCore/qnamespace.h>

#include <functional>

namespace win {

enum class ModifierKey { Control, Shift, Alt };

// Whether the key is held down right now (not as of the last event handled).
WIN_EXPORT bool isKeyDown(ModifierKey key);

// Replaces the source of the keyboard state for this process (tests); an empty
// function restores the real keyboard.
WIN_EXPORT void setKeyboardStateSource(std::function<Qt::KeyboardModifiers()> source);

} // namespace win
