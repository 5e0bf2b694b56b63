/*
 * Turns reply bytes into terminated text; a zero or negative length leaves the field all zeros.
 */
#include "deviceconfigrecord.h"

#include <cstring>

void DeviceConfigRecord::storeText(char field[kTextSize], const uint8_t *text, int length)
{
    std::memset(field, 0, kTextSize);
    int n = 0;
    while (n < length && n < kTextSize - 1 && text[n] != 0)
        ++n;
    if (n > 0)
        std::memcpy(field, text, static_cast<size_t>(n));
}
