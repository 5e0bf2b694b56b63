// The eleven global sliders with their value labels and the globalParam
// index each edits: one table for the refresh that sets them (in this
// order) and for the slots that store from them.
#pragma once

#include "globalparamindex.h"
#include "ui_veltrixoptions.h"

struct GlobalSlider
{
    QSlider *Ui_VELTRIXoptions::*slider;
    QLabel *Ui_VELTRIXoptions::*label;
    int index;
    const char *format;
};

inline const GlobalSlider kGlobalSliders[] = {
    {&Ui_VELTRIXoptions::horizontalSliderReleaseTime, &Ui_VELTRIXoptions::labelReleaseTime, e_ReleaseTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderPressTime, &Ui_VELTRIXoptions::labelPressTime, e_PressTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableReverseTime, &Ui_VELTRIXoptions::labelTurntableReverseTime,
     e_TurntablReverseTimeInterval, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableHoldTime, &Ui_VELTRIXoptions::labelTurntableHoldTime,
     e_TurntableHoldTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMReserveStopTime,
     &Ui_VELTRIXoptions::labelTurntablePWMReserveStopTime, e_PWMReserveStopTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMReserveStartTime,
     &Ui_VELTRIXoptions::labelTurntablePWMReserveStartTime, e_PWMReserveStartTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntablePWMStopNormalTime,
     &Ui_VELTRIXoptions::labelTurntablePWMStopNormalTime, e_PWMReserveStopNormalTime, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderButtonBulbsEffect, &Ui_VELTRIXoptions::labelButtonBulbsEffect,
     e_ButtonBulbsEffect, "%1ms"},
    {&Ui_VELTRIXoptions::horizontalSliderButtonBrightness, &Ui_VELTRIXoptions::labelButtonBrightness,
     e_ButtonBrightness, "%1%"},
    {&Ui_VELTRIXoptions::horizontalSliderTurntableBrightness, &Ui_VELTRIXoptions::labelTurntableBrightness,
     e_TurntableBrightness, "%1%"},
    // Named for a light bar, it edits the turntable resistance hold time.
    {&Ui_VELTRIXoptions::horizontalSliderLightBarBrightness, &Ui_VELTRIXoptions::labelLightBarBrightness,
     e_TurntableResistanceHoldTime, "%1ms"},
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
