#pragma once

#include <cstdint>

// Sum of the bytes modulo 256; 0 for a count of 0 or less.
uint8_t Checksum8(const uint8_t *data, int32_t count);
