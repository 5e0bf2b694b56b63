/*
 * Copies settings blocks between a record and a private cache, in either direction, as chosen by a
 * bit mask. note saves the given blocks and marks them known; restoreMissed writes back the known
 * ones that a read did not bring. Both walk the one list in eachBlock, so a block is saved and
 * restored through the same pair of fields with the same size.
 */
#include "knownboardblocks.h"

#include <cstring>

namespace {

// Kept apart from the settings blocks, and the never-read sentinel.
constexpr uint32_t kNotKept = ReadMask::kRunMode | ReadMask::kRunRole | (UINT32_C(1) << 31);

} // namespace

// Record and Kept are deduced, constness included: note passes a const record and restoreMissed a
// const cache, and the copy lambda alone decides which of the two is written.
template <typename Record, typename Kept, typename Copy>
void KnownBoardBlocks::eachBlock(Record &r, Kept &k, uint32_t bits, Copy copy)
{
    const auto block = [&](uint32_t bit, auto *recordField, auto *keptField, size_t bytes) {
        if (bits & bit)
            copy(recordField, keptField, bytes);
    };
    // The byte counts come from the cache, so a record field must be at least as large as its kept
    // twin. In the loops below, sizeof covers one row, not the whole table.
    block(ReadMask::kGlobal, r.globalParam, k.m_global, sizeof k.m_global);
    block(ReadMask::kLowerBounds, r.globalParamMin, k.m_lower, sizeof k.m_lower);
    block(ReadMask::kUpperBounds, r.globalParamMax, k.m_upper, sizeof k.m_upper);
    for (int m = 0; m < kModeCount; ++m) {
        block(ReadMask::modeParam(m), r.modeParam[m], k.m_modeParam[m], sizeof k.m_modeParam[m]);
        block(ReadMask::modeMask(m), r.modeParamMask[m], k.m_modeMask[m], sizeof k.m_modeMask[m]);
        block(ReadMask::keyMap(m), r.modeKeyMap[m], k.m_keyMap[m], sizeof k.m_keyMap[m]);
    }
    for (int s = 0; s < kLightStyleCount; ++s)
        block(ReadMask::colourStyle(s), r.turntableColor[s], k.m_colour[s], sizeof k.m_colour[s]);
    block(ReadMask::kLightBar, r.lightBarColor, k.m_lightBar, sizeof k.m_lightBar);
    block(ReadMask::kLevels, r.turnableWeightLevel, k.m_levels, sizeof k.m_levels);
    // The sleep read also brings the light-power switches of some boards.
    block(ReadMask::kSleep, &r.SleepUint, &k.m_sleep, 1);
    block(ReadMask::kSleep, &r.turntableLightPower, &k.m_turntableLightPower, 1);
    block(ReadMask::kSleep, &r.buttonLightPower, &k.m_buttonLightPower, 1);
}

void KnownBoardBlocks::note(const DeviceConfigRecord &record, uint32_t bits)
{
    // Stripped before the marking below, or m_known would claim blocks that eachBlock has no copy
    // of.
    bits &= ~kNotKept;
    eachBlock(record, *this, bits, [](const void *from, void *to, size_t bytes) { std::memcpy(to, from, bytes); });
    m_known |= bits;
}

void KnownBoardBlocks::restoreMissed(DeviceConfigRecord *record, uint32_t read) const
{
    const uint32_t missed = m_known & ~read;
    eachBlock(*record, *this, missed, [](void *to, const void *from, size_t bytes) { std::memcpy(to, from, bytes); });
}
