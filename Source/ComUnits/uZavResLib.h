#pragma once

#include <QtCore/QtGlobal>

class QPixmap;

// The optional resource module "ZavRes" with the tool-bar and button images. It is
// loaded from the program folder on the first call and stays loaded for the whole run;
// when the file is absent the handle is 0, nothing is shown and the caller keeps its
// own images.
quintptr HZavResInst();
// Bitmap Id of the resource module; a null pixmap when the module or the bitmap is missing.
QPixmap ZavResBitmap(int id);
