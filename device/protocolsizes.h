#pragma once

// The counts the board protocol is built on. The record, the read and write
// jobs, the window's per-mode widget arrays and the simulated boards all
// count with these, so a board that grew a mode would change one line.

// Game modes (run mode 0 to 5), each with its own parameter block, mask
// block and key map.
constexpr int kModeCount = 6;

// Values of the global block, of each mode block and mask block, and of the
// lower and upper bounds.
constexpr int kGlobalParamCount = 25;

// Bytes of one mode's key map.
constexpr int kKeyMapSize = 50;

// Turntable light styles with a colour pair each (left and right colour).
constexpr int kLightStyleCount = 5;
constexpr int kStyleColourCount = 2;

// Colours of the light bar (one per light-bar style that shows a colour).
constexpr int kLightBarSlotCount = 2;

// Rotation-weight levels the board keeps; a rotation-weight list picks one.
constexpr int kWeightLevelCount = 10;

// Boards one window serves at once: the 1P and 2P side of a double
// controller, one worker each.
constexpr int kSideCount = 2;

// Bytes of the extended parameter block.
constexpr int kExtParamSize = 16;

// Bytes of a board's identity: the first bytes of its device information.
constexpr int kDeviceUidSize = 12;
