#include "boardconfig.h"

#include <cstring>

namespace {

struct ParamDefault
{
    uint16_t min;
    uint16_t max;
    uint16_t value;
};

// Lower bound, upper bound and factory value per global parameter index.
// List parameters hold list position + lower bound.
const ParamDefault kParams[kGlobalParamCount] = {
    {0, 50, 5},       // 0 release debounce, ms
    {0, 50, 3},       // 1 press debounce, ms
    {0, 500, 100},    // 2 turntable reverse interval, ms
    {0, 1000, 200},   // 3 turntable hold time, ms
    {0, 1000, 150},   // 4 resistance hold time, ms
    {0, 1000, 100},   // 5 button bulbs effect, ms
    {0, 100, 80},     // 6 button brightness, %
    {0, 100, 80},     // 7 turntable brightness, %
    {0, 0, 0},        // 8
    {0, 3, 0},        // 9 resolution list
    {0, 9, 2},        // 10 start dead zone list
    {0, 9, 2},        // 11 resistance dead zone list
    {0, 9, 4},        // 12 rotation weight list
    {0, 4, 0},        // 13 turntable light style
    {0, 2, 0},        // 14 light bar style
    {0, 9, 1},        // 15 reverse dead zone list
    {0, 500, 50},     // 16 PWM reverse stop, ms
    {0, 500, 50},     // 17 PWM start, ms
    {0, 2000, 300},   // 18 PWM fade, ms
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
};

void putColour(uint8_t *out, float hue, float saturation, float value)
{
    HsvColor{hue, saturation, value}.toWire(out);
}

} // namespace

BoardConfig BoardConfig::defaults(DeviceKind kind, uint8_t role)
{
    BoardConfig c;
    for (int i = 0; i < kGlobalParamCount; ++i) {
        c.globalParamMin[i] = kParams[i].min;
        c.globalParamMax[i] = kParams[i].max;
        c.globalParam[i] = kParams[i].value;
    }
    for (int m = 0; m < kModeCount; ++m) {
        c.modeParam[m] = c.globalParam;
        c.modeParamMask[m].fill(1);
    }

    // Keyboard mode: keys 1..7 on S D F space J K L, E1 E2 FN on Q W Esc,
    // turntable on Up/Down; the 2P board of a double controller on the keypad.
    static const uint8_t keys1p[14] = {0x16, 0x07, 0x09, 0x2C, 0x0D, 0x0E, 0x0F,
                                       0x14, 0x1A, 0x29, 0x52, 0x51, 0x08, 0x15};
    static const uint8_t keys2p[14] = {0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
                                       0x60, 0x61, 0x2A, 0x4B, 0x4E, 0x62, 0x63};
    const uint8_t *keys = (kind == DEV_DOUBLE && role == 1) ? keys2p : keys1p;
    std::memcpy(c.modeKeyMap[4].data(), keys, sizeof keys1p);
    c.modeKeyMap[4][23] = 1;
    for (int i = 0; i < 10; ++i)
        c.modeKeyMap[5][i] = static_cast<uint8_t>(i);
    c.modeKeyMap[5][21] = 0;
    c.modeKeyMap[5][24] = 1;

    for (int s = 0; s < kLightStyleCount; ++s) {
        const float hue = static_cast<float>(72 * s);
        putColour(c.turntableColor[s].data(), hue, 1.0f, 1.0f);
        putColour(c.turntableColor[s].data() + HsvColor::kWireSize, static_cast<float>((72 * s + 180) % 360), 1.0f,
                  0.5f);
    }
    putColour(c.lightBarColor.data(), 0.0f, 1.0f, 1.0f);
    putColour(c.lightBarColor.data() + HsvColor::kWireSize, 240.0f, 1.0f, 1.0f);

    for (int i = 0; i < kWeightLevelCount; ++i)
        c.weightLevels[i] = static_cast<uint8_t>(10 * (i + 1));
    c.sleep = 2;
    c.turntableLightPower = 1;
    c.buttonLightPower = 1;
    c.runMode = 0;
    c.runRole = role;
    return c;
}

bool BoardConfig::operator==(const BoardConfig &o) const
{
    return globalParam == o.globalParam && modeParam == o.modeParam
        && modeParamMask == o.modeParamMask && globalParamMin == o.globalParamMin
        && globalParamMax == o.globalParamMax && modeKeyMap == o.modeKeyMap
        && turntableColor == o.turntableColor && lightBarColor == o.lightBarColor
        && weightLevels == o.weightLevels && extParam == o.extParam && sleep == o.sleep
        && turntableLightPower == o.turntableLightPower && buttonLightPower == o.buttonLightPower
        && runMode == o.runMode && runRole == o.runRole;
}
