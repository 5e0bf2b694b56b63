/*
 * Resolves a role to a connected side and takes a snapshot of that board's session and stored
 * index when a colour edit begins. Before the colour is stored, the snapshot is compared with the
 * boards as they are then.
 */
#include "lighttargets.h"

#include "devicelayout.h"

namespace LightTargets {

int boardSide(const Boards &boards, int role)
{
    for (int side = 0; side < kSideCount; ++side) {
        const BoardState &board = boards[side];
        if (!board.connected)
            continue;
        // Both tests run on one side before the next is tried, so a single board on side 0 gets
        // role 0 ahead of a runRole 0 board on side 1.
        if (board.runRole == role)
            return side;
        if (role == 0 && DeviceLayout::isSingleBoardKind(board.deviceKind))
            return side;
    }
    return -1;
}

ColourEdit beginColourEdit(const Boards &boards, int role, int slotCount)
{
    ColourEdit edit;
    edit.role = role;
    edit.slotCount = slotCount;
    const int side = boardSide(boards, role);
    if (side < 0)
        return edit;
    const BoardState &board = boards[side];
    if (board.storedIndex < 0 || board.storedIndex >= slotCount)
        return edit;
    edit.side = side;
    edit.session = board.session;
    edit.storedIndex = board.storedIndex;
    return edit;
}

bool colourEditStillApplies(const ColourEdit &edit, const Boards &now)
{
    // Has to precede the array access, because a refused edit carries side -1.
    if (edit.side < 0 || edit.side > 1)
        return false;
    const BoardState &board = now[edit.side];
    // The role is resolved again because a board newly connected on side 0 can take it over while
    // side 1 itself is unchanged.
    return board.connected && board.session == edit.session && boardSide(now, edit.role) == edit.side
        && board.storedIndex == edit.storedIndex && board.storedIndex >= 0
        && board.storedIndex < edit.slotCount;
}

} // namespace LightTargets
