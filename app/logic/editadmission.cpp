/*
 * Decides from bit masks, one bit a side, whether an edit may be written, which sides get it and
 * which are read again. Nothing is kept between calls; the caller passes in the current masks and
 * sessions.
 */
#include "editadmission.h"

namespace EditAdmission {

namespace {

constexpr quint8 kBothSides = (1u << kSideCount) - 1;

} // namespace

WriteStart writeStart(quint8 connected, quint8 reading, quint8 noSettings)
{
    connected &= kBothSides;
    reading &= kBothSides;
    WriteStart start;
    if (connected == 0)
        return start;
    // Tested before reading, so this refusal wins when both apply, and it leaves reread at 0.
    if (connected & noSettings) {
        start.verdict = Verdict::NoSettings;
        return start;
    }
    if (reading != 0) {
        start.verdict = Verdict::BoardReading;
        // With both sides connected (3) and side 0 reading (1), reread is 2: side 0's own read
        // already replaces its record.
        start.reread = connected & quint8(~reading);
        return start;
    }
    start.verdict = Verdict::Admitted;
    start.sides = connected;
    return start;
}

Verdict afterDialog(const Served &atOpen, const Served &now, quint8 reading)
{
    const quint8 sides = now.sides & kBothSides;
    if (sides == 0)
        return Verdict::NoBoard;
    if (sides != (atOpen.sides & kBothSides))
        return Verdict::BoardsChanged;
    for (int side = 0; side < kSideCount; ++side) {
        // The same side under a new session counts as another board; sessions of sides not served
        // are ignored.
        if ((sides & (1u << side)) && now.sessions[size_t(side)] != atOpen.sessions[size_t(side)])
            return Verdict::BoardsChanged;
    }
    if (reading & kBothSides)
        return Verdict::BoardReading;
    return Verdict::Admitted;
}

Verdict untaken(quint8 connected, quint8 noSettings)
{
    return (connected & noSettings & kBothSides) != 0 ? Verdict::NoSettings : Verdict::Admitted;
}

quint8 rereadAfterFailure(quint8 failed, quint8 connected)
{
    return failed & connected & kBothSides;
}

bool refusalTold(Verdict verdict, bool boardsServed)
{
    return verdict != Verdict::Admitted && (verdict != Verdict::NoBoard || boardsServed);
}

} // namespace EditAdmission
