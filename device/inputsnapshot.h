#pragma once

#include <cstdint>

// What one EXEC_INPUT_CHANGED reported, kept by the worker under its ticket
// so the window reads exactly the input that report was about.
struct InputSnapshot
{
    static constexpr int kSize = 64;

    uint32_t ticket = 0;
    uint8_t liveInput[kSize] = {};
    uint32_t turntableHoldCount = 0;
};
