#pragma once

#include <QtCore/QtGlobal>

// A colour as the stored forms and settings keep it: $00BBGGRR, or a system colour
// (the top bit set, the low byte the system colour's index).
using TColor = quint32;

constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clBtnFace = clSystemColor | 15u;
constexpr TColor clWindow = clSystemColor | 5u;
constexpr TColor clInfoBk = clSystemColor | 24u;

// The shared colours of the host and the modules.
constexpr TColor clMainBackground = clBtnFace;
extern const TColor clPaleBackground; // the button face, lightened once
constexpr TColor clHotCaption = 0xFF0000u; // pure blue
constexpr TColor clNotRecord = clBtnFace;  // empty grids
constexpr TColor clDisabled = clBtnFace;   // disabled edits
constexpr TColor clEnabled = clWindow;
constexpr TColor clInfo = clInfoBk;
// An entry whose value is wrong (a folder that does not exist): red-violet with white text.
constexpr TColor clErrorBackground = 0x8000FFu; // red 255, green 0, blue 128
constexpr TColor clErrorText = 0xFFFFFFu;       // white
// An entry left empty: light grey.
constexpr TColor clEmptyEntry = 0xDDE3E6u;      // red 230, green 227, blue 221

// The $00BBGGRR value of Color; system colours resolve to the default desktop scheme.
TColor ColorToRGB(TColor color);

// Color lightened Times times: each round raises the luminance (on the 0..240 hue,
// luminance and saturation scale) by 19 while it is below 214. Times <= 0 gives Color.
TColor LightenColor(TColor color, int times);
