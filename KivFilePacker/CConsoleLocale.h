#pragma once

#include <QtCore/QString>

// The terminal's locale as its settings name it: the code set of the console's bytes
// and the language of the packer's messages. Both are read once per process.

// Code page 866 where the locale's code set names it (a console set up for it).
bool consoleIsCp866();
// Russian unless the locale names another language: a Russian-group language ("ru",
// "uk", "be") or none at all ("C", "POSIX", unset), as the system's default is Russian.
bool consoleIsRussian();
// The text of a console message in the console's language.
QString consoleText(const char16_t *russian, const char16_t *english);
