#include "uComColors.h"

#include <algorithm>

namespace {

constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
constexpr int UndefinedHue = HlsMax * 2 / 3;
constexpr int LuminanceLimit = 214;
constexpr int LuminanceStep = 19;

struct Hls
{
    int hue;
    int luminance;
    int saturation;
};

int red(TColor c) { return int(c & 0xFF); }
int green(TColor c) { return int((c >> 8) & 0xFF); }
int blue(TColor c) { return int((c >> 16) & 0xFF); }
TColor rgb(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }

// Colours of the default desktop scheme for the system colours the system uses.
TColor systemColor(TColor index)
{
    switch (index) {
    case 5: return rgb(255, 255, 255);  // window
    case 15: return rgb(240, 240, 240); // button face
    case 16: return rgb(160, 160, 160); // button shadow
    case 24: return rgb(255, 255, 225); // tool-tip background
    default: return rgb(0, 0, 0);
    }
}

Hls toHls(TColor color)
{
    const int r = red(color), g = green(color), b = blue(color);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    Hls hls{UndefinedHue, ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax), 0};
    if (cMax == cMin)
        return hls;
    const int span = cMax - cMin;
    const int sum = cMax + cMin;
    hls.saturation = hls.luminance <= HlsMax / 2
                         ? (span * HlsMax + sum / 2) / sum
                         : (span * HlsMax + (2 * RgbMax - sum) / 2) / (2 * RgbMax - sum);
    auto delta = [&](int c) { return ((cMax - c) * (HlsMax / 6) + span / 2) / span; };
    if (r == cMax)
        hls.hue = delta(b) - delta(g);
    else if (g == cMax)
        hls.hue = HlsMax / 3 + delta(r) - delta(b);
    else
        hls.hue = 2 * HlsMax / 3 + delta(g) - delta(r);
    if (hls.hue < 0)
        hls.hue += HlsMax;
    if (hls.hue > HlsMax)
        hls.hue -= HlsMax;
    return hls;
}

int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HlsMax;
    if (hue > HlsMax)
        hue -= HlsMax;
    if (hue < HlsMax / 6)
        return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2)
        return n2;
    if (hue < HlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return n1;
}

TColor fromHls(const Hls &hls)
{
    if (hls.saturation == 0) {
        const int v = hls.luminance * RgbMax / HlsMax;
        return rgb(v, v, v);
    }
    const int l = hls.luminance, s = hls.saturation;
    const int m2 = l <= HlsMax / 2 ? (l * (HlsMax + s) + HlsMax / 2) / HlsMax
                                   : l + s - (l * s + HlsMax / 2) / HlsMax;
    const int m1 = 2 * l - m2;
    auto channel = [&](int hue) {
        return std::clamp((hueToRgb(m1, m2, hue) * RgbMax + HlsMax / 2) / HlsMax, 0, RgbMax);
    };
    return rgb(channel(hls.hue + HlsMax / 3), channel(hls.hue), channel(hls.hue - HlsMax / 3));
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if (color & clSystemColor)
        return systemColor(color & 0xFF);
    return color & 0x00FFFFFFu;
}

TColor LightenColor(TColor color, int times)
{
    for (int round = 0; round < times; ++round) {
        Hls hls = toHls(ColorToRGB(color));
        if (hls.luminance >= LuminanceLimit)
            return ColorToRGB(color);
        hls.luminance += LuminanceStep;
        color = fromHls(hls);
    }
    return color;
}

const TColor clPaleBackground = LightenColor(clBtnFace, 1);
