#pragma once

#include "devicekind.h"
#include "hsvcolor.h"
#include "protocolsizes.h"

#include <array>
#include <cstdint>

// The persistent configuration of one simulated board, as the firmware keeps
// it. Multi-byte values are host order here; the board puts them on the wire
// little-endian. Colours are kept as their wire bytes (HSV float triples).
struct BoardConfig
{
    using Params = std::array<uint16_t, kGlobalParamCount>;
    using StyleColours = std::array<uint8_t, kStyleColourCount * HsvColor::kWireSize>;

    Params globalParam{};
    std::array<Params, kModeCount> modeParam{};
    std::array<std::array<uint8_t, kGlobalParamCount>, kModeCount> modeParamMask{};
    Params globalParamMin{};
    Params globalParamMax{};
    std::array<std::array<uint8_t, kKeyMapSize>, kModeCount> modeKeyMap{};
    std::array<StyleColours, kLightStyleCount> turntableColor{};
    std::array<uint8_t, kLightBarSlotCount * HsvColor::kWireSize> lightBarColor{};
    std::array<uint8_t, kWeightLevelCount> weightLevels{};
    std::array<uint8_t, kExtParamSize> extParam{};
    uint8_t sleep = 0;
    uint8_t turntableLightPower = 1;
    uint8_t buttonLightPower = 1;
    uint8_t runMode = 0;
    uint8_t runRole = 0;

    // The factory state of a board of this kind and role.
    static BoardConfig defaults(DeviceKind kind, uint8_t role);

    bool operator==(const BoardConfig &other) const;
    bool operator!=(const BoardConfig &other) const { return !(*this == other); }
};
