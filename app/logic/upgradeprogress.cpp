/*
 * Compares one progress report with what is shown and returns the changes needed.
 */
#include "upgradeprogress.h"

namespace UpgradeProgress {

Change forReport(unsigned percent, int barValue, bool nameShown)
{
    Change change;
    change.value = int(percent);
    change.setBar = change.value != barValue;
    change.clearName = nameShown;
    return change;
}

} // namespace UpgradeProgress
