// The eleven global sliders with their value labels and the globalParam
// index each edits: one table for the refresh that sets them (in this
// order) and for the slots that store from them.
#pragma once

#include "globalparamindex.h"
#include "veltrixoptions_families_p.h"
#include "ui_veltrixoptions.h"

struct GlobalSlider
{
    QSlider *Ui_VELTRIXoptions::*slider;
    QLabel *Ui_VELTRIXoptions::*label;
    int index;
    const char *format;
    // Takes the connected boards' bounds (SetSliderRanges); the PWM sliders
    // keep the form's ranges.
    bool boardRange = true;
};

inline const GlobalSlider kGlobalSliders[] = {
    {&Ui_VELTRIXoptions::horizontalSliderReleaseTime, &Ui_VELTRIXoptions::labelReleaseTime, e_ReleaseTime, kMillisecondsFormat},
    {&Ui_VELTRIXoptions::horizontalSliderPressTime, &Ui_VELTRIXoptions::labelPressTime, e_PressTime, kMillisecondsFormat},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableReverseTime, &Ui_VELTRIXoptions::labelTurntableReverseTime,
     e_TurntablReverseTimeInterval, kMillisecondsFormat},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableHoldTime, &Ui_VELTRIXoptions::labelTurntableHoldTime, e_TurntableHoldTime,
     kMillisecondsFormat},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMReserveStopTime, &Ui_VELTRIXoptions::labelTurntablePWMReserveStopTime,
     e_PWMReserveStopTime, kMillisecondsFormat, false},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMReserveStartTime, &Ui_VELTRIXoptions::labelTurntablePWMReserveStartTime,
     e_PWMReserveStartTime, kMillisecondsFormat, false},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMStopNormalTime, &Ui_VELTRIXoptions::labelTurntablePWMStopNormalTime,
     e_PWMReserveStopNormalTime, kMillisecondsFormat, false},
    {&Ui_VELTRIXoptions::horizontalSliderButtonBulbsEffect, &Ui_VELTRIXoptions::labelButtonBulbsEffect, e_ButtonBulbsEffect,
     kMillisecondsFormat},
    {&Ui_VELTRIXoptions::horizontalSliderButtonBrightness, &Ui_VELTRIXoptions::labelButtonBrightness, e_ButtonBrightness, "%1%"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableBrightness, &Ui_VELTRIXoptions::labelTurntableBrightness, e_TurntableBrightness,
     "%1%"},
    // Named for a light bar, it edits the turntable resistance hold time.
    {&Ui_VELTRIXoptions::horizontalSliderLightBarBrightness, &Ui_VELTRIXoptions::labelLightBarBrightness,
     e_TurntableResistanceHoldTime, kMillisecondsFormat},
};

// The row of the slider that edits `index`; nullptr for any other index.
inline const GlobalSlider *globalSliderOf(int index)
{
    for (const GlobalSlider &row : kGlobalSliders) {
        if (row.index == index)
            return &row;
    }
    return nullptr;
}

// The globalParam indexes of the per-mode slider families (sliderFamily).
inline constexpr int kSliderFamilies[] = {e_TurntablReverseTimeInterval, e_TurntableHoldTime, e_TurntableResistanceHoldTime};
