// The write cycle: a job for every connected board with a cycle number,
// the confirmations and failures of that cycle, its time-out, the jobs
// held while a worker's last job has not reported (see WriteCycleBook), and
// no cycle while a board reads its configuration over its record.

#include "veltrixoptions.h"

#include "loadingform.h"
#include "tipkeys.h"
#include "usbhandlethread.h"

#include <QTimer>

quint8 VELTRIXoptions::connectedSideMask() const
{
    quint8 sides = 0;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (usbThreads[side]->isConnected == 1)
            sides |= quint8(1u << side);
    }
    return sides;
}

quint8 VELTRIXoptions::readLockedSides() const
{
    return connectReadSides | writeBook.rereadingSides();
}

void VELTRIXoptions::SetJobForBoards(WorkerJob job, bool startTimer)
{
    // A board's read would overwrite the change in its record, and the job
    // would send the board's old value: the controls are locked meanwhile,
    // and what reaches this anyway starts nothing.
    if (readLockedSides() != 0)
        return;
    const quint8 sides = connectedSideMask();
    const quint16 cycle = writeBook.beginCycle(sides);
    for (quint8 side = 0; side < kSideCount; ++side) {
        if ((sides & (1u << side)) && writeBook.request(side, job, cycle))
            selectOnWorker(side, job, cycle);
    }
    if (startTimer)
        paramTimer.start(windowTiming.ms(WindowTiming::kWriteTimeoutMs));
    // The restore reads every board back: locked until it has.
    if (WriteCycleBook::rereads(job) && sides != 0)
        applyFlowLock();
}

void VELTRIXoptions::selectWorkerJob(quint8 side, WorkerJob job)
{
    if (side < 2 && writeBook.request(side, job, 0))
        selectOnWorker(side, job, 0);
}

void VELTRIXoptions::selectOnWorker(quint8 side, WorkerJob job, quint16 cycle)
{
    UsbHandleThread *worker = usbThreads[side];
    if (job == &UsbHandleThread::ThreadSetSleep)
        restoreLightPowerChoice(side);
    if (job == &UsbHandleThread::ThreadSetRunRole)
        storeAskedRole(side);
    worker->jobCycle = cycle;
    worker->SetState(job);
}

void VELTRIXoptions::writeConfirmed(quint8 side, quint16 cycle)
{
    if (writeBook.writeOk(side, cycle) != WriteCycleBook::OkOutcome::Completed)
        return;
    paramTimer.stop();
    loadingForm->StopLoading();
    presentTip(TipKey::SetParam_hint, TipKey::SetParam_hint_btn, true);
    restartWhenWritesEnd();
}

void VELTRIXoptions::writeFailed(quint16 cycle)
{
    // Only the current cycle's failure ends it; each cycle's failure is
    // told once, however many of its jobs fail.
    if (writeBook.writeFail(cycle)) {
        paramTimer.stop();
        loadingForm->StopLoading();
    }
    if (writeBook.tellFailure(cycle))
        presentTip(TipKey::SetParam_hint1, TipKey::SetParam_hint_btn, true);
    restartWhenWritesEnd();
}

void VELTRIXoptions::SetUsbThreadTimout()
{
    paramTimer.stop();
    loadingForm->StopLoading();
    if (writeBook.timeoutTellsFailure())
        presentTip(TipKey::SetParam_hint1, TipKey::SetParam_hint_btn, true);
    restartWhenWritesEnd();
}

void VELTRIXoptions::queueHeldJobsDroppedTip()
{
    // Not inside the stop: a nested event loop there would run the rest of
    // a scan start with one worker still connected. The lost cycles count
    // as told already, so their time-out and late failures add none.
    if (heldDropTipQueued)
        return;
    heldDropTipQueued = true;
    QTimer::singleShot(0, this, [this] {
        heldDropTipQueued = false;
        presentTip(TipKey::SetParam_hint1, TipKey::SetParam_hint_btn, true);
    });
}
