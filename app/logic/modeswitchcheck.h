#pragma once

#include "protocolsizes.h"

#include <cstdint>

// Whether a read-back confirms an awaited run-mode change.
namespace ModeSwitchCheck {

struct Side
{
    bool expected = false;   // the side was sent the new mode
    bool connected = false;
    bool modeRead = false;   // the last read brought its run mode
    uint8_t runMode = 0;
};

enum class Outcome {
    Waiting,        // nothing yet (no switch awaited, or not every board shows it)
    ConfirmedBoth,  // both sides were switched and both show the mode
    Confirmed,      // one side was switched and the reporting board shows the mode
    Undone,         // confirmed, but the two-board sync then wrote another mode to both
};

// A side's run-mode change still to go out when a scan pass stops its worker.
struct PendingMode
{
    bool expected = false; // the side is to be sent the new mode
    bool running = false;  // its worker still runs
    bool selected = false; // the change is the worker's job now
    bool held = false;     // the change waits behind a job that has not reported
    bool sending = false;  // the switched board is not found again yet
};

// The stop waits until the change has gone out: else the first board to
// restart would cut off the other's, and the boards would run different
// modes. A change still held goes out only while the switch is being sent.
bool stopWaits(const PendingMode &side);

// A side counts only when its mode was read: the window wrote the wanted
// mode into the record itself, so an unread one would look switched.
Outcome confirmAt(const Side sides[kSideCount], uint8_t requestedMode, int reportingSide);

// The outcome once the two-board comparison of the same read has run:
// a sync that copied `copiedRunMode` (-1: nothing was copied) into both
// records writes that mode to both boards, so another mode than the
// requested one undoes a confirmed switch.
Outcome afterSync(Outcome outcome, int copiedRunMode, uint8_t requestedMode);

} // namespace ModeSwitchCheck
