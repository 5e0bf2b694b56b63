#pragma once

#include "boardsets.h"

#include <QtGlobal>

// Where the key-binding and mode-option controls put their byte of
// modeKeyMap (block = game mode, 50 bytes each) and which boards take it.
// Every control sits on the page of its block's mode, and a board sends
// only the block of its run mode: only boards running that mode take the
// byte, or the window would say saved what never reached the board.
namespace KeyMapTargets {

struct Target
{
    bool stores = false;          // false: the control stores nothing
    BoardSets::Set set = BoardSets::Set::All;
    int mode = 0;                 // the key-map block, the mode of its page
    int byte = 0;
};

// The sides that take the byte: the boards of the set that run the
// target's mode; none when the target stores nothing.
quint8 sidesWritten(const Target &target, const BoardSets::Sides &sides);

// FN1 (key 0) or FN2 (key 1) on the page of mode 1, 2 or 3.
Target fnKey(int pageMode, int key);
// Entry 0 to 11 of the keyboard page's 1P (side 0) or 2P (side 1) keys.
Target keyboardKey(int side, int index, bool singleBoard);
// Entry 0 to 12 of the DS4 page's 1P or 2P button-map combos.
Target buttonMap(int side, int index, bool singleBoard);
// What a button-map combo stores for its item: the turntable's axis list
// (entry 10) continues the button list, so item 0 is 31.
quint8 buttonMapValue(int index, int item);

// The mode options, one per byte a check box, combo or radio pair edits.
enum class Option {
    EacAxis1P, EacAxis2P, EacReverse1P, EacReverse2P,
    HidResistance, HidLightButtons, HidLightTurntable, E1E4Swap,
    Lr2Baffle, Lr2Lift1P, Lr2Lift2P,
    ControllerAxis1P, ControllerAxis2P, ControllerReverse1P, ControllerReverse2P,
    ControllerAnalogs1P, ControllerAnalogs2P,
    KeyboardTurntable1P, KeyboardTurntable2P, MouseAxis1P, MouseAxis2P,
    MouseReverse1P, MouseReverse2P,
    Ds4Buttons1P, Ds4Buttons2P, Ds4Reverse1P, Ds4Reverse2P,
};
Target option(Option option);

} // namespace KeyMapTargets
