#pragma once

#include "protocolsizes.h"

#include <QtGlobal>

#include <array>

// The boards a key-binding or mode-option control writes, as a mask of
// sides (bit 1 << side), from what the window knows of both workers.
namespace BoardSets {

struct Side
{
    bool connected = false;
    quint8 runRole = 0;
    // The board's own kind is a single board's (1, 2 or 4): the window
    // serves it through the 1P controls whatever its role.
    bool singleBoard = false;
    // The run mode came from this board's last read (ReadMask::kRunMode).
    bool runModeRead = false;
    quint8 runMode = 0;
};
using Sides = std::array<Side, kSideCount>;

enum class Set {
    Role0,        // every connected board with role 0, and a single board
    Role1,        // every connected board with role 1
    Role0First,   // the first of those in side order
    Role1First,
    All,          // every connected board
};

quint8 sidesOf(Set set, const Sides &sides);

// Of `mask`, the boards whose run mode was read and is `mode`. A byte of a
// mode page belongs in that mode's block only: another mode's byte at the
// same place means something else.
quint8 runningMode(quint8 mask, int mode, const Sides &sides);

// Of `mask`, the boards whose run mode was read and names a mode block.
quint8 withRunMode(quint8 mask, const Sides &sides);

} // namespace BoardSets
