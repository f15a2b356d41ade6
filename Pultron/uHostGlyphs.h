#pragma once

// Pictures of the host's dialogs from the optional resource module: the OK, Cancel and
// Close glyphs of their buttons and the images of their rights tool bars. Without the
// module, or when it lacks a bitmap, a control keeps its designed look.

class QAbstractButton;
class QAction;

enum THostGlyph { hgOk = 51, hgCancel = 52, hgClose = 53 };

// Bitmap Id of the resource module as Button's picture; False when it is missing.
bool SetHostGlyph(QAbstractButton *Button, int Id);
// Bitmap Id of the resource module as Action's image; False when it is missing.
bool SetHostImage(QAction *Action, int Id);
// True when the resource module is loaded and holds bitmap Id.
bool HasHostBitmap(int Id);

// The record commands of the host's lists look like a record navigator's buttons: the
// resource module's navigator bitmap, else the style's picture of the same command.
enum class TNavigatorImage { Insert = 106, Edit = 107, Delete = 108, Refresh = 105 };
void SetNavigatorImage(QAction *Action, TNavigatorImage Image);
