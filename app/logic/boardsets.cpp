/*
 * Turns what is known of the sides into bit masks. sidesOf() picks connected boards by role, and
 * the other two functions narrow such a mask by run mode, only ever dropping bits. A result of 0
 * means that no board qualifies.
 */
#include "boardsets.h"

namespace BoardSets {

quint8 sidesOf(Set set, const Sides &sides)
{
    quint8 mask = 0;
    for (int side = 0; side < kSideCount; ++side) {
        const Side &s = sides[side];
        if (!s.connected)
            continue;
        bool member = false;
        switch (set) {
        case Set::Role0:
        case Set::Role0First:
            member = s.runRole == 0 || s.singleBoard;
            break;
        case Set::Role1:
        case Set::Role1First:
            // A connected single board with role 1 is in both Role0 and Role1.
            member = s.runRole == 1;
            break;
        case Set::All:
            member = true;
            break;
        }
        if (!member)
            continue;
        mask |= quint8(1u << side);
        // Ends the loop over the sides: with role 0 on sides 0 and 1, Role0 gives 3 but Role0First
        // gives 1.
        if (set == Set::Role0First || set == Set::Role1First)
            break;
    }
    return mask;
}

quint8 runningMode(quint8 mask, int mode, const Sides &sides)
{
    quint8 kept = 0;
    for (int side = 0; side < kSideCount; ++side) {
        const Side &s = sides[side];
        if ((mask & (1u << side)) && s.runModeRead && s.runMode == mode)
            kept |= quint8(1u << side);
    }
    return kept;
}

quint8 withRunMode(quint8 mask, const Sides &sides)
{
    quint8 kept = 0;
    for (int side = 0; side < kSideCount; ++side) {
        const Side &s = sides[side];
        if ((mask & (1u << side)) && s.runModeRead && s.runMode < kModeCount)
            kept |= quint8(1u << side);
    }
    return kept;
}

} // namespace BoardSets
