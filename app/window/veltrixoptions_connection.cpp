// The device list and the connection: scan passes, the device selector and
// the workers' start on the chosen entry, and the deadline of a scan or a
// choice with the one handler of every expired deadline.

#include "veltrixoptions.h"

#include "deviceselection.h"
#include "devicekind.h"
#include "loadingform.h"
#include "tipkeys.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// While the window is locked for a board's read: how long one showing of
// the overlay lasts at most (the lock is looked at far more often), and how
// often it is looked at.
constexpr int kReadLockOverlayMs = 60000;
constexpr int kReadLockWatchMs = 100;

} // namespace

// --- Scan passes -------------------------------------------------------------

void VELTRIXoptions::UsbPlugOut(QString)
{
    requestScanPass(false);
}

void VELTRIXoptions::UsbPlugIn(QString)
{
    requestScanPass(false);
}

void VELTRIXoptions::requestScanPass(bool afterUpgrade)
{
    // A pass stops the workers, and a transferring one cannot stop: the
    // pass waits for the transfer's end, whose own pass replaces it.
    if (transferRunning()) {
        upgradeRun.deferPass(afterUpgrade);
        return;
    }
    if (!scanPassOutstanding) {
        startScanPass(afterUpgrade);
        return;
    }
    // A pass that has begun to enumerate may have missed this change, also
    // once it has ended and its end waits here; a running pass has also read
    // its after-upgrade flag already. One still in its settle wait sees the
    // change itself.
    if (afterUpgrade || usbMonitor->enumerationsBegun() != scanPassEnumerations) {
        scanFollowUpPending = true;
        scanFollowUpAfterUpgrade = scanFollowUpAfterUpgrade || afterUpgrade;
    }
}

void VELTRIXoptions::startScanPass(bool afterUpgrade)
{
    // No pass is outstanding, so the thread is idle or in Qt's last lines
    // of its run, whose end start() waits for: this start is never ignored.
    scanPassOutstanding = true;
    scanPassEnumerations = usbMonitor->enumerationsBegun();
    if (afterUpgrade)
        usbMonitor->afterUpgrade = true;
    usbMonitor->start(QThread::InheritPriority);
}

void VELTRIXoptions::scanPassFinished()
{
    if (scanEventWaits([this] { scanPassFinished(); }))
        return;
    if (scanFollowUpPending) {
        const bool afterUpgrade = scanFollowUpAfterUpgrade;
        scanFollowUpPending = false;
        scanFollowUpAfterUpgrade = false;
        startScanPass(afterUpgrade);
        return;
    }
    scanPassOutstanding = false;
    firmwareWaitEnded();
}

void VELTRIXoptions::ScanUsbDeviceList()
{
    if (scanEventWaits([this] { ScanUsbDeviceList(); }))
        return;
    awaitScanConnect();
    showOverlayAtLeast(windowTiming.ms(WindowTiming::kScanConnectMs));
    connectStartedSides = 0;
    stopWorkersForPass();
}

// --- The list and the selector -------------------------------------------------

void VELTRIXoptions::RevUsbDeviceList()
{
    // The list is of the pass whose stop may still wait for a run mode.
    if (scanEventWaits([this] { RevUsbDeviceList(); }))
        return;
    // Our own copy: the selector's item i is entry i of this list, whatever
    // the scan thread publishes later.
    deviceEntries = usbMonitor->deviceList();
    QComboBox *selector = ui->comboBox_3;
    QSignalBlocker blocker(selector);
    selector->clear();
    if (deviceEntries.isEmpty()) {
        // A choice made during the pass may have started the workers on a
        // board that is gone now: nothing listed is served.
        connectStartedSides = 0;
        stopWorker(0);
        stopWorker(1);
        return;
    }
    for (const DeviceEntry &entry : qAsConst(deviceEntries))
        selector->addItem(DeviceSelection::itemText(entry), entry.path);

    const DeviceSelection::Choice choice =
        DeviceSelection::choose(deviceEntries, modeSwitchPending != 0, savedDeviceUid, usbThreads[0]->devicePath);
    if (choice.identityMatched) {
        loadingForm->StopLoading();
        modeSwitchPending = 0;
    }
    // The switched board is not listed (yet): nothing is connected; the
    // selector does nothing meanwhile (see on_comboBox_3_currentIndexChanged).
    if (modeSwitchPending)
        return;

    if (usbThreads[0]->isRunning()) {
        // A choice made during the pass started worker 0: keep it while its
        // device is listed, else connect afresh below.
        const int served = DeviceSelection::indexOfPath(deviceEntries, usbThreads[0]->devicePath);
        if (served >= 0) {
            selector->setCurrentIndex(served);
            return;
        }
        stopWorker(0);
        stopWorker(1);
    }
    selector->setCurrentIndex(0);
    if (choice.index >= 0)
        selector->setCurrentIndex(choice.index);
    blocker.unblock();

    deadlines.start(AwaitedOperation::ScanConnect, windowTiming.ms(WindowTiming::kScanConnectMs));
    connectToEntry(selector->currentIndex());
}

void VELTRIXoptions::on_comboBox_3_currentIndexChanged(int)
{
    // Locked while a flow runs, a pending mode switch among them.
    if (flowBusy())
        return;
    const int index = ui->comboBox_3->currentIndex();
    if (!entryAt(index))
        return;
    awaitScanConnect();
    showOverlayAtLeast(windowTiming.ms(WindowTiming::kScanConnectMs));
    stopWorker(0);
    stopWorker(1);
    connectToEntry(index);
}

void VELTRIXoptions::showOverlayAtLeast(int ms)
{
    // A pass's overlay shorter than a switch still awaited would leave the
    // window locked with nothing on screen saying why.
    for (int i = 0; i < DeadlineOwner::kOperationCount; ++i) {
        const auto operation = AwaitedOperation(i);
        if (deadlines.isRunning(operation))
            ms = std::max(ms, deadlines.remainingMs(operation));
    }
    loadingForm->StartLoading(ms);
}

const DeviceEntry *VELTRIXoptions::entryAt(int index) const
{
    return index >= 0 && index < deviceEntries.size() ? &deviceEntries.at(index) : nullptr;
}

// --- Workers ---------------------------------------------------------------------

bool VELTRIXoptions::connectToEntry(int index)
{
    const DeviceEntry *found = entryAt(index);
    if (!found)
        return false;
    const DeviceEntry entry = *found;
    UsbHandleThread *first = usbThreads[0];
    UsbHandleThread *second = usbThreads[1];
    second->editRecord([&] { second->deviceKind = DEV_DOUBLE; });
    first->editRecord([&] {
        first->deviceKind = entry.model;
        first->devicePath = entry.path;
    });
    // What is asked of a side meanwhile waits for its connect's read.
    writeBook.connectStarted(0, &UsbHandleThread::ThreadReconnectUsb);
    first->SetState(&UsbHandleThread::ThreadReconnectUsb);

    quint8 started = 1u << 0;
    if (!entry.pairedPath.isEmpty() && entry.model == DEV_DOUBLE) {
        writeBook.connectStarted(1, &UsbHandleThread::ThreadReconnectUsb);
        second->SetState(&UsbHandleThread::ThreadReconnectUsb);
        second->editRecord([&] { second->devicePath = entry.pairedPath; });
        second->start(QThread::InheritPriority);
        started |= 1u << 1;
    }
    first->start(QThread::InheritPriority);

    connectStartedSides = started;
    connectedSides = 0;
    refreshedSides = 0;
    for (quint8 side = 0; side < kSideCount; ++side)
        connectReadSeen[side] = usbThreads[side]->readMask.load(std::memory_order_acquire);
    return true;
}

void VELTRIXoptions::stopWorker(quint8 side)
{
    if (side >= 2)
        return;
    // A stop that waited for a run mode ends here too.
    stopsAfterRunMode &= quint8(~(1u << side));
    usbThreads[side]->StopThread();
}

// --- Deadlines ---------------------------------------------------------------------

void VELTRIXoptions::awaitScanConnect()
{
    deadlines.start(AwaitedOperation::ScanConnect, windowTiming.ms(WindowTiming::kScanConnectMs));
    deadlines.extendOthers(AwaitedOperation::ScanConnect, windowTiming.ms(WindowTiming::kReconnectGraceMs));
}

void VELTRIXoptions::SetRoleTimeout(AwaitedOperation expired)
{
    switch (expired) {
    case AwaitedOperation::ScanConnect:
        scanConnectExpired();
        return;
    case AwaitedOperation::RoleStep:
        roleStepExpired();
        return;
    case AwaitedOperation::ModeSwitch:
        modeSwitchExpired();
        return;
    case AwaitedOperation::UpgradeReboot:
        upgradeRebootExpired();
        return;
    }
}

bool VELTRIXoptions::connectReadProgressed()
{
    // A started side not connected yet whose read brought blocks since the
    // last look: the read goes on, however slowly its board answers.
    bool progressed = false;
    for (quint8 side = 0; side < kSideCount; ++side) {
        const quint8 bit = quint8(1u << side);
        const quint32 blocks = usbThreads[side]->readMask.load(std::memory_order_acquire);
        if ((connectStartedSides & bit) && !(connectedSides & bit) && blocks != connectReadSeen[side])
            progressed = true;
        connectReadSeen[side] = blocks;
    }
    return progressed;
}

void VELTRIXoptions::scanConnectExpired()
{
    // The overlay may still show another operation that is awaited, or the
    // lock of a read that goes on.
    if (!deadlines.anyRunningBut(AwaitedOperation::ScanConnect) && readLockedSides() == 0)
        loadingForm->StopLoading();
    // Only a board that was started and never connected is worth a tip; an
    // empty scan is not a success either. Nothing was saved: the tip says
    // the connection failed.
    if (connectStartedSides & ~connectedSides)
        presentTip(TipKey::ConnectBoard_hint, TipKey::SetParam_hint_btn, true);
    firmwareWaitEnded();
}

// --- The lock while a board reads -------------------------------------------------

void VELTRIXoptions::followReadLock()
{
    // Nothing reports while a board reads, and the ends of other flows hide
    // the overlay: while the lock lasts it is looked at again and again.
    if (readLockedSides() != 0) {
        if (loadingForm->isHidden())
            loadingForm->StartLoading(kReadLockOverlayMs);
        if (!readLockWatch.isActive())
            readLockWatch.start(kReadLockWatchMs);
        return;
    }
    if (!readLockWatch.isActive())
        return;
    readLockWatch.stop();
    // Shown for the read: it ends with it, unless something else is awaited.
    if (!deadlines.anyRunningBut(AwaitedOperation::ScanConnect) && !deadlines.isRunning(AwaitedOperation::ScanConnect))
        loadingForm->StopLoading();
}
