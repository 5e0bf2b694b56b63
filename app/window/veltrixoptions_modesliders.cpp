// The per-mode turntable sliders: the three slider families with their
// "Use Globe setting" boxes, and the drag rule every slider shares. A value
// goes into the run-mode block of each connected board, whatever page shows
// the control, and a ThreadSetModeParam cycle sends it.

#include "veltrixoptions.h"

#include "devicelayout.h"
#include "globalparamindex.h"
#include "readmask.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QLabel>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>

namespace {

template <typename T>
int indexOf(T *const members[kModeCount], const QObject *widget)
{
    for (int i = 0; i < kModeCount; ++i) {
        if (widget && members[i] == widget)
            return i;
    }
    return -1;
}

const char kHeldProperty[] = "IspresSelf";

QString millisecondsText(int value)
{
    return QStringLiteral("%1ms").arg(value);
}

} // namespace

BoardSets::Sides VELTRIXoptions::boardSides() const
{
    BoardSets::Sides sides;
    for (int side = 0; side < kSideCount; ++side) {
        const UsbHandleThread *worker = usbThreads[side];
        if (!worker)
            continue;
        QMutexLocker lock(&worker->ioMutex);
        BoardSets::Side &s = sides[size_t(side)];
        // A worker says connected before its read, which overwrites the record.
        s.connected = worker->isConnected.load() != 0 && (connectedSides & (1u << side));
        s.runRole = worker->runRole;
        s.singleBoard = DeviceLayout::isSingleBoardKind(worker->deviceKind);
        s.runModeRead = (worker->readMask.load() & ReadMask::kRunMode) != 0;
        s.runMode = worker->run_mod;
    }
    return sides;
}

quint8 VELTRIXoptions::runModeSides(int role) const
{
    using BoardSets::Set;
    if (role != 0 && role != 1 && role != 255)
        return 0;
    const Set set = role == 255 ? Set::All : (role == 0 ? Set::Role0 : Set::Role1);
    const BoardSets::Sides sides = boardSides();
    // A run mode the board did not send is an earlier board's.
    return BoardSets::withRunMode(BoardSets::sidesOf(set, sides), sides);
}

void VELTRIXoptions::forEachRunModeBlock(quint8 sides, const std::function<void(UsbHandleThread &worker, int mode)> &store)
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        UsbHandleThread *worker = usbThreads[side];
        QMutexLocker lock(&worker->ioMutex);
        const int mode = worker->run_mod;
        if (mode < kModeCount)
            store(*worker, mode);
    }
}

void VELTRIXoptions::perModeSliderMoved(int index, QSlider *const sliders[kModeCount], QLabel *const labels[kModeCount], int value)
{
    QObject *from = sender();
    const int k = indexOf(sliders, from);
    if (k >= 0) {
        labels[k]->setText(millisecondsText(value));
        forEachRunModeBlock(runModeSides(255),
                            [&](UsbHandleThread &worker, int mode) { worker.modeParam[mode][index] = quint16(value); });
    }
    // A drag sends once, on release.
    if (from && from->property("IspresSelf").toBool())
        return;
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::modeFamilyBoxChanged(int index, QCheckBox *const checks[kModeCount], const std::array<QWidget *, kModeCount> &controls,
                                          const std::function<void(int mode)> &showGlobal)
{
    const int k = indexOf(checks, sender());
    if (k >= 0) {
        const bool checked = checks[k]->isChecked();
        forEachRunModeBlock(runModeSides(255),
                            [&](UsbHandleThread &worker, int mode) { worker.modeParamMask[mode][index] = checked ? 1 : 0; });
        controls[size_t(k)]->setEnabled(!checked);
    }
    // The record keeps its own per-mode value: with the box checked the
    // board uses the global one, which the control shows.
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (checks[mode]->isChecked())
            showGlobal(mode);
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::horizontalSliderTurntableReverseTime_valueChanged(int value)
{
    perModeSliderMoved(e_TurntablReverseTimeInterval, reverseTimeSliders, reverseTimeLabels, value);
}

void VELTRIXoptions::horizontalSliderTurntableHoldTime_valueChanged(int value)
{
    perModeSliderMoved(e_TurntableHoldTime, holdTimeSliders, holdTimeLabels, value);
}

void VELTRIXoptions::horizontalSliderTurntableResisHoldTime_valueChanged(int value)
{
    perModeSliderMoved(e_TurntableResistanceHoldTime, resisHoldTimeSliders, resisHoldTimeLabels, value);
}

namespace {

// A slider family's global value copied into mode `mode`'s slider and label.
std::function<void(int)> showGlobalSlider(QSlider *global, QSlider *const sliders[kModeCount], QLabel *const labels[kModeCount])
{
    return [global, sliders, labels](int mode) {
        const QSignalBlocker blocker(sliders[mode]);
        sliders[mode]->setValue(global->value());
        labels[mode]->setText(millisecondsText(sliders[mode]->value()));
    };
}

} // namespace

void VELTRIXoptions::checkBoxTurntableReverseTime_check(int)
{
    modeFamilyBoxChanged(e_TurntablReverseTimeInterval, reverseTimeChecks, familyWidgets(reverseTimeSliders),
                         showGlobalSlider(ui->horizontalSliderTurntableReverseTime, reverseTimeSliders, reverseTimeLabels));
}

void VELTRIXoptions::checkBoxTurntableHoldTime_check(int)
{
    modeFamilyBoxChanged(e_TurntableHoldTime, holdTimeChecks, familyWidgets(holdTimeSliders),
                         showGlobalSlider(ui->horizontalSliderTurntableHoldTime, holdTimeSliders, holdTimeLabels));
}

// The resistance hold time's global control is the slider the form calls
// horizontalSliderLightBarBrightness.
void VELTRIXoptions::checkBoxTurntableResisHoldTime_check(int)
{
    modeFamilyBoxChanged(e_TurntableResistanceHoldTime, resisHoldTimeChecks, familyWidgets(resisHoldTimeSliders),
                         showGlobalSlider(ui->horizontalSliderLightBarBrightness, resisHoldTimeSliders, resisHoldTimeLabels));
}

// --- The per-mode sliders' drag rule -------------------------------------------

void VELTRIXoptions::markSliderHeld(bool held)
{
    if (QObject *slider = sender())
        slider->setProperty(kHeldProperty, held);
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

// The records hold the drag's last value already: a release only sends.
void VELTRIXoptions::horizontalSliderTurntableReverseTime_sliderReleased()
{
    markSliderHeld(false);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::horizontalSliderTurntableHoldTime_sliderReleased()
{
    markSliderHeld(false);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::horizontalSliderTurntableResisHoldTime_sliderReleased()
{
    markSliderHeld(false);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}
