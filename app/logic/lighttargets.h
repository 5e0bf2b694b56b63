#pragma once

#include "protocolsizes.h"

#include <QtGlobal>

#include <array>

// Which board a 1P or 2P light control edits, and whether a colour picked in
// the modal colour dialog may still be stored when the dialog returns: its
// loop keeps handling results, and a rescan meanwhile can put another board
// in the same place.
namespace LightTargets {

struct BoardState
{
    bool connected = false;
    int runRole = 0;
    int deviceKind = 0;
    quint16 session = 0;    // the worker's current session
    int storedIndex = -1;   // the board's stored style or slot the control uses
};
using Boards = std::array<BoardState, kSideCount>;

// 1P (role 0): the first connected side whose runRole is 0 or whose own kind
// is a single board's (1, 2 or 4); 2P (role 1): the first connected side
// whose runRole is 1. -1 when there is none.
int boardSide(const Boards &boards, int role);

// A colour edit, noted when its dialog opens. side is -1 when the control
// has no board or the board's stored index lies outside the colour block
// (0 to slotCount - 1): then no dialog opens.
struct ColourEdit
{
    int role = 0;
    int side = -1;
    quint16 session = 0;
    int storedIndex = -1;
    int slotCount = 0;
};
ColourEdit beginColourEdit(const Boards &boards, int role, int slotCount);

// The edit may be stored: its side is still connected in the same session,
// is still the control's board, and holds the same stored index.
bool colourEditStillApplies(const ColourEdit &edit, const Boards &now);

} // namespace LightTargets
