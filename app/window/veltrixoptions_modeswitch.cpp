// The game-mode switch: the button's enabling, the run mode written to the
// connected boards (each restarts in it and is found again by the next
// scan), the confirmation at a read-back and the switch's own deadline.

#include "veltrixoptions.h"

#include "loadingform.h"
#include "modeswitchcheck.h"
#include "readmask.h"
#include "tipkeys.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A poll turn and one command, each with its three reads of 500 ms: what
// a stop waits at most for a mode still to go out, a job held before it
// included.
constexpr qint64 kRunModeSendMs = 3500;
// How often that wait looks whether the job ahead of the mode has ended.
constexpr unsigned long kJobEndPollMs = 2;

} // namespace

void VELTRIXoptions::on_comboBox_currentIndexChanged(int index)
{
    for (UsbHandleThread *worker : usbThreads) {
        if (worker->isConnected != 1)
            continue;
        quint8 runMode = 0;
        worker->readRecord([&] { runMode = worker->run_mod; });
        ui->BtnChangeModeBtn->setEnabled(index != int(runMode));
        return;
    }
}

void VELTRIXoptions::on_BtnChangeModeBtn_clicked()
{
    const int mode = ui->comboBox->currentIndex();
    // Without its entry the switched board could not be found again.
    const DeviceEntry *entry = currentDeviceEntry();
    if (flowBusy() || !entry || mode < 0 || mode >= kModeCount || connectedSideMask() == 0)
        return;

    modeSwitchPending = 1;
    std::copy_n(entry->deviceUid.begin(), savedDeviceUid.size(), savedDeviceUid.begin());
    for (UsbHandleThread *worker : usbThreads) {
        if (worker->isConnected == 1) {
            worker->editRecord([&] { worker->run_mod = quint8(mode); });
        }
    }
    requestedMode = quint8(mode);
    modeReadBack[0] = 0;
    modeReadBack[1] = 0;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (usbThreads[side]->isConnected != 1)
            continue;
        modeSwitchExpected[side] = 1;
        qDebug().noquote() << "on_BtnChangeModeBtn_clicked:" << int(side);
        selectWorkerJob(side, &UsbHandleThread::ThreadSetRunMode);
    }
    const int switchMs = windowTiming.ms(WindowTiming::kModeSwitchMs);
    loadingForm->StartLoading(switchMs);
    deadlines.start(AwaitedOperation::ModeSwitch, switchMs);
    applyFlowLock();
}

void VELTRIXoptions::letRunModeGoOut(quint8 side)
{
    // The first board to restart starts a scan, whose stop would cut off a
    // mode still waiting on the other worker: that board would stay in its
    // old mode, and the boards would differ. The job ends its thread once
    // it has sent the mode.
    UsbHandleThread *worker = usbThreads[side];
    if (modeSwitchExpected[side] != 1 || !worker->isRunning())
        return;
    const QDeadlineTimer deadline(kRunModeSendMs);
    // Only while the mode is being sent: once the switched board was found
    // again, or at the switch's deadline, a mode still held goes nowhere.
    if (modeSwitchPending && !sendHeldRunMode(side, deadline))
        return;
    if (worker->isRunning() && worker->currentJob() == &UsbHandleThread::ThreadSetRunMode)
        worker->wait(deadline);
}

bool VELTRIXoptions::sendHeldRunMode(quint8 side, const QDeadlineTimer &deadline)
{
    // A mode held behind a job that has not reported (a write whose reply
    // is late) is selected here once that job has ended: its result is
    // still queued behind this stop and tells for itself. What was held
    // before the mode runs first, in order.
    UsbHandleThread *worker = usbThreads[side];
    while (worker->isRunning() && writeBook.holds(side, &UsbHandleThread::ThreadSetRunMode)) {
        const WorkerJob last = writeBook.lastJob(side);
        while (worker->currentJob() == last && !worker->wait(kJobEndPollMs)) {
            if (deadline.hasExpired())
                return false;
        }
        if (!worker->isRunning())
            return false;
        for (const WriteCycleBook::Selection &next : writeBook.lastJobEnded(side))
            selectOnWorker(next.side, next.job, next.cycle);
    }
    return true;
}

ModeSwitchCheck::Outcome VELTRIXoptions::modeChangeConfirmedBy(quint8 side)
{
    if (!modeSwitchExpected[0] && !modeSwitchExpected[1])
        return ModeSwitchCheck::Outcome::Waiting;
    // Only a read handled since the click counts: until then the record
    // holds the mode the window wrote into it, and a reconnecting worker is
    // connected before its read-all has replaced the record.
    if (usbThreads[side]->readMask.load() & ReadMask::kRunMode)
        modeReadBack[side] = 1;
    ModeSwitchCheck::Side sides[2];
    for (quint8 s = 0; s < kSideCount; ++s) {
        UsbHandleThread *worker = usbThreads[s];
        worker->readRecord([&] {
            sides[s].expected = modeSwitchExpected[s] == 1;
            sides[s].connected = worker->isConnected == 1;
            sides[s].modeRead = modeReadBack[s] == 1 && (worker->readMask.load() & ReadMask::kRunMode) != 0;
            sides[s].runMode = worker->run_mod;
        });
    }
    const ModeSwitchCheck::Outcome outcome = ModeSwitchCheck::confirmAt(sides, requestedMode, side);
    // Confirmed now, whatever the comparison, its question and the refresh
    // that follow: none of them can let the switch fail any more.
    if (outcome != ModeSwitchCheck::Outcome::Waiting)
        deadlines.end(AwaitedOperation::ModeSwitch);
    return outcome;
}

void VELTRIXoptions::completeModeChange(ModeSwitchCheck::Outcome outcome)
{
    // Another read handled in a nested event loop meanwhile may have ended
    // the switch already.
    if (outcome == ModeSwitchCheck::Outcome::Waiting || (!modeSwitchExpected[0] && !modeSwitchExpected[1]))
        return;
    modeSwitchExpected[0] = 0;
    modeSwitchExpected[1] = 0;
    deadlines.end(AwaitedOperation::ModeSwitch);
    loadingForm->StopLoading();
    if (outcome == ModeSwitchCheck::Outcome::ConfirmedBoth) {
        SetConnectedStyle(true, 0);
        reapplyOptionLocks(0);
    }
    applyFlowLock();
    presentTip(TipKey::SwitchModeSuccess_hint, TipKey::SwitchModeSuccess_hint_btn, true);
}

void VELTRIXoptions::modeSwitchExpired()
{
    if (modeSwitchPending) {
        // The switched board was not listed again: serve the first entry,
        // both of its interfaces, as any new list would.
        modeSwitchPending = 0;
        stopWorker(0);
        stopWorker(1);
        QComboBox *selector = ui->comboBox_3;
        if (entryAt(0)) {
            const QSignalBlocker blocker(selector);
            selector->setCurrentIndex(0);
            deadlines.start(AwaitedOperation::ScanConnect, windowTiming.ms(WindowTiming::kScanConnectMs));
            connectToEntry(0);
        }
    }
    loadingForm->StopLoading();
    const bool expected = modeSwitchExpected[0] || modeSwitchExpected[1];
    modeSwitchExpected[0] = 0;
    modeSwitchExpected[1] = 0;
    applyFlowLock();
    if (expected)
        presentTip(TipKey::SwitchModeFailure_hint, TipKey::SwitchModeSuccess_hint_btn, true);
}
