/*
 * Maps a control to one byte of a key-map block and to the board set that takes it, then narrows
 * that set to the sides running the block's mode. The lookup functions depend on their arguments
 * alone and answer with a filled Target or a default one, whose stores flag is false. sidesWritten
 * tests that flag first, so a refused index ends as an empty side mask and not as a write to byte
 * 0 of block 0.
 */
#include "keymaptargets.h"

namespace KeyMapTargets {

namespace {

using BoardSets::Set;

constexpr int kKeyboardMode = 4;
constexpr int kDs4Mode = 5;
// A single board keeps E3 and E4 after the 1P keys.
constexpr int kSingleE3Key = 12;
// buttonMapByte never yields 10 to 20, so a single board's E3 and E4 at bytes 11 and 12 collide
// with no 1P entry.
constexpr int kSingleE3Button = 11;
constexpr int kE3Entry = 7;
constexpr int kE4Entry = 8;
constexpr int kAxisEntry = 10;
constexpr int kAxisFirstValue = 31;

Target onPage(Set set, int mode, int byte)
{
    Target t;
    t.stores = true;
    t.set = set;
    t.mode = mode;
    t.byte = byte;
    return t;
}

// Byte of the button-map combo entry: B1..FN at 0..9, the turntable's
// axis at 21, its two directions at 22 and 23.
int buttonMapByte(int index)
{
    // Entry 9 stays at byte 9, while entry 10 jumps to 10 + 11 = 21 and entry 12 to 23.
    return index < kAxisEntry ? index : index + 11;
}

} // namespace

quint8 sidesWritten(const Target &target, const BoardSets::Sides &sides)
{
    if (!target.stores)
        return 0;
    return BoardSets::runningMode(BoardSets::sidesOf(target.set, sides), target.mode, sides);
}

Target fnKey(int pageMode, int key)
{
    if (pageMode < 1 || pageMode > 3 || key < 0 || key > 1)
        return Target();
    // The key number doubles as the byte, so it has to be checked above: FN1 lands in byte 0 and
    // FN2 in byte 1 of the page's block.
    return onPage(key == 0 ? Set::Role0First : Set::Role1First, pageMode, key);
}

Target keyboardKey(int side, int index, bool singleBoard)
{
    if (index < 0 || index > 11)
        return Target();
    if (side == 0)
        return onPage(Set::Role0, kKeyboardMode, index);
    if (side != 1)
        return Target();
    if (!singleBoard)
        return onPage(Set::Role1, kKeyboardMode, index);
    // A single board has no 2P block to write, so these two entries move into the 1P block: entry
    // 8 gives 12 + 8 - 7 = 13. Using the plain index would overwrite a 1P key.
    if (index == kE3Entry || index == kE4Entry)
        return onPage(Set::Role0, kKeyboardMode, kSingleE3Key + index - kE3Entry);
    return Target();
}

Target buttonMap(int side, int index, bool singleBoard)
{
    if (index < 0 || index > 12)
        return Target();
    if (side == 0)
        return onPage(Set::Role0, kDs4Mode, buttonMapByte(index));
    if (side != 1)
        return Target();
    if (!singleBoard)
        return onPage(Set::Role1, kDs4Mode, buttonMapByte(index));
    // The same redirect with the button map's own base: entry 7 gives byte 11 and entry 8 gives
    // byte 12.
    if (index == kE3Entry || index == kE4Entry)
        return onPage(Set::Role0, kDs4Mode, kSingleE3Button + index - kE3Entry);
    return Target();
}

quint8 buttonMapValue(int index, int item)
{
    return quint8(index == kAxisEntry ? item + kAxisFirstValue : item);
}

Target option(Option option)
{
    // The 1P and 2P forms of an option share mode and byte and differ in the board set alone. A
    // byte number means something only together with its mode: byte 24 is the mouse axis in block
    // 4 and the buttons choice in block 5. A value outside the enumerators falls through to a
    // Target that stores nothing.
    switch (option) {
    case Option::EacAxis1P: return onPage(Set::Role0First, 1, 2);
    case Option::EacAxis2P: return onPage(Set::Role1First, 1, 2);
    case Option::EacReverse1P: return onPage(Set::Role0First, 1, 3);
    case Option::EacReverse2P: return onPage(Set::Role1First, 1, 3);
    case Option::HidResistance: return onPage(Set::All, 1, 4);
    case Option::HidLightButtons: return onPage(Set::All, 1, 5);
    case Option::HidLightTurntable: return onPage(Set::All, 1, 6);
    case Option::E1E4Swap: return onPage(Set::All, 1, 10);
    case Option::Lr2Baffle: return onPage(Set::All, 2, 7);
    case Option::Lr2Lift1P: return onPage(Set::Role0, 2, 8);
    case Option::Lr2Lift2P: return onPage(Set::Role1, 2, 8);
    case Option::ControllerAxis1P: return onPage(Set::Role0, 3, 2);
    case Option::ControllerAxis2P: return onPage(Set::Role1, 3, 2);
    case Option::ControllerReverse1P: return onPage(Set::Role0, 3, 3);
    case Option::ControllerReverse2P: return onPage(Set::Role1, 3, 3);
    case Option::ControllerAnalogs1P: return onPage(Set::Role0, 3, 9);
    case Option::ControllerAnalogs2P: return onPage(Set::Role1, 3, 9);
    case Option::KeyboardTurntable1P: return onPage(Set::Role0, kKeyboardMode, 23);
    case Option::KeyboardTurntable2P: return onPage(Set::Role1, kKeyboardMode, 23);
    case Option::MouseAxis1P: return onPage(Set::Role0, kKeyboardMode, 24);
    case Option::MouseAxis2P: return onPage(Set::Role1, kKeyboardMode, 24);
    case Option::MouseReverse1P: return onPage(Set::Role0, kKeyboardMode, 25);
    case Option::MouseReverse2P: return onPage(Set::Role1, kKeyboardMode, 25);
    case Option::Ds4Buttons1P: return onPage(Set::Role0, kDs4Mode, 24);
    case Option::Ds4Buttons2P: return onPage(Set::Role1, kDs4Mode, 24);
    case Option::Ds4Reverse1P: return onPage(Set::Role0, kDs4Mode, 25);
    case Option::Ds4Reverse2P: return onPage(Set::Role1, kDs4Mode, 25);
    }
    return Target();
}

} // namespace KeyMapTargets
