// The per-mode turntable sliders: the three slider families with their
// "Use Globe setting" boxes, and the drag rule every slider shares. A value
// goes into the run-mode block of each connected board whose run mode was
// read, whatever page shows the control, and a ThreadSetModeParam cycle
// sends it. A change that no board takes is not sent: its control shows
// again what it showed.

#include "veltrixoptions_refresh_p.h"

#include "globalparamindex.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "veltrixoptions_families_p.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>

namespace {

// Set on a slider while the user holds its handle.
const char kHeldProperty[] = "IspresSelf";

} // namespace

VELTRIXoptions::SliderFamily VELTRIXoptions::sliderFamily(int index) const
{
    switch (index) {
    case e_TurntablReverseTimeInterval:
        return {index, ui->horizontalSliderTurntableReverseTime, reverseTimeSliders, reverseTimeLabels, reverseTimeChecks};
    case e_TurntableHoldTime:
        return {index, ui->horizontalSliderTurntableHoldTime, holdTimeSliders, holdTimeLabels, holdTimeChecks};
    case e_TurntableResistanceHoldTime:
        // Its global control is the slider the form calls horizontalSliderLightBarBrightness.
        return {index, ui->horizontalSliderLightBarBrightness, resisHoldTimeSliders, resisHoldTimeLabels,
                resisHoldTimeChecks};
    default:
        return {index, nullptr, nullptr, nullptr, nullptr};
    }
}

void VELTRIXoptions::showGlobal(const SliderFamily &family, int mode)
{
    Refresh::setSlider(family.sliders[mode], family.labels[mode], family.global->value());
}

void VELTRIXoptions::followGlobal(const SliderFamily &family)
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (family.checks[mode]->isChecked())
            showGlobal(family, mode);
    }
}

void VELTRIXoptions::perModeSliderMoved(const SliderFamily &family, int value)
{
    const int k = entryOf(family.sliders, 0, kModeCount, sender());
    if (k < 0)
        return;
    family.labels[k]->setText(millisecondsText(value));
    const quint8 sides = runModeSides(255);
    forEachRunModeBlock(sides, [&](UsbHandleThread &worker, int mode) { worker.modeParam[mode][family.index] = quint16(value); });
    // A drag sends once, on release; until then the handle follows the hand.
    if (handleHeld(family.sliders[k]))
        return;
    perModeSliderSent(family, sides);
}

void VELTRIXoptions::perModeSliderSent(const SliderFamily &family, quint8 sides)
{
    const int k = entryOf(family.sliders, 0, kModeCount, sender());
    if (k < 0)
        return;
    if (sides == 0) {
        Refresh::showAgain(family.sliders[k], family.labels[k]);
        tellUntakenEdit();
        return;
    }
    Refresh::noteShown(family.sliders[k]);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::modeFamilyBoxChanged(int index, QCheckBox *const checks[kModeCount],
                                          const std::array<QWidget *, kModeCount> &controls,
                                          const std::function<void()> &followGlobal,
                                          const std::function<void(int mode, const OwnModeValue &own)> &showOwn)
{
    const int k = entryOf(checks, 0, kModeCount, sender());
    if (k < 0)
        return;
    QCheckBox *box = checks[k];
    const quint8 sides = runModeSides(255);
    if (!storeModeBox(box, sides, index))
        return;
    const bool checked = box->isChecked();
    controls[size_t(k)]->setEnabled(!checked);
    // The record keeps its own per-mode value: with the box checked the
    // board uses the global one, which the control shows; cleared, the
    // board goes back to its own, and so does the control.
    followGlobal();
    if (!checked) {
        if (const std::optional<OwnModeValue> own = ownModeValue(sides, index))
            showOwn(k, *own);
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::sliderBoxChanged(const SliderFamily &family)
{
    modeFamilyBoxChanged(
        family.index, family.checks, familyWidgets(family.sliders), [&] { followGlobal(family); },
        [&](int mode, const OwnModeValue &own) { Refresh::setSlider(family.sliders[mode], family.labels[mode], own.value); });
}

void VELTRIXoptions::horizontalSliderTurntableReverseTime_valueChanged(int value)
{
    perModeSliderMoved(sliderFamily(e_TurntablReverseTimeInterval), value);
}

void VELTRIXoptions::horizontalSliderTurntableHoldTime_valueChanged(int value)
{
    perModeSliderMoved(sliderFamily(e_TurntableHoldTime), value);
}

void VELTRIXoptions::horizontalSliderTurntableResisHoldTime_valueChanged(int value)
{
    perModeSliderMoved(sliderFamily(e_TurntableResistanceHoldTime), value);
}

void VELTRIXoptions::checkBoxTurntableReverseTime_check(int)
{
    sliderBoxChanged(sliderFamily(e_TurntablReverseTimeInterval));
}

void VELTRIXoptions::checkBoxTurntableHoldTime_check(int)
{
    sliderBoxChanged(sliderFamily(e_TurntableHoldTime));
}

void VELTRIXoptions::checkBoxTurntableResisHoldTime_check(int)
{
    sliderBoxChanged(sliderFamily(e_TurntableResistanceHoldTime));
}

// --- The sliders' drag rule ------------------------------------------------------

void VELTRIXoptions::markSliderHeld(bool held)
{
    if (QObject *slider = sender())
        slider->setProperty(kHeldProperty, held);
}

bool VELTRIXoptions::handleHeld(const QSlider *slider)
{
    return slider->isSliderDown() || slider->property(kHeldProperty).toBool();
}

void VELTRIXoptions::horizontalSliderTurntableReverseTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::horizontalSliderTurntableHoldTime_sliderPressed()
{
    markSliderHeld(true);
}

void VELTRIXoptions::horizontalSliderTurntableResisHoldTime_sliderPressed()
{
    markSliderHeld(true);
}

// The records hold the drag's last value already: a release only sends,
// to the boards its steps went into.
void VELTRIXoptions::horizontalSliderTurntableReverseTime_sliderReleased()
{
    markSliderHeld(false);
    perModeSliderSent(sliderFamily(e_TurntablReverseTimeInterval), runModeSides(255));
}

void VELTRIXoptions::horizontalSliderTurntableHoldTime_sliderReleased()
{
    markSliderHeld(false);
    perModeSliderSent(sliderFamily(e_TurntableHoldTime), runModeSides(255));
}

void VELTRIXoptions::horizontalSliderTurntableResisHoldTime_sliderReleased()
{
    markSliderHeld(false);
    perModeSliderSent(sliderFamily(e_TurntableResistanceHoldTime), runModeSides(255));
}
