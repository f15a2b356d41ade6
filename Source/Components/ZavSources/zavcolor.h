#pragma once

#include "zavcomponents_global.h"

#include <QtCore/QString>
#include <QtGui/QColor>

// Colours as the system's form descriptions and text sources write them: a 32-bit
// $00BBGGRR value, where values with the top bit set name a system colour.
using TColor = quint32;

namespace ZavColor {
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clHotLight = clSystemColor | 26;
} // namespace ZavColor

// Reads a colour name (clRed, clHotLight) or number ($FF0000, 255); throws
// std::invalid_argument naming the text when it is neither.
ZAVCOMPONENTS_EXPORT TColor StringToColor(const QString &text);
// The on-screen colour: system colours come from the application palette.
ZAVCOMPONENTS_EXPORT QColor ColorToQColor(TColor color);
ZAVCOMPONENTS_EXPORT TColor QColorToColor(const QColor &color);
