#pragma once

// What keeps the main window locked: a two-board flow, a firmware transfer
// or a board reading its configuration back over its record. While any of
// them runs, the window takes no input that could start another flow, a
// restart or a write.
struct FlowActivity
{
    bool roleProcedure = false;       // the 1P/2P procedure runs in its slot
    bool modeSwitchPending = false;   // a switched board is not found again yet
    bool modeSwitchExpected = false;  // a switched board's new mode is not confirmed yet
    bool transfer = false;            // a firmware transfer runs
    bool configurationRead = false;   // a board's read would overwrite an edit

    bool busy() const
    {
        return roleProcedure || modeSwitchPending || modeSwitchExpected || transfer || configurationRead;
    }
};
