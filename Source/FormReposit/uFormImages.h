#pragma once

// The pictures of the form base's commands (find, sort, report, the record navigation,
// refresh, filter), by their place in the form's image list: the designed picture, or
// the bitmap of the optional resource module when that module is loaded and holds it.

#include "uZavResLib.h"

#include <QtGui/QIcon>

// A null icon for a place no command uses.
QIcon FormBaseImage(int index);
