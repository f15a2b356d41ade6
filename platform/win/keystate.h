#pragma once

#include "win_global.h"

#include <QtCore/QLocale>
#include <QtCore/qnamespace.h>

#include <functional>

namespace win {

enum class ModifierKey { Control, Shift, Alt };

// Whether the key is held down right now (not as of the last event handled).
WIN_EXPORT bool isKeyDown(ModifierKey key);

// Replaces the source of the keyboard state for this process (tests); an empty
// function restores the real keyboard.
WIN_EXPORT void setKeyboardStateSource(std::function<Qt::KeyboardModifiers()> source);

enum class ShiftSide { None, Left, Right };

// Which Shift key is held: the side of the last Shift key pressed in this application,
// as long as Shift is down.
WIN_EXPORT ShiftSide heldShift();
// Replaces the held side for this process (tests); an empty function restores it.
WIN_EXPORT void setShiftSideSource(std::function<ShiftSide()> source);

// The language of the active keyboard layout.
WIN_EXPORT QLocale::Language keyboardLanguage();
// Replaces it for this process (tests); an empty function restores the real one.
WIN_EXPORT void setKeyboardLanguageSource(std::function<QLocale::Language()> source);

} // namespace win
