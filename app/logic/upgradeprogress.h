#pragma once

// What one transfer progress report changes in the firmware group. The bar
// shows the latest report of either board; the file name over it goes with
// the first report. A report that repeats what is shown changes nothing, so
// a flash of 2000 reports a board repaints the group only as the bar moves.
namespace UpgradeProgress {

struct Change
{
    bool setBar = false;      // set the bar to `value`
    int value = 0;
    bool clearName = false;   // empty the file name over the bar
};

// `barValue` is the bar's value now, `nameShown` whether the name is there.
Change forReport(unsigned percent, int barValue, bool nameShown);

} // namespace UpgradeProgress
