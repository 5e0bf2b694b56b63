/*
 * Looks a board up by vendor id, product id and interface number in a fixed table.
 */
#include "supporteddevices.h"

const std::array<SupportedDevice, 8> kSupportedDevices = {{
    {0x1CCF, 0x8048, 3},
    {0x0E8F, 0x1241, 2},
    {0x0E8F, 0x1227, 3},
    {0x0E8F, 0x1228, 3},
    {0x0E8F, 0x1229, 3},
    {0x0E8F, 0x1230, 2},
    {0x054C, 0x05C4, 1},
    {0x0E8F, 0xFF01, 1},
}};

const SupportedDevice *findSupportedDevice(uint16_t vendorId, uint16_t productId, int interfaceNumber)
{
    for (const SupportedDevice &d : kSupportedDevices) {
        if (d.vendorId == vendorId && d.productId == productId
            && static_cast<int>(d.interfaceNumber) == interfaceNumber)
            return &d;
    }
    return nullptr;
}
