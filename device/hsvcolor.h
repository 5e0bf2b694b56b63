#pragma once

#include "littleendian.h"

#include <cstdint>

// A light colour as the board stores it: hue 0..360, saturation and value
// 0..1, three little-endian floats on the wire.
struct HsvColor
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;

    static constexpr int kWireSize = 12;

    static HsvColor fromWire(const uint8_t *p)
    {
        return HsvColor{LittleEndian::readFloat(p), LittleEndian::readFloat(p + 4),
                        LittleEndian::readFloat(p + 8)};
    }

    void toWire(uint8_t *p) const
    {
        LittleEndian::writeFloat(p, hue);
        LittleEndian::writeFloat(p + 4, saturation);
        LittleEndian::writeFloat(p + 8, value);
    }

    // A left/right pair: 24 bytes, the first colour first.
    static void pairFromWire(const uint8_t *p, HsvColor pair[2])
    {
        pair[0] = fromWire(p);
        pair[1] = fromWire(p + kWireSize);
    }

    static void pairToWire(const HsvColor pair[2], uint8_t *p)
    {
        pair[0].toWire(p);
        pair[1].toWire(p + kWireSize);
    }
};
