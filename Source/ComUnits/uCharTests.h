#pragma once

#include <QtCore/QString>

// Letter tests of the translation rules. A text is sent for translation only when it
// holds a character outside ASCII (a Cyrillic letter in the system's texts).
bool IsRusChar(QChar c);
bool RusCharExists(QStringView s);
bool IsEngChar(QChar c); // "A".."Z", "a".."z"
bool EngCharExists(QStringView s);
