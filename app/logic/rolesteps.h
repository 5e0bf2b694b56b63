#pragma once

#include <cstdint>

// The state of one step of the 1P/2P role procedure.
enum RoleStep {
    RoleIdle = 0,
    RoleWaitKey = 1,
    RoleWaitWrite = 2,
    RoleDone = 3,
    RoleFailed = 4,
};

// The decisions of the 1P/2P role procedure and of the role check at a
// connection, without widgets. States are RoleStep values.
namespace RoleSteps {

// The role a record shows: its runRole when the last read brought it,
// else kUnread, which is neither 0 nor 1.
constexpr int kUnread = -1;
int shownRole(uint8_t runRole, uint32_t readMask);

// What the check at a board's connection finds. A board that left during
// its read-all is not judged: the failed read's tip tells all there is.
enum class Conflict { None, Both1P, Both2P, Blank };
Conflict conflictAt(int reportingRole, bool otherConnected, int otherRole, bool reportingLeft = false);

// A key was pressed or released: bytes 0..15 of the report differ from
// the shown copy (the turntable bytes do not count).
bool keyChanged(const uint8_t *input, const uint8_t *shown);

// Which role a key on `side` picks its board for.
enum class Pick { None, As1P, As2P };
Pick pickAt(int role1PState, int role2PState, uint8_t side, uint8_t role1PSide);

// The read-back gate of a double controller's EXEC_PARAMS_READ of `side`:
// a step waiting for its write is done when the written board shows the
// wanted role; `ends` tells whether the rest of the handling is skipped.
struct Gate
{
    bool ends = false;
    int role1PState = 0;
    int role2PState = 0;
    bool role1PSideSet = false;   // role1PSide := side
};
Gate gateAt(bool roleConflict, int role1PState, int role2PState, uint8_t side, uint8_t roleSide, int shown);

} // namespace RoleSteps
