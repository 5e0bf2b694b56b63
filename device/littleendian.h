/*
 * Builds integers from single bytes with shifts, so wire pointers need no alignment. Floats travel
 * as their 32-bit pattern through the U32 functions. No function checks a length; the caller
 * guarantees enough bytes.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Explicit little-endian packing of wire payloads, independent of the host's
// byte order and of struct layout.
namespace LittleEndian {

inline uint16_t readU16(const uint8_t *p)
{
    // Bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline void writeU16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t readU32(const uint8_t *p)
{
    // Each byte is widened before the shift, as a promoted int shifted by 24 could reach the sign
    // bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void writeU32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline float readFloat(const uint8_t *p)
{
    const uint32_t bits = readU32(p);
    float value;
    // Copies the bit pattern; reading through a cast pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void writeFloat(uint8_t *p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(p, bits);
}

// count values from 2 * count bytes.
inline void readU16Array(const uint8_t *src, uint16_t *dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = readU16(src + 2 * i);
}

inline void writeU16Array(uint8_t *dst, const uint16_t *src, int count)
{
    for (int i = 0; i < count; ++i)
        writeU16(dst + 2 * i, src[i]);
}

} // namespace LittleEndian
