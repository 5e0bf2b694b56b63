// The write cycle: a job for every connected board with a cycle number,
// the confirmations and failures of that cycle, its time-out, the jobs
// held while a worker's last job has not reported (see WriteCycleBook), and
// no cycle while no board is connected or one reads its configuration over
// its record: such an edit is refused and told (see EditAdmission).

#include "veltrixoptions.h"

#include "devicekind.h"
#include "loadingform.h"
#include "readmask.h"
#include "tipkeys.h"
#include "usbhandlethread.h"

#include <QTimer>

#include <algorithm>

quint8 VELTRIXoptions::connectedSideMask() const
{
    quint8 sides = 0;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (usbThreads[side]->isConnected == 1)
            sides |= quint8(1u << side);
    }
    return sides;
}

quint8 VELTRIXoptions::settingsLessSides() const
{
    quint8 sides = 0;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (usbThreads[side]->isConnected == 1 && usbThreads[side]->deviceKind == DEV_FACTORY)
            sides |= quint8(1u << side);
    }
    return sides;
}

quint8 VELTRIXoptions::rereadableSides() const
{
    // A board switching its mode restarts and is read when it comes back;
    // a job selected now would replace the mode still to go out.
    quint8 sides = connectedSideMask() & quint8(~settingsLessSides());
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (modeSwitchExpected[side])
            sides &= quint8(~(1u << side));
    }
    return sides;
}

void VELTRIXoptions::tellUntakenEdit()
{
    const EditAdmission::Verdict verdict = EditAdmission::untaken(connectedSideMask(), settingsLessSides());
    if (verdict != EditAdmission::Verdict::Admitted)
        refuseEdit(verdict, 0);
}

quint8 VELTRIXoptions::readLockedSides() const
{
    return connectReadSides | writeBook.rereadingSides();
}

EditAdmission::WriteStart VELTRIXoptions::SetJobForBoards(WorkerJob job, bool startTimer)
{
    // A board's read would overwrite the change in its record, and the job
    // would send the board's old value: the controls are locked meanwhile.
    // What reaches this anyway (a drag the lock let go, a dialog's answer)
    // starts nothing and is told.
    const EditAdmission::WriteStart start =
        EditAdmission::writeStart(connectedSideMask(), readLockedSides(), settingsLessSides());
    if (!start.admitted()) {
        refuseEdit(start.verdict, start.reread);
        return start;
    }
    const quint16 cycle = writeBook.beginCycle(start.sides, WriteCycleBook::rereads(job));
    for (quint8 side = 0; side < kSideCount; ++side) {
        if ((start.sides & (1u << side)) && writeBook.request(side, job, cycle))
            selectOnWorker(side, job, cycle);
    }
    if (startTimer)
        paramTimer.start(windowTiming.ms(WindowTiming::kWriteTimeoutMs));
    // The restore reads every board back: locked until it has.
    if (WriteCycleBook::rereads(job))
        applyFlowLock();
    return start;
}

EditAdmission::Served VELTRIXoptions::servedBoards() const
{
    EditAdmission::Served served;
    served.sides = connectedSideMask();
    for (quint8 side = 0; side < kSideCount; ++side)
        served.sessions[side] = usbThreads[side]->currentSession();
    return served;
}

bool VELTRIXoptions::dialogEditAdmitted(const EditAdmission::Served &atOpen)
{
    const EditAdmission::Verdict verdict = EditAdmission::afterDialog(atOpen, servedBoards(), readLockedSides());
    if (verdict == EditAdmission::Verdict::Admitted)
        return true;
    refuseEdit(verdict, 0);
    return false;
}

void VELTRIXoptions::refuseEdit(EditAdmission::Verdict verdict, quint8 reread)
{
    // Their records may hold the edit, which no board does: read them again
    // after what they run, and the refresh of that read shows the boards.
    rereadBoards(reread);
    // A scan pass's stop lets go of a held slider while the stopped board
    // still counts as served; a rescan inside a dialog awaits its boards.
    const bool served = connectedSides != 0 || (connectStartedSides & ~connectedSides) != 0;
    if (verdict == EditAdmission::Verdict::NoSettings)
        queueNoSettingsTip();
    else if (EditAdmission::refusalTold(verdict, served))
        queueHeldJobsDroppedTip();
}

void VELTRIXoptions::rereadBoards(quint8 sides, quint16 failedCycle)
{
    // Numbered with the failed cycle, a read that misses blocks adds no tip
    // to that cycle's failure (see answerReadBack).
    const WorkerJob read = &UsbHandleThread::ThreadReadAllParam;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if ((sides & (1u << side)) && writeBook.request(side, read, failedCycle))
            selectOnWorker(side, read, failedCycle);
    }
    if (sides != 0)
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
    if (job == &UsbHandleThread::ThreadSetRunMode)
        storeRequestedMode(side);
    worker->jobCycle = cycle;
    worker->SetState(job);
}

void VELTRIXoptions::noteWrittenBlocks(quint8 side, WorkerJob job)
{
    UsbHandleThread *worker = usbThreads[side];
    worker->readRecord([&] {
        const uint32_t sent = UsbHandleThread::readBlocksNeeded(job, worker->run_mod, worker->globalParam[e_TurntableLightStyle]);
        knownBlocks[side].note(*worker, sent);
    });
}

void VELTRIXoptions::keepKnownBlocksOnMissedRead(quint8 side)
{
    UsbHandleThread *worker = usbThreads[side];
    const uint32_t read = worker->readMask.load();
    worker->editRecord([&] {
        knownBlocks[side].note(*worker, read);
        knownBlocks[side].restoreMissed(worker, read);
    });
}

void VELTRIXoptions::writeConfirmed(quint8 side, quint16 cycle)
{
    if (writeBook.writeOk(side, cycle) != WriteCycleBook::OkOutcome::Completed)
        return;
    paramTimer.stop();
    hideOverlayAtWriteEnd();
    presentTip(TipKey::SetParam_hint, TipKey::SetParam_hint_btn, true);
    restartWhenWritesEnd();
}

void VELTRIXoptions::answerReadBack(WriteCycleBook::ReadBackOutcome outcome, quint16 cycle, bool complete)
{
    using Outcome = WriteCycleBook::ReadBackOutcome;
    // A read-back no cycle awaits any more still says it missed blocks,
    // unless its cycle's failure was told.
    const bool lateIncomplete = outcome == Outcome::NotAwaited && cycle != 0 && !complete && writeBook.tellFailure(cycle);
    if (outcome != Outcome::Completed && outcome != Outcome::Incomplete && !lateIncomplete)
        return;
    // The comparison of this read may have begun the sync's cycle meanwhile.
    if (outcome != Outcome::NotAwaited) {
        if (!writeBook.isOpen())
            paramTimer.stop();
        loadingForm->StopLoading();
    }
    if (outcome == Outcome::Completed)
        presentTip(TipKey::SetParam_hint, TipKey::SetParam_hint_btn, true);
    else
        presentTip(TipKey::ReadParam_hint1, TipKey::SetParam_hint_btn, true);
    restartWhenWritesEnd();
}

void VELTRIXoptions::writeFailed(quint8 side, quint16 cycle)
{
    // Only the current cycle's failure ends it; each cycle's failure is
    // told once, however many of its jobs fail.
    if (writeBook.writeFail(cycle)) {
        paramTimer.stop();
        hideOverlayAtWriteEnd();
    }
    // The record keeps the edit the board did not take: its read shows what
    // the board holds, before the tip, whose loop lets the read run.
    rereadBoards(EditAdmission::rereadAfterFailure(quint8(1u << side), rereadableSides()), cycle);
    if (writeBook.tellFailure(cycle))
        tellSaveFailed();
    restartWhenWritesEnd();
}

void VELTRIXoptions::SetUsbThreadTimout()
{
    paramTimer.stop();
    hideOverlayAtWriteEnd();
    // A board that has not answered may not hold the edit its record holds:
    // read after its write, whatever that write's end.
    rereadBoards(EditAdmission::rereadAfterFailure(writeBook.unconfirmedSides(), rereadableSides()), writeBook.lastCycle());
    if (writeBook.timeoutTellsFailure())
        tellSaveFailed();
    restartWhenWritesEnd();
}

void VELTRIXoptions::hideOverlayAtWriteEnd()
{
    // Unless a mode switch the write met still runs: the window stays
    // locked for it, and the overlay says why.
    if (!modeSwitchPending && !modeSwitchExpected[0] && !modeSwitchExpected[1])
        loadingForm->StopLoading();
}

void VELTRIXoptions::queueTipOnce(bool *queued, const std::function<void()> &show)
{
    if (*queued)
        return;
    *queued = true;
    QTimer::singleShot(0, this, [this, queued, show] {
        *queued = false;
        show();
    });
}

void VELTRIXoptions::queueNoSettingsTip()
{
    // Once for the edits of one slot (a control may store several values).
    queueTipOnce(&noSettingsTipQueued,
                 [this] { presentTip(TipKey::FactoryBoard_hint, TipKey::SetParam_hint_btn, true); });
}

void VELTRIXoptions::tellSaveFailed()
{
    presentTip(TipKey::SetParam_hint1, TipKey::SetParam_hint_btn, true);
}

void VELTRIXoptions::queueHeldJobsDroppedTip()
{
    // Not inside the stop: a nested event loop there would run the rest of
    // a scan start with one worker still connected. The lost cycles count
    // as told already, so their time-out and late failures add none.
    // What the user set did not reach the boards: as a failed save.
    queueTipOnce(&heldDropTipQueued, [this] { tellSaveFailed(); });
}
