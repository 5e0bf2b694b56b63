// The global parameter controls: the eleven global sliders, the five global
// turntable combos and the sleep combo. Each stores into the records and
// ends with a write cycle of the global block (the sleep combo: of the
// sleep setting).

#include "veltrixoptions_refresh_p.h"

#include "globalparamindex.h"
#include "veltrixoptions_globalsliders_p.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

// --- Storing ---------------------------------------------------------------------

void VELTRIXoptions::storeGlobalInEveryRecord(int index, quint16 value)
{
    // Connected or not: the next board to connect reads its own values over it.
    for (UsbHandleThread *worker : usbThreads) {
        worker->editRecord([&] { worker->globalParam[index] = value; });
    }
}

void VELTRIXoptions::storeGlobalComboIndex(int index, int comboIndex)
{
    for (UsbHandleThread *worker : usbThreads) {
        if (worker->isConnected == 0)
            continue;
        worker->editRecord([&] { worker->globalParam[index] = quint16(comboIndex + worker->globalParamMin[index]); });
    }
}

// --- Sliders -------------------------------------------------------------------------

void VELTRIXoptions::globalSliderMoved(int index, int value)
{
    const GlobalSlider *row = globalSliderOf(index);
    if (!row)
        return;
    (ui->*row->label)->setText(QString::fromLatin1(row->format).arg(value));
    storeGlobalInEveryRecord(index, quint16(value));
    if (const SliderFamily family = sliderFamily(index); family.global)
        followGlobal(family);
    // A drag is sent once, at its release; a click, key or wheel step at once.
    if (!handleHeld(ui->*row->slider))
        SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::globalSliderReleased(int index)
{
    const GlobalSlider *row = globalSliderOf(index);
    if (!row)
        return;
    markSliderHeld(false);
    if (index == e_PWMReserveStopNormalTime) {
        qDebug() << "e_PWMReserveStopNormalTime:" << index; // fixed diagnostic
        storeGlobalInEveryRecord(index, quint16((ui->*row->slider)->value()));
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::on_horizontalSliderReleaseTime_valueChanged(int value)
{
    globalSliderMoved(e_ReleaseTime, value);
}

void VELTRIXoptions::on_horizontalSliderReleaseTime_sliderReleased()
{
    globalSliderReleased(e_ReleaseTime);
}

void VELTRIXoptions::on_horizontalSliderReleaseTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderPressTime_valueChanged(int value)
{
    globalSliderMoved(e_PressTime, value);
}

void VELTRIXoptions::on_horizontalSliderPressTime_sliderReleased()
{
    globalSliderReleased(e_PressTime);
}

void VELTRIXoptions::on_horizontalSliderPressTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_valueChanged(int value)
{
    globalSliderMoved(e_TurntablReverseTimeInterval, value);
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_sliderReleased()
{
    globalSliderReleased(e_TurntablReverseTimeInterval);
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_valueChanged(int value)
{
    globalSliderMoved(e_TurntableHoldTime, value);
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_sliderReleased()
{
    globalSliderReleased(e_TurntableHoldTime);
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_valueChanged(int value)
{
    globalSliderMoved(e_ButtonBulbsEffect, value);
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_sliderReleased()
{
    globalSliderReleased(e_ButtonBulbsEffect);
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_valueChanged(int value)
{
    globalSliderMoved(e_ButtonBrightness, value);
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_sliderReleased()
{
    globalSliderReleased(e_ButtonBrightness);
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_valueChanged(int value)
{
    globalSliderMoved(e_TurntableBrightness, value);
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_sliderReleased()
{
    globalSliderReleased(e_TurntableBrightness);
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_sliderPressed()
{
    markSliderHeld(true);
}

// These four have no press slot; handleHeld asks Qt whether the handle is down.
void VELTRIXoptions::on_horizontalSliderLightBarBrightness_valueChanged(int value)
{
    globalSliderMoved(e_TurntableResistanceHoldTime, value);
}

void VELTRIXoptions::on_horizontalSliderLightBarBrightness_sliderReleased()
{
    globalSliderReleased(e_TurntableResistanceHoldTime);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStopTime_valueChanged(int value)
{
    globalSliderMoved(e_PWMReserveStopTime, value);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStopTime_sliderReleased()
{
    globalSliderReleased(e_PWMReserveStopTime);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStartTime_valueChanged(int value)
{
    globalSliderMoved(e_PWMReserveStartTime, value);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStartTime_sliderReleased()
{
    globalSliderReleased(e_PWMReserveStartTime);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMStopNormalTime_valueChanged(int value)
{
    globalSliderMoved(e_PWMReserveStopNormalTime, value);
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMStopNormalTime_sliderReleased()
{
    globalSliderReleased(e_PWMReserveStopNormalTime);
}

// --- Combos ----------------------------------------------------------------------------

void VELTRIXoptions::globalTurntableComboChanged(int index, int comboIndex)
{
    // Without a current item there is no value: nothing is stored, and the
    // per-mode combos that follow show the blank too.
    if (comboIndex >= 0)
        storeGlobalComboIndex(index, comboIndex);
    const ComboFamily family = comboFamily(index);
    for (int role = 0; role < kSideCount; ++role) {
        // Any checked box of a column copies the value into the run-mode
        // block of that column's boards; it goes out with their next
        // mode-parameter write.
        if (followGlobal(family, role) && comboIndex >= 0)
            SetModeParam(index, quint16(comboIndex), role);
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::on_ComboBoxTurntableDeadZone_currentIndexChanged(int value)
{
    globalTurntableComboChanged(e_TurntableDeadZone, value);
}

void VELTRIXoptions::on_ComboBoxTurntableResDeadZone_currentIndexChanged(int value)
{
    globalTurntableComboChanged(e_TurntableResDeadZone, value);
}

void VELTRIXoptions::on_ComboBoxTurnTableRotation_currentIndexChanged(int value)
{
    globalTurntableComboChanged(e_TurnTableRotation, value);
}

void VELTRIXoptions::on_ComboBoxTurntableReserveDeadZone_currentIndexChanged(int value)
{
    globalTurntableComboChanged(e_TurntableReserveDeadZone, value);
}

void VELTRIXoptions::on_ComboBoxResolution_currentIndexChanged(int value)
{
    if (value >= 0)
        storeGlobalComboIndex(e_TurntableResolution, value);
    // Widgets only: with the box checked a mode uses the global value.
    followGlobal(comboFamily(e_TurntableResolution), 0);
    SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::on_comboBoxSleep_currentIndexChanged(int value)
{
    if (value >= 0) {
        for (UsbHandleThread *worker : usbThreads) {
            if (worker->isConnected == 0)
                continue;
            worker->editRecord([&] { worker->SleepUint = quint8(value); });
        }
    }
    // A model with light-power bytes (ModelTraits) also gets them from this job.
    SetJobForBoards(&UsbHandleThread::ThreadSetSleep, true);
}
