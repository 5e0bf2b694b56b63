#pragma once

#include "protocolsizes.h"

// Index into globalParam, into each mode block of modeParam and
// modeParamMask, and into globalParamMin / globalParamMax. Indices 8 and 19
// to 24 have no name: the record carries them unchanged.
enum GlobalParamIndex : int {
    e_ReleaseTime = 0,
    e_PressTime = 1,
    e_TurntablReverseTimeInterval = 2,
    e_TurntableHoldTime = 3,
    e_TurntableResistanceHoldTime = 4,
    e_ButtonBulbsEffect = 5,
    e_ButtonBrightness = 6,
    e_TurntableBrightness = 7,
    e_TurntableResolution = 9,
    e_TurntableDeadZone = 10,
    e_TurntableResDeadZone = 11,
    e_TurnTableRotation = 12,
    e_TurntableLightStyle = 13,
    e_LightBarStyle = 14,
    e_TurntableReserveDeadZone = 15,
    e_PWMReserveStopTime = 16,
    e_PWMReserveStartTime = 17,
    e_PWMReserveStopNormalTime = 18,
};
