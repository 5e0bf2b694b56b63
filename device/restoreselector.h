#pragma once

#include <cstdint>

// Values of defaultSelector, the payload of CMD_SET_DEFAULT. A value outside
// these is sent unchanged.
namespace RestoreSelector {

constexpr uint8_t kEverything = 255;
constexpr uint8_t kWeightLevels = 7;
constexpr uint8_t kGlobalButtons = 8;
constexpr uint8_t kGlobalTurntable = 9;
constexpr uint8_t kGlobalLights = 10;

// The settings of mode 0..5 are selectors 1..6.
constexpr uint8_t mode(int runMode) { return static_cast<uint8_t>(runMode + 1); }

} // namespace RestoreSelector
