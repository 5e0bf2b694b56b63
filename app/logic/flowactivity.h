#pragma once

// What keeps the main window locked: a two-board flow or a firmware
// transfer. While any of them runs, the window takes no input that could
// start another flow, a restart or a write.
struct FlowActivity
{
    bool roleProcedure = false;       // the 1P/2P procedure runs in its slot
    bool modeSwitchPending = false;   // a switched board is not found again yet
    bool modeSwitchExpected = false;  // a switched board's new mode is not confirmed yet
    bool transfer = false;            // a firmware transfer runs

    bool busy() const { return roleProcedure || modeSwitchPending || modeSwitchExpected || transfer; }
};
