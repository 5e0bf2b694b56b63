// The comparison of a double controller's two boards at a configuration
// read and, when they differ, the user's choice of the side to keep, the
// copy into the other board's record and the write of both.

#include "veltrixoptions.h"

#include "boardsync.h"
#include "devicekind.h"
#include "messageboxes.h"
#include "usbhandlethread.h"
#include "waitloop.h"

#include <QDebug>
#include <QMutexLocker>
#include <QStringList>

namespace {

// Both workers' records at once, side 0's lock first, as every place that
// takes both does.
class BothRecordsLocked
{
public:
    explicit BothRecordsLocked(UsbHandleThread *const workers[2])
        : m_first(&workers[0]->ioMutex)
        , m_second(&workers[1]->ioMutex)
    {
    }

private:
    QMutexLocker m_first;
    QMutexLocker m_second;
};

uint32_t writeAllBlocks()
{
    return UsbHandleThread::readBlocksNeeded(&UsbHandleThread::ThreadSetAllParam, 0, 0);
}

} // namespace

bool VELTRIXoptions::compareAndSyncEnds(quint8 side, int *copiedRunMode)
{
    *copiedRunMode = -1;
    UsbHandleThread *const reporting = usbThreads[side];
    UsbHandleThread *const other = usbThreads[1 - side];
    // The other board counts once the window has handled its connection:
    // its worker says connected before, and its own read compares later.
    // While either board is still to read its configuration (a restore's
    // read-back, a connect), its record is not yet what it holds: the last
    // read compares.
    if (deviceKind != DEV_DOUBLE || reporting->isConnected != 1 || other->isConnected != 1 || roleConflict || syncChecked ||
        !(connectedSides & (1u << (1 - side))) || readLockedSides() != 0)
        return false;

    QStringList lines;
    bool differs = false;
    {
        const BothRecordsLocked lock(usbThreads);
        // A 1P board never overwrites another 1P board, and an unread block
        // is an earlier board's: such records are not compared.
        if (!BoardSync::comparable(*reporting, *other, writeAllBlocks()))
            return false;
        differs = BoardSync::compare(*reporting, *other, &lines);
    }
    syncChecked = true;
    for (const QString &line : qAsConst(lines))
        qDebug().noquote() << line; // fixed diagnostic
    if (!differs) {
        syncChecked = false;
        return false;
    }
    // No DPI restart while the question is open (dpiSwitchLocked).
    applyFlowLock();
    const SyncOutcome outcome = syncBoards(side, copiedRunMode);
    syncChecked = false;
    applyFlowLock();
    if (outcome == SyncOutcome::Written)
        refreshAfterSync(side);
    // Nothing written: the read is handled as one without a difference.
    return outcome == SyncOutcome::Written;
}

void VELTRIXoptions::refreshAfterSync(quint8 side)
{
    // Once both jobs have copied and sent their records: the refresh makes
    // the per-mode values that follow their global ones follow the copied
    // globals, which must not reach the boards half-way through a write.
    const quint16 sessions[2] = {usbThreads[0]->currentSession(), usbThreads[1]->currentSession()};
    const auto unchanged = [this, &sessions] {
        return sessionIsCurrent(0, sessions[0]) && sessionIsCurrent(1, sessions[1]);
    };
    const WaitLoop::Result waited = WaitLoop::waitWhile(
        [this, &unchanged] { return unchanged() && (writeBook.isBusy(0) || writeBook.isBusy(1)); });
    if (waited == WaitLoop::Interrupted || !unchanged())
        return;
    // The controls show what the boards were written with; the reporting
    // board last, as a read of it would.
    refreshFromRecord(quint8(1 - side));
    refreshFromRecord(side);
}

VELTRIXoptions::SyncOutcome VELTRIXoptions::syncBoards(quint8 side, int *copiedRunMode)
{
    const quint8 otherSide = quint8(1 - side);
    const quint16 sessions[2] = {usbThreads[0]->currentSession(), usbThreads[1]->currentSession()};
    const int answer = presentChoice(TipText::literal(QStringLiteral("need sync param")),
                                     TipText::literal(QStringLiteral("1P")), TipText::literal(QStringLiteral("2P")));
    if (answer == kNoAnswer)
        return SyncOutcome::Abandoned;
    // The question ran a nested event loop: a scan may have stopped either
    // board meanwhile, and then its record is no longer that board's; or a
    // board reads again, and its read compares anew.
    if (!sessionIsCurrent(side, sessions[side]) || !sessionIsCurrent(otherSide, sessions[otherSide]) ||
        usbThreads[otherSide]->isConnected != 1 || readLockedSides() != 0)
        return SyncOutcome::Skipped;

    int runMode = -1;
    {
        const BothRecordsLocked lock(usbThreads);
        if (!BoardSync::comparable(*usbThreads[0], *usbThreads[1], writeAllBlocks()))
            return SyncOutcome::Skipped;
        const uint8_t winner = answer == 1 ? 0 : 1;
        const int source = BoardSync::sourceSide(winner, usbThreads[0]->runRole, usbThreads[1]->runRole);
        if (source < 0)
            return SyncOutcome::Skipped;
        BoardSync::copyShared(*usbThreads[source], usbThreads[1 - source]);
        runMode = usbThreads[source]->run_mod;
    }
    // Written only when sent: a refused cycle has both boards read again.
    if (!SetJobForBoards(&UsbHandleThread::ThreadSetAllParam, true).admitted())
        return SyncOutcome::Skipped;
    *copiedRunMode = runMode;
    return SyncOutcome::Written;
}
