/*
 * Maps a board's role, kind, stored styles and version to the controls its record may feed, from
 * the arguments alone.
 */
#include "refreshrules.h"

#include "devicekind.h"
#include "devicelayout.h"

namespace RefreshRules {

int refreshedSide(int runRole, int windowKind)
{
    if (runRole == 0 || DeviceLayout::isSingleBoardKind(windowKind))
        return 0;
    // A single board with role 1 has already returned 0 above, so only a double controller gets
    // here.
    if (runRole == 1 && windowKind == DEV_DOUBLE)
        return 1;
    return -1;
}

bool isTurntableStyle(int style)
{
    return style >= 0 && style < kLightStyleCount;
}

bool isLightBarSlot(int slot)
{
    return slot >= 0 && slot < kLightBarSlotCount;
}

ColourButtons turntableColourButtons(int comboIndex, int storedStyle)
{
    if (!isTurntableStyle(storedStyle))
        return {};
    if (comboIndex == 0 || comboIndex == 1)
        return {true, false};
    if (comboIndex == 3)
        return {};
    // Index 2 and an empty combo's -1 both end here.
    return {true, true};
}

bool lightBarColourShown(int comboIndex, int storedSlot, const QString &firmwareVersion)
{
    // The match is case-sensitive and may lie anywhere in the version text.
    return (comboIndex == 0 || comboIndex == 1) && isLightBarSlot(storedSlot)
        && firmwareVersion.contains(QLatin1String("KESTRELVOX+"));
}

} // namespace RefreshRules
