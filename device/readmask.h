#pragma once

#include "protocolsizes.h"

#include <cstdint>

// One bit per block the read-all stores. A bit is set only by an accepted
// read of its block since the last read-all started, so the record tells
// which of its blocks really came from the board now served. Write jobs that
// send a block the window edits only in part refuse to send it unread.
namespace ReadMask {

constexpr uint32_t kGlobal = 1u << 0;
constexpr uint32_t kLowerBounds = 1u << 1;
constexpr uint32_t kUpperBounds = 1u << 2;
constexpr uint32_t kLightBar = 1u << 26;
constexpr uint32_t kLevels = 1u << 27;
constexpr uint32_t kSleep = 1u << 28;
constexpr uint32_t kRunMode = 1u << 29;
constexpr uint32_t kRunRole = 1u << 30;

// The per-mode and per-style bits follow each other from bit 3 on.
constexpr int kModeParamBit = 3;
constexpr int kModeMaskBit = kModeParamBit + kModeCount;
constexpr int kKeyMapBit = kModeMaskBit + kModeCount;
constexpr int kColourStyleBit = kKeyMapBit + kModeCount;
static_assert(kColourStyleBit + kLightStyleCount <= 26, "the per-block bits run into kLightBar");

// Out-of-range indices give 0, which no job can be gated on by mistake as
// "already read": callers test that every bit they need is set, and an empty
// requirement is refused separately.
constexpr uint32_t modeParam(int mode) { return mode >= 0 && mode < kModeCount ? 1u << (kModeParamBit + mode) : 0; }
constexpr uint32_t modeMask(int mode) { return mode >= 0 && mode < kModeCount ? 1u << (kModeMaskBit + mode) : 0; }
constexpr uint32_t keyMap(int mode) { return mode >= 0 && mode < kModeCount ? 1u << (kKeyMapBit + mode) : 0; }
constexpr uint32_t colourStyle(int style)
{
    return style >= 0 && style < kLightStyleCount ? 1u << (kColourStyleBit + style) : 0;
}

// True when `required` is not empty and every bit of it is in `mask`.
constexpr bool covers(uint32_t mask, uint32_t required)
{
    return required != 0 && (mask & required) == required;
}

} // namespace ReadMask
