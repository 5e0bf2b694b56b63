#pragma once

#include <array>
#include <cstdint>

struct SupportedDevice
{
    uint16_t vendorId;
    uint16_t productId;
    uint16_t interfaceNumber;
};

extern const std::array<SupportedDevice, 8> kSupportedDevices;

// First entry whose ids and interface number equal the record's; the
// interface number is compared signed, so -1 never matches.
const SupportedDevice *findSupportedDevice(uint16_t vendorId, uint16_t productId, int interfaceNumber);
