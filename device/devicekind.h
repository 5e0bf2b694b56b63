/*
 * Numbers the board models; the values double as row indices into the model table.
 */
#pragma once

#include <cstdint>

enum DeviceKind : int32_t {
    DEV_DOUBLE = 0,
    DEV_KESTRELVOX_PLUS = 1,
    DEV_KESTRELVOX_ENTRY = 2,
    DEV_FACTORY = 3,
    DEV_SINGLE = 4,
    DEV_NONE = 5,
};
