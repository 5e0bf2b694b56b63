/*
 * Converts colours between HSV floats and 8-bit RGB, and fills in the colour buttons' style sheet.
 * The two array functions walk packed triples, three bytes a colour, and hand each colour to a
 * helper in the unnamed namespace. On the way to RGB every component is first made finite and
 * brought into range, which the integer casts after it rely on; the way back starts from bytes and
 * needs no such step.
 */
#include "colourconversion.h"

#include <algorithm>
#include <cmath>

namespace {

// Has to run before fmod and clamp: fmod of an infinity is NaN, and clamp lets a NaN through.
float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Into [0, 360): fmod keeps the sign, and a tiny negative hue plus 360 can
// round to 360 itself.
float wrappedHue(float hue)
{
    float h = std::fmod(finiteOrZero(hue), 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    return h < 360.0f ? h : 0.0f;
}

float unitClamped(float x)
{
    return std::clamp(finiteOrZero(x), 0.0f, 1.0f);
}

quint8 toByte(float component)
{
    // Truncates, so 0.5 gives 127 and only a full 1.0 gives 255.
    return quint8(int(component * 255.0f) & 0xFF);
}

void hsvToRgb(const HsvColor &colour, quint8 *rgb)
{
    const float h = wrappedHue(colour.hue);
    const float s = unitClamped(colour.saturation);
    const float v = unitClamped(colour.value);

    const float p = (1.0f - s) * v;
    // The sixth of the colour circle, 0 to 5, with f the position inside it. Hue 330 at full
    // saturation and value gives i = 5, f = 0.5, p = 0 and q = 0.5, so the bytes are 255, 0, 127.
    const int i = (int(h) / 60) % 6;
    const float f = h / 60.0f - float(i);
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;

    float r = v, g = t, b = p;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    rgb[0] = toByte(r);
    rgb[1] = toByte(g);
    rgb[2] = toByte(b);
}

HsvColor rgbToHsv(const quint8 *rgb)
{
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;

    HsvColor colour;
    // Also keeps black away from the division by max.
    if (d >= 1e-5 && max != 0.0) {
        colour.saturation = float(d / max);
        float hue;
        if (max == r)
            hue = 60.0f * float((g - b) / d);
        else if (max == g)
            hue = 60.0f * float((b - r) / d + 2.0);
        else
            hue = 60.0f * float((r - g) / d + 4.0);
        // Only the red branch with more blue than green goes negative: (255, 0, 128) gives about
        // -30.1, stored as 329.9.
        if (hue < 0.0f)
            hue += 360.0f;
        colour.hue = hue;
    }
    colour.value = float(max / 255.0);
    return colour;
}

const char kColourButtonSheet[] =
    "QPushButton {\n"
    "    background-color: rgba(%1,%2,%3,222);\n"
    "    padding:0px 0px;\n"
    "    border-radius:11px;\n"
    "    font-size: 9pt;\n"
    "    color: #222222;\n"
    "}\n"
    "QPushButton:hover {\n"
    "    background-color: rgba(%1,%2,%3,255);\n"
    "}\n"
    "QPushButton:pressed {\n"
    "    background-color: rgba(%1,%2,%3,200);\n"
    "}\n";

} // namespace

void HsvToRgb(const HsvColor *colours, quint16 count, quint8 *rgb)
{
    for (int i = 0; i < count; ++i)
        hsvToRgb(colours[i], rgb + 3 * i);
}

void RgbToHsv(const quint8 *rgb, quint8 count, HsvColor *colours)
{
    for (int i = 0; i < count; ++i)
        colours[i] = rgbToHsv(rgb + 3 * i);
}

QString colourButtonStyleSheet(quint8 red, quint8 green, quint8 blue)
{
    // One multi-argument arg: each placeholder is replaced once, in one pass.
    return QString::fromLatin1(kColourButtonSheet)
        .arg(QString::number(red), QString::number(green), QString::number(blue));
}
