#pragma once

#include "nativekeys.h"

#include <QString>

// What key capture keeps of a key: its display name and the USB HID usage
// a board stores for it (-1 when the key has none).
struct CapturedKey
{
    QString keyText;
    int hidUsage = -1;
};

// Names a set-1 key the way the binding controls show it: the layout's
// name, "Right Shift" for code 54, "Left " before the left Ctrl, Shift and
// Alt, then "Right " and "Left " shortened to "R-" and "L-". A key the
// layout has no name for takes `fallbackName`.
CapturedKey CaptureSet1Key(Set1Key key, const QString &fallbackName = QString());

// The same from a key event's native scan code; a code without a set-1
// code (0 included) gives usage -1 and `fallbackName`.
CapturedKey CaptureNativeKey(quint32 nativeScanCode, const QString &fallbackName);
