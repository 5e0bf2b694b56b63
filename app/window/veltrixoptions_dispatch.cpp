// The dispatch of worker results: acceptance, the prologue, stale results,
// the connection-state codes and the pipeline of a configuration read. The
// flows' branches are hooks of their own (see veltrixoptions.h).

#include "veltrixoptions.h"

#include "devicekind.h"
#include "devicemodels.h"
#include "executeresult.h"
#include "firstpaintreport.h"
#include "loadingform.h"
#include "modeswitchcheck.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"


namespace {

quint8 sideBit(quint8 side)
{
    return quint8(1u << side);
}

quint8 runRoleOf(UsbHandleThread *worker)
{
    return worker->readRecord([&] { return worker->runRole; });
}

} // namespace

void VELTRIXoptions::FromThreadRefreshUi(quint8 t, quint8 role, quint32 ticket)
{
    if (role >= 2)
        return;
    const bool readLocked = readLockedSides() != 0;
    dispatchResult(t, role, ticket);
    if ((readLockedSides() != 0) != readLocked)
        applyFlowLock();
    followReadLock();
}

void VELTRIXoptions::dispatchResult(quint8 t, quint8 side, quint32 ticket)
{
    UsbHandleThread *worker = usbThreads[side];
    deviceKind = usbThreads[0]->deviceKind;
    ui->BtnSet1p2P->setEnabled(usbThreads[0]->isLinked && usbThreads[1]->isLinked);

    // A result that reports the worker's last job frees it for a held one;
    // without a cycle number, only a result of the worker's current session.
    const quint16 cycle = UsbHandleThread::ticketCycle(ticket);
    // The job a write result reports, before a held one takes its place.
    const WorkerJob reporting = writeBook.lastJob(side);
    if (cycle != 0 || UsbHandleThread::ticketSession(ticket) == worker->currentSession()) {
        // Held const: a loop over the returned list itself would detach it,
        // an allocation for the empty list of nearly every result.
        const QList<WriteCycleBook::Selection> released = writeBook.resultArrived(side, t, cycle);
        for (const WriteCycleBook::Selection &next : released)
            selectOnWorker(next.side, next.job, next.cycle);
    }

    // Write results belong to their cycle, whatever session sent them.
    if (t == EXEC_WRITE_OK) {
        // A stale session's board was read again since.
        if (UsbHandleThread::ticketSession(ticket) == worker->currentSession())
            noteWrittenBlocks(side, reporting);
        writeConfirmed(side, cycle);
        return;
    }
    if (t == EXEC_WRITE_FAIL) {
        writeFailed(side, cycle);
        return;
    }
    // Anything a run queued before the worker was stopped is stale: it
    // would show a stopped board connected.
    const quint16 session = UsbHandleThread::ticketSession(ticket);
    if (session != worker->currentSession())
        return;
    trackConfigurationRead(t, side);

    switch (t) {
    case EXEC_CONNECTED:
        handleConnected(side, session);
        break;
    case EXEC_DISCONNECTED:
        handleDisconnected(side);
        break;
    case EXEC_UPGRADE_OK:
    case EXEC_UPGRADE_FAIL:
        handleUpgradeResult(t, side);
        break;
    case EXEC_PARAMS_READ:
        handleParamsRead(side, session, cycle);
        break;
    case EXEC_INPUT_CHANGED:
        ShowLiveInput(side, ticket);
        break;
    case EXEC_ROLE_OK:
    case EXEC_ROLE_FAIL:
        handleRoleResult(t, side);
        break;
    case EXEC_BOARD_FLAGS:
        handleBoardFlags(side);
        break;
    case EXEC_RECONNECT_BEGIN:
        reconnectBegan();
        break;
    case EXEC_RECONNECT_OPENED:
        // The overlay may still show another operation that is awaited (a
        // mode switch that a factory board's connection does not confirm).
        if (!deadlines.anyRunningBut(AwaitedOperation::ScanConnect))
            loadingForm->StopLoading();
        break;
    default:
        break;
    }
}

void VELTRIXoptions::trackConfigurationRead(quint8 code, quint8 side)
{
    const quint8 bit = sideBit(side);
    switch (code) {
    case EXEC_RECONNECT_OPENED:
        // The worker reads the board over its record next. With no board's
        // controls on there is no edit to keep out.
        if (connectedSides & quint8(~bit))
            connectReadSides |= bit;
        break;
    case EXEC_CONNECTED:   // reported once the read is done
    case EXEC_RECONNECT_BEGIN:
    case EXEC_CONNECT_ERROR:
    case EXEC_DISCONNECTED:
        connectReadSides &= quint8(~bit);
        break;
    default:
        break;
    }
}

bool VELTRIXoptions::sessionIsCurrent(quint8 side, quint16 session) const
{
    return usbThreads[side]->currentSession() == session;
}

void VELTRIXoptions::handleConnected(quint8 side, quint16 session)
{
    UsbHandleThread *worker = usbThreads[side];
    connectedSides |= sideBit(side);
    if (connectStartedSides && (connectedSides & connectStartedSides) == connectStartedSides)
        deadlines.end(AwaitedOperation::ScanConnect);

    ShowConnectionState(true);
    RefreshE1E4Caption();
    handleUpgradeReboot(side);
    if (!sessionIsCurrent(side, session))
        return;
    deviceKind = worker->deviceKind;
    SetSliderRanges();
    checkRoleConflict(side);
    if (!sessionIsCurrent(side, session))
        return;
    SetConnectedStyle(true, runRoleOf(worker));
    AdjustSingleBoardCaptions();
    // Every started side is connected: what waited for it may go on.
    if (!deadlines.isRunning(AwaitedOperation::ScanConnect))
        firmwareWaitEnded();
}

void VELTRIXoptions::handleDisconnected(quint8 side)
{
    UsbHandleThread *worker = usbThreads[side];
    SetConnectedStyle(false, runRoleOf(worker));
    worker->isConnected = 0;
    roleConflict = false;
    connectedSides &= quint8(~sideBit(side));
    refreshedSides &= quint8(~sideBit(side));
    knownBlocks[side].forget();
    if (!usbThreads[0]->isConnected && !usbThreads[1]->isConnected) {
        ShowConnectionState(false);
        deviceKind = DEV_NONE;
    }
    endRoleSteps(side);
    // Its last job reports no more than it sent before the stop; what was
    // held for it never runs.
    lightPowerChoice[side].pending = false;
    if (writeBook.dropSide(side, worker->lastReportedCycle()))
        queueHeldJobsDroppedTip();
    upgradeSideDisconnected(side);
}

void VELTRIXoptions::handleParamsRead(quint8 side, quint16 session, quint16 cycle)
{
    UsbHandleThread *worker = usbThreads[side];
    // A factory board has no read-all.
    const bool complete = worker->readAllComplete.load() || skipsConfigurationRead(worker->deviceKind);
    // A restore's read-back answers the restore, once the last board's
    // controls show what it read: saved, or the read missed blocks.
    const WriteCycleBook::ReadBackOutcome readBack = writeBook.readBack(side, cycle, complete);
    if (sessionIsCurrent(side, session))
        keepKnownBlocksOnMissedRead(side);
    runReadPipeline(side, session, !complete && cycle == 0);
    answerReadBack(readBack, cycle, complete);
}

void VELTRIXoptions::runReadPipeline(quint8 side, quint16 session, bool tellIncomplete)
{
    ApplyDeviceLayout();
    if (roleGateEnds(side) || !sessionIsCurrent(side, session))
        return;
    // A read of a switched side in the requested mode confirms the switch
    // before the comparison: a double controller switched with one
    // interface connected differs in its run mode when the other connects,
    // and the question and the copy end this read's handling. A copy of the
    // other board's mode writes that mode back to both: the switch is undone.
    const ModeSwitchCheck::Outcome switched = modeChangeConfirmedBy(side);
    int copiedRunMode = -1;
    if (compareAndSyncEnds(side, &copiedRunMode) || !sessionIsCurrent(side, session)) {
        completeModeChange(ModeSwitchCheck::afterSync(switched, copiedRunMode, requestedMode));
        return;
    }
    // Blocks the board did not send keep an earlier board's values in the
    // controls: say so once for this read, as a read (nothing was saved, and
    // a save just told as done must not be told as failed).
    if (tellIncomplete) {
        presentTip(TipKey::ReadParam_hint1, TipKey::SetParam_hint_btn, true);
        if (!sessionIsCurrent(side, session)) {
            completeModeChange(switched);
            return;
        }
    }
    refreshFromRecord(side);
    completeModeChange(switched);
    if (!sessionIsCurrent(side, session))
        return;
    on_comboBox_currentIndexChanged(ui->comboBox->currentIndex());
}

void VELTRIXoptions::refreshFromRecord(quint8 side)
{
    RefreshControls(side);
    refreshedSides |= sideBit(side);
    if (connectStartedSides && (refreshedSides & connectStartedSides) == connectStartedSides)
        FirstPaintReport::windowConnected(this);
}

void VELTRIXoptions::reconnectBegan()
{
    // A try shows the overlay again; the scan/connect deadline keeps its
    // end, the others get at least as long as a try.
    deadlines.extendOthers(AwaitedOperation::ScanConnect, windowTiming.ms(WindowTiming::kReconnectGraceMs));
    showOverlayAtLeast(windowTiming.ms(WindowTiming::kScanConnectMs));
}
