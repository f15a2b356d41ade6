#pragma once

// A window as wide as its title: the window manager cuts a title its bar has no room for
// ("Удал… писи"), so boxes and dialogs that size themselves by their contents are widened
// to the title, never beyond the screen.

#include "win_global.h"

class QString;
class QWidget;

namespace win {

// The width Window needs to show Title whole on its title bar: the text in the bar's bold
// font beside the window's icon and its three buttons, at most the width of its screen.
WIN_EXPORT int titleBarWidth(const QWidget *window, const QString &title);
// Widens Window (it never narrows it) to its own title's width, on both sides, keeping it on
// its screen; a window of fixed size gets the wider size fixed.
WIN_EXPORT void fitTitle(QWidget *window);
// Keeps Window as wide as its title from now on: fitted when shown and whenever its title
// changes while shown.
WIN_EXPORT void keepTitleWhole(QWidget *window);

} // namespace win
