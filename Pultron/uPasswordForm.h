#pragma once

// The form in which a typed password goes to the database when Pultron.ini
// [CONNECTION] encode is set. The host's login and the access module's login editor
// must apply the same rule, so both call this one function.

#include <QtCore/QString>

// The marker that encloses a password on both sides.
constexpr char16_t PasswordMarker = u'"';

// P enclosed in the marker, except the two fixed values ("*" and "PB_KERN", any case),
// a P that already begins with the marker, and a P whose first marker is its last
// character (the empty P too): those pass unchanged.
QString EncodePassword(const QString &P);
