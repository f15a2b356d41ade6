#pragma once

// The operators and functions menus of the filter dialog: groups of items whose caption
// is the text an item inserts into the free condition and whose hint says what it does.

#include "uGridDialogsTexts.h"

#include <functional>

class QMenu;

namespace gd {

// The keys of the groups and the item hints with their built-in Russian texts.
TextDefaults FilterMenuDefaults();

// Fills the two menus; choosing an item calls AInsert with its caption.
void FillFilterMenus(QMenu *AOperators, QMenu *AFunctions, const DialogTexts &ATexts,
                     const std::function<void(const QString &)> &AInsert);

} // namespace gd
