#pragma once

#include "deviceconfigrecord.h"
#include "readmask.h"

#include <cstdint>

// The settings blocks a connected board holds as far as the window knows:
// each block's last read from the board, or the record's copy of it when a
// write of that block was confirmed. A read that misses a block leaves the
// record's copy as it was, which may hold an edit the board never took, or
// after a replug another board's block; the known copy goes back instead.
// The run mode and role are not kept: their flows read them on their own.
// The caller holds the lock that guards the record.
class KnownBoardBlocks
{
public:
    // The blocks `bits` (ReadMask bits) of `record` are on the board.
    void note(const DeviceConfigRecord &record, uint32_t bits);
    // Every known block outside `read` is put back into `record`.
    void restoreMissed(DeviceConfigRecord *record, uint32_t read) const;
    // The board left: nothing is known of the next one.
    void forget() { m_known = 0; }
    uint32_t known() const { return m_known; }

private:
    // Calls `copy(recordField, keptField, bytes)` for each block of `bits`.
    template <typename Record, typename Kept, typename Copy>
    static void eachBlock(Record &record, Kept &kept, uint32_t bits, Copy copy);

    uint16_t m_global[kGlobalParamCount] = {};
    uint16_t m_lower[kGlobalParamCount] = {};
    uint16_t m_upper[kGlobalParamCount] = {};
    uint16_t m_modeParam[kModeCount][kGlobalParamCount] = {};
    uint8_t m_modeMask[kModeCount][kGlobalParamCount] = {};
    uint8_t m_keyMap[kModeCount][kKeyMapSize] = {};
    HsvColor m_colour[kLightStyleCount][kStyleColourCount] = {};
    HsvColor m_lightBar[kLightBarSlotCount] = {};
    uint8_t m_levels[kWeightLevelCount] = {};
    uint8_t m_sleep = 0;
    uint8_t m_turntableLightPower = 0;
    uint8_t m_buttonLightPower = 0;
    uint32_t m_known = 0;
};
