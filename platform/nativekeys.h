#pragma once

#include <QtGlobal>

#include <optional>

// A key as a PC keyboard sends it in scan code set 1: the make code and
// whether it comes after the 0xE0 prefix.
struct Set1Key
{
    int scan = 0;
    bool extended = false;

    bool operator==(const Set1Key &other) const
    {
        return scan == other.scan && extended == other.extended;
    }
};

// X11 (evdev and libinput drivers) and Wayland report a key event's native
// scan code as the Linux input key code plus 8.
constexpr quint32 kNativeScanCodeOffset = 8;

// The set-1 code of a Linux input key code: codes 1 to 83 are the set-1
// codes themselves, the others are translated as the kernel translates an
// AT keyboard's. Num Lock is E045 and Pause 45, Print Screen E037 and Right
// Shift 36, as the Windows keyboard hook reports them. Nothing for a key a
// PC keyboard has no set-1 code for.
std::optional<Set1Key> Set1FromEvdev(int evdevCode);

// The same from QKeyEvent::nativeScanCode(); nothing for 0 (a synthetic
// event, or a platform that gives no code).
std::optional<Set1Key> Set1FromNativeScanCode(quint32 nativeScanCode);
