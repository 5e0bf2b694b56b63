/*
 * Adds bytes into a wrapping 8-bit sum: 0xFF and 2 give 1.
 */
#include "checksum.h"

uint8_t Checksum8(const uint8_t *data, int32_t count)
{
    uint8_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    return sum;
}
