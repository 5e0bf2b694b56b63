#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// Keyboard keys as the boards store them. A key is named by its make code
// of PC scan code set 1; an extended key (make code preceded by 0xE0) is
// written as 0xE000 plus its second byte. The boards keep USB HID usages
// of the Keyboard/Keypad page (0x81 to 0x83: the Generic Desktop system
// keys).

struct ScanCodeUsage
{
    quint16 scanCode;
    quint16 usage;
};

constexpr int kScanCodeRowCount = 134;
constexpr int kExtendedScanPrefix = 0xE000;

// Set-1 codes and the usages they stand for. Some codes and usages appear
// twice; the first row wins in either direction.
extern const std::array<ScanCodeUsage, kScanCodeRowCount> kScanCodeToHidUsage;

// The table's lookup key of a set-1 code.
int ScanCodeLookupKey(int scan, bool extended);

// The usage of the first row with this lookup key; -1 without one.
int HidUsageFromLookupKey(int lookupKey);

// The English name a US keyboard layout gives a set-1 key ("Esc", "Ctrl",
// "Right Alt", "Num Enter", "A"); empty for a code it has no name for.
QString SystemKeyName(int scan, bool extended);

// The display name of a usage stored on a board: "No value..." for 0,
// empty for a usage without a row, "L-Ctrl" to "R-Windows" for the eight
// modifiers, else the name of the first row's key.
QString KeyNameFromUsage(int usage);
