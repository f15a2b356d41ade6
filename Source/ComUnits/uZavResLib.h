#pragma once

#include <QtCore/QtGlobal>

class QIcon;
class QPixmap;

// The optional resource module "ZavRes" with the tool-bar and button images. It is
// loaded from the program folder on the first call and stays loaded for the whole run;
// when the file is absent the handle is 0, nothing is shown and the caller keeps its
// own images.
quintptr HZavResInst();
// Bitmap Id of the resource module; a null pixmap when the module or the bitmap is missing.
QPixmap ZavResBitmap(int id);

// A resource-module bitmap as a picture, its colour $FF00FF made transparent. A bitmap
// that holds Images pictures side by side (a button's glyph: enabled, then disabled)
// gives the first as the picture and the second as its disabled look; otherwise the
// style draws the disabled look from the picture.
QIcon MaskedGlyph(const QPixmap &bitmap, int images = 1);
