#pragma once

#include "win_global.h"

#include <QtCore/QString>

#include <functional>

namespace win {

// Opens a file with its associated program, or an address (http:, mailto:) in the
// user's browser or mail program. Returns false when nothing could open it.
WIN_EXPORT bool shellOpen(const QString &fileOrAddress);

// Replaces the opener for this process (tests); an empty function restores it.
WIN_EXPORT void setShellOpener(std::function<bool(const QString &)> opener);

} // namespace win
