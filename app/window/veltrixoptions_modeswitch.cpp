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

// A poll turn and one command, each with its three reads of 500 ms: how
// long a pass's stop waits at most for a mode still to go out, a job held
// before it included.
constexpr qint64 kRunModeSendMs = 3500;
// How often that stop looks whether the mode has gone out.
constexpr int kRunModeWatchMs = 5;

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
    // Each record takes the mode when its worker is handed the switch
    // (storeRequestedMode): a write held before it still sends the block of
    // the mode its edit was made in.
    requestedMode = quint8(mode);
    modeReadBack[0] = 0;
    modeReadBack[1] = 0;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (usbThreads[side]->isConnected != 1)
            continue;
        modeSwitchExpected[side] = 1;
        qDebug().noquote() << "on_BtnChangeModeBtn_clicked:" << int(side); // fixed diagnostic
        selectWorkerJob(side, &UsbHandleThread::ThreadSetRunMode);
    }
    const int switchMs = windowTiming.ms(WindowTiming::kModeSwitchMs);
    loadingForm->StartLoading(switchMs);
    deadlines.start(AwaitedOperation::ModeSwitch, switchMs);
    applyFlowLock();
}

void VELTRIXoptions::storeRequestedMode(quint8 side)
{
    UsbHandleThread *worker = usbThreads[side];
    worker->editRecord([&] { worker->run_mod = requestedMode; });
}

void VELTRIXoptions::stopWorkersForPass()
{
    // The first board to restart starts this pass, whose stop would cut off
    // a mode still to go out on the other worker: that board would stay in
    // its old mode, and the boards would differ. The job ends its thread
    // once it has sent the mode.
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (!runModeToGoOut(side)) {
            stopWorker(side);
            continue;
        }
        stopsAfterRunMode |= quint8(1u << side);
        runModeStopDeadline[side] = QDeadlineTimer(kRunModeSendMs);
    }
    if (stopsAfterRunMode != 0 && !runModeWatch.isActive())
        runModeWatch.start(kRunModeWatchMs);
}

bool VELTRIXoptions::runModeToGoOut(quint8 side) const
{
    const UsbHandleThread *worker = usbThreads[side];
    ModeSwitchCheck::PendingMode pending;
    pending.expected = modeSwitchExpected[side] == 1;
    pending.running = worker->isRunning();
    pending.selected = worker->currentJob() == &UsbHandleThread::ThreadSetRunMode;
    pending.held = writeBook.holds(side, &UsbHandleThread::ThreadSetRunMode);
    pending.sending = modeSwitchPending != 0;
    return ModeSwitchCheck::stopWaits(pending);
}

void VELTRIXoptions::stopWhenRunModeWentOut()
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        const quint8 bit = quint8(1u << side);
        if (!(stopsAfterRunMode & bit))
            continue;
        // A held mode is handed to its worker when the job ahead of it
        // reports; a job that ended with no result of its own (a read that
        // failed) hands it over here. A result still on its way counts for
        // its cycle when it comes.
        UsbHandleThread *worker = usbThreads[side];
        if (writeBook.holds(side, &UsbHandleThread::ThreadSetRunMode) && worker->currentJob() != writeBook.lastJob(side)) {
            for (const WriteCycleBook::Selection &next : writeBook.lastJobEnded(side))
                selectOnWorker(next.side, next.job, next.cycle);
        }
        if (!runModeToGoOut(side) || runModeStopDeadline[side].hasExpired())
            stopWorker(side);
    }
    if (stopsAfterRunMode != 0)
        return;
    runModeWatch.stop();
    // Not inside this tick: what the pass's list starts may run nested loops.
    QTimer::singleShot(0, this, [this] { replayScanEvents(); });
}

bool VELTRIXoptions::scanEventWaits(std::function<void()> event)
{
    if (stopsAfterRunMode == 0 && (scanEventsAfterStops.isEmpty() || replayingScanEvents))
        return false;
    scanEventsAfterStops.append(std::move(event));
    return true;
}

void VELTRIXoptions::replayScanEvents()
{
    // An event that stops for a mode again leaves the rest for its own end.
    replayingScanEvents = true;
    while (stopsAfterRunMode == 0 && !scanEventsAfterStops.isEmpty())
        scanEventsAfterStops.takeFirst()();
    replayingScanEvents = false;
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
    // Undone: the boards are being written back to the mode the user kept.
    const bool done = outcome != ModeSwitchCheck::Outcome::Undone;
    presentTip(done ? TipKey::SwitchModeSuccess_hint : TipKey::SwitchModeFailure_hint, TipKey::SwitchModeSuccess_hint_btn,
               true);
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
