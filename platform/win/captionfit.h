#pragma once

// How wide a window opens for its caption. The window manager writes the caption in the
// title bar between the window's icon and its buttons, and cuts out of the middle what
// finds no room ("Добавлени… олжности"). A dialog laid out for its fields alone is often
// narrower than its caption, and more so in another language.

#include "win_global.h"

class QString;
class QWidget;

namespace win {

// The least width of a window whose title bar shows Caption whole.
WIN_EXPORT int captionWidth(const QString &caption);
// Raises Window's least width to what its caption (its window title) takes; a window
// already as wide keeps its width. Called once the caption is set, before it is shown.
WIN_EXPORT void fitCaption(QWidget *window);

} // namespace win
