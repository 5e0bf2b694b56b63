/*
 * Makes the role procedure's decisions from states the caller passes in, and keeps none itself.
 * shownRole yields the role or kUnread, the form in which gateAt expects it. pickAt serves the
 * steps that wait for a key, gateAt those that wait for a write.
 */
#include "rolesteps.h"

#include "readmask.h"

#include <cstring>

namespace RoleSteps {

int shownRole(uint8_t runRole, uint32_t readMask)
{
    return (readMask & ReadMask::kRunRole) ? int(runRole) : kUnread;
}

Conflict conflictAt(int reportingRole, bool otherConnected, int otherRole, bool reportingLeft)
{
    if (reportingLeft)
        return Conflict::None;
    if (reportingRole == 0)
        return otherConnected && otherRole == 0 ? Conflict::Both1P : Conflict::None;
    if (reportingRole == 1)
        return otherConnected && otherRole == 1 ? Conflict::Both2P : Conflict::None;
    // A role of -1, as shownRole gives for an unread one, counts as Blank too.
    return Conflict::Blank;
}

bool keyChanged(const uint8_t *input, const uint8_t *shown)
{
    return std::memcmp(input, shown, 16) != 0;
}

Pick pickAt(int role1PState, int role2PState, uint8_t side, uint8_t role1PSide)
{
    if (role1PState == RoleWaitKey)
        return Pick::As1P;
    // The board already picked as 1P cannot be picked as 2P as well.
    if (role2PState == RoleWaitKey && side != role1PSide)
        return Pick::As2P;
    return Pick::None;
}

Gate gateAt(bool roleConflict, int role1PState, int role2PState, uint8_t side, uint8_t roleSide, int shown)
{
    Gate gate;
    gate.role1PState = role1PState;
    gate.role2PState = role2PState;
    if (!roleConflict && role1PState == RoleIdle && role2PState == RoleIdle)
        return gate;
    // The 1P write is judged first, so while it waits the 2P state is left alone. An unread role
    // (-1) keeps the step waiting.
    if (role1PState == RoleWaitWrite) {
        if (side == roleSide && shown == 0) {
            gate.role1PState = RoleDone;
            gate.role1PSideSet = true;
        }
        return gate;
    }
    if (role2PState == RoleWaitWrite) {
        if (side == roleSide && shown == 1)
            gate.role2PState = RoleDone;
        return gate;
    }
    gate.ends = true;
    return gate;
}

} // namespace RoleSteps
