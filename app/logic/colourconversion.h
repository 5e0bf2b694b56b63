#pragma once

#include "hsvcolor.h"

#include <QString>
#include <QtGlobal>

// Conversions between the colours a board keeps (hue 0..360, saturation and
// value 0..1, as floats) and the 8-bit RGB the colour buttons show.

// Writes 3 x count bytes, R, G, B for each colour in turn. Values a board
// may hold outside the ranges are brought in first: a non-finite component
// counts as 0, the hue wraps into [0, 360) (so 360 is 0's colour) and
// saturation and value are clamped to [0, 1].
void HsvToRgb(const HsvColor *colours, quint16 count, quint8 *rgb);

// The reverse: count colours from 3 x count bytes. Greys get hue and
// saturation 0. Truncation in HsvToRgb may lower a component by one on the
// way back, so (255, 0, 128) returns as (255, 0, 127).
void RgbToHsv(const quint8 *rgb, quint8 count, HsvColor *colours);

// The colour buttons' style sheet for one colour: alpha 222 at rest, 255
// under the mouse, 200 pressed.
QString colourButtonStyleSheet(quint8 red, quint8 green, quint8 blue);
