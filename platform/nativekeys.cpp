#include "nativekeys.h"

namespace {

constexpr int kIdentityLast = 83;
constexpr int kEvdevNumLock = 69;

struct EvdevSet1
{
    int evdev;
    int set1;  // extended codes as 0xE000 + second byte
};

// Input key codes above 83 (linux/input-event-codes.h) and their set-1 make
// codes. The keyboard volume and media keys are here so that they are
// captured by code, though no board usage stands for them.
constexpr EvdevSet1 kHighKeys[] = {
    {85, 0x76},     // Zenkaku/Hankaku
    {86, 0x56},     // 102nd key
    {87, 0x57},     // F11
    {88, 0x58},     // F12
    {89, 0x73},     // Ro
    {90, 0x78},     // Katakana
    {91, 0x77},     // Hiragana
    {92, 0x79},     // Henkan
    {93, 0x70},     // Katakana/Hiragana
    {94, 0x7B},     // Muhenkan
    {95, 0x5C},     // keypad JP comma
    {96, 0xE01C},   // keypad Enter
    {97, 0xE01D},   // Right Ctrl
    {98, 0xE035},   // keypad /
    {99, 0xE037},   // Print Screen / SysRq
    {100, 0xE038},  // Right Alt
    {102, 0xE047},  // Home
    {103, 0xE048},  // Up
    {104, 0xE049},  // Page Up
    {105, 0xE04B},  // Left
    {106, 0xE04D},  // Right
    {107, 0xE04F},  // End
    {108, 0xE050},  // Down
    {109, 0xE051},  // Page Down
    {110, 0xE052},  // Insert
    {111, 0xE053},  // Delete
    {113, 0xE020},  // Mute
    {114, 0xE02E},  // Volume Down
    {115, 0xE030},  // Volume Up
    {116, 0xE05E},  // Power
    {117, 0x59},    // keypad =
    {119, 0x45},    // Pause
    {121, 0x7E},    // keypad comma
    {122, 0x72},    // Hangul
    {123, 0x71},    // Hanja
    {124, 0x7D},    // Yen
    {125, 0xE05B},  // Left Windows
    {126, 0xE05C},  // Right Windows
    {127, 0xE05D},  // Application (Compose)
    {128, 0xE068},  // browser Stop
    {140, 0xE021},  // Calculator
    {142, 0xE05F},  // Sleep
    {143, 0xE063},  // Wake
    {155, 0xE06C},  // Mail
    {156, 0xE066},  // Favourites
    {157, 0xE06B},  // My Computer
    {158, 0xE06A},  // browser Back
    {159, 0xE069},  // browser Forward
    {163, 0xE019},  // Next Track
    {164, 0xE022},  // Play/Pause
    {165, 0xE010},  // Previous Track
    {166, 0xE024},  // Stop
    {172, 0xE032},  // browser Home
    {173, 0xE067},  // browser Refresh
    {183, 0x64},    // F13
    {184, 0x65},    // F14
    {185, 0x66},    // F15
    {186, 0x67},    // F16
    {187, 0x68},    // F17
    {188, 0x69},    // F18
    {189, 0x6A},    // F19
    {190, 0x6B},    // F20
    {191, 0x6C},    // F21
    {192, 0x6D},    // F22
    {193, 0x6E},    // F23
    {194, 0x76},    // F24
    {217, 0xE065},  // Search
    {226, 0xE06D},  // Media Select
};

} // namespace

std::optional<Set1Key> Set1FromEvdev(int evdevCode)
{
    if (evdevCode == kEvdevNumLock)
        return Set1Key{0x45, true};
    if (evdevCode >= 1 && evdevCode <= kIdentityLast)
        return Set1Key{evdevCode, false};
    for (const EvdevSet1 &key : kHighKeys) {
        if (key.evdev == evdevCode)
            return Set1Key{key.set1 & 0xFF, key.set1 > 0xFF};
    }
    return std::nullopt;
}

std::optional<Set1Key> Set1FromNativeScanCode(quint32 nativeScanCode)
{
    if (nativeScanCode <= kNativeScanCodeOffset)
        return std::nullopt;
    return Set1FromEvdev(int(nativeScanCode - kNativeScanCodeOffset));
}
