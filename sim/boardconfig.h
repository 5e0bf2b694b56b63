#pragma once

#include "devicekind.h"

#include <array>
#include <cstdint>

// The persistent configuration of one simulated board, as the firmware keeps
// it. Multi-byte values are host order here; the board puts them on the wire
// little-endian. A colour pair is the 24 wire bytes (two HSV float triples).
struct BoardConfig
{
    std::array<uint16_t, 25> globalParam{};
    std::array<std::array<uint16_t, 25>, 6> modeParam{};
    std::array<std::array<uint8_t, 25>, 6> modeParamMask{};
    std::array<uint16_t, 25> globalParamMin{};
    std::array<uint16_t, 25> globalParamMax{};
    std::array<std::array<uint8_t, 50>, 6> modeKeyMap{};
    std::array<std::array<uint8_t, 24>, 5> turntableColor{};
    std::array<uint8_t, 24> lightBarColor{};
    std::array<uint8_t, 10> weightLevels{};
    std::array<uint8_t, 16> extParam{};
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
