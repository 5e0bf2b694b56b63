// The per-mode turntable controls: the three slider families with their
// "Use Globe setting" boxes. A value goes into the run-mode block of each
// connected board, whatever page shows the control, and a ThreadSetModeParam
// cycle sends it.

#include "veltrixoptions.h"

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

QString millisecondsText(int value)
{
    return QStringLiteral("%1ms").arg(value);
}

} // namespace

void VELTRIXoptions::forEachRunModeBlock(const std::function<void(UsbHandleThread &worker, int mode)> &store)
{
    for (UsbHandleThread *worker : usbThreads) {
        // A run mode the board did not send is an earlier board's.
        if (worker->isConnected == 0 || !(worker->readMask.load() & ReadMask::kRunMode))
            continue;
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
        forEachRunModeBlock([&](UsbHandleThread &worker, int mode) { worker.modeParam[mode][index] = quint16(value); });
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
        forEachRunModeBlock([&](UsbHandleThread &worker, int mode) { worker.modeParamMask[mode][index] = checked ? 1 : 0; });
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
