/*
 * Judges a run-mode switch from the values passed in and keeps no state. confirmAt weighs the
 * boards' read-backs, and afterSync then corrects its verdict for a sync in the same read.
 * stopWaits stands apart and tells whether a worker's stop must be delayed.
 */
#include "modeswitchcheck.h"

namespace ModeSwitchCheck {

namespace {

bool shows(const Side &side, uint8_t mode)
{
    return side.modeRead && side.runMode == mode;
}

} // namespace

bool stopWaits(const PendingMode &side)
{
    return side.expected && side.running && (side.selected || (side.held && side.sending));
}

Outcome confirmAt(const Side sides[kSideCount], uint8_t requestedMode, int reportingSide)
{
    if (sides[0].expected && sides[1].expected) {
        const bool both = sides[0].connected && sides[1].connected && shows(sides[0], requestedMode)
            && shows(sides[1], requestedMode);
        return both ? Outcome::ConfirmedBoth : Outcome::Waiting;
    }
    // The range test comes before the index, so a reportingSide of -1 gives Waiting.
    if ((sides[0].expected || sides[1].expected) && reportingSide >= 0 && reportingSide < 2
        && shows(sides[reportingSide], requestedMode))
        return Outcome::Confirmed;
    return Outcome::Waiting;
}

Outcome afterSync(Outcome outcome, int copiedRunMode, uint8_t requestedMode)
{
    if (outcome == Outcome::Waiting || copiedRunMode < 0 || copiedRunMode == requestedMode)
        return outcome;
    return Outcome::Undone;
}

} // namespace ModeSwitchCheck
