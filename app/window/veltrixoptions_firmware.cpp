// The firmware upgrade from the window: a file chosen and checked against
// every connected board, the transfer on each of them side by side, its
// results, and the boards found again afterwards. While a transfer runs the
// window is locked, no scan pass starts (one asked for waits for the end)
// and a close or a DPI restart waits too: a board half flashed must not lose
// its host. No transfer starts while a scan pass runs (Start waits for its
// end) or a restart is pending.

#include "veltrixoptions.h"

#include "devicemodels.h"
#include "executeresult.h"
#include "filechooser.h"
#include "firmwareacceptance.h"
#include "latestvaluerelay.h"
#include "loadfirmwarefile.h"
#include "loadingform.h"
#include "pacedbarvalue.h"
#include "tipkeys.h"
#include "ui_veltrixoptions.h"
#include "upgradeprogress.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"

#include <QDebug>
#include <QFileInfo>

#include <cstring>

namespace {

const char kFirmwareFilter[] = "firmware (*.fenlark *. *.cyacd2)";

bool rebootingKind(int kind)
{
    return modelHas(kind, ModelTraits::RestartsAfterUpgrade);
}

// The board's version text and the first image's, as the worker holds them.
struct HeldVersions
{
    QString board;
    QString image;
    bool hasImage = false;
};

HeldVersions heldVersions(UsbHandleThread *worker)
{
    HeldVersions v;
    return worker->readRecord([&] {
        const char *text = worker->firmwareVersion;
        v.board = QString::fromLatin1(text, int(strnlen(text, DeviceConfigRecord::kTextSize)));
        v.hasImage = !worker->firmwareImages.isEmpty();
        if (v.hasImage)
            v.image = worker->firmwareImages.first().version;
        return v;
    });
}

bool imageFitsBoard(UsbHandleThread *worker)
{
    const HeldVersions v = heldVersions(worker);
    return v.hasImage && FirmwareAcceptance::accepts(v.board, v.image);
}

} // namespace

// --- Choosing a file -----------------------------------------------------------

void VELTRIXoptions::on_BtnSelectFile_clicked()
{
    // A worker still transferring must not get another image.
    if (flowBusy())
        return;
    QString path;
    runDialog([&] {
        path = FileChooser::current()->getOpenFileName(this, QStringLiteral("Open File"), QString(),
                                                       QString::fromLatin1(kFirmwareFilter));
    });
    if (path.isEmpty())
        return;
    for (quint8 side = 0; side < kSideCount; ++side) {
        UsbHandleThread *worker = usbThreads[side];
        if (!worker->isConnected)
            continue;
        if (!path.contains(QLatin1String(".fenlark")))
            continue;
        if (!LoadFirmwareFile(worker, path) || !imageFitsBoard(worker)) {
            refuseFirmwareFile();
            return;
        }
        // Not while a scan pass or its connection runs, nor while a restart
        // is pending: the end of the pass enables it (firmwareWaitEnded).
        ui->BtnStartUpdate->setEnabled(firmwareStartMayRun());
        startEnablingAwaitsPass = firmwareStartWaits();
        ui->progressBar->setRange(0, 100);
        upgradeBar->set(0);
        ui->progressBar->show();
        ui->label_53->setText(QFileInfo(path).fileName());
        ui->label_53->show();
        upgradeAcceptedSession[side] = worker->currentSession();
    }
}

void VELTRIXoptions::refuseFirmwareFile()
{
    // No board holds an accepted image any more until the next choice.
    upgradeAcceptedSession[0] = -1;
    upgradeAcceptedSession[1] = -1;
    startEnablingAwaitsPass = false;
    ui->BtnStartUpdate->setEnabled(false);
    presentTip(TipKey::Upgrade_hint4, TipKey::Upgrade_hint5_btn, true);
}

// --- Starting the transfer -----------------------------------------------------

void VELTRIXoptions::on_BtnStartUpdate_clicked()
{
    // The restart would end the program half-way through the transfer.
    // Start is disabled meanwhile; a click that still arrives is refused
    // like one during a flow.
    if (flowBusy() || restartWanted)
        return;
    // A pass stops the workers; it would wait for a transfer in the GUI
    // thread. Start is disabled meanwhile; a click that still arrives is
    // not dropped: it is made again when the last pass and its connection
    // have ended.
    if (firmwareStartWaits()) {
        startClickAwaitsPass = true;
        return;
    }
    const bool deferredClick = deferredStartClick;
    deferredStartClick = false;
    const quint8 sides = connectedSideMask();
    if (!sides) {
        // Made after a pass that left no board: that click is answered.
        if (deferredClick)
            refuseFirmwareFile();
        return;
    }
    // The board served may have changed since the choice: each needs an
    // image accepted in the session it runs now, and the rule once more.
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        UsbHandleThread *worker = usbThreads[side];
        if (upgradeAcceptedSession[side] != int(worker->currentSession()) || !imageFitsBoard(worker)) {
            refuseFirmwareFile();
            return;
        }
    }

    ui->BtnStartUpdate->setEnabled(false);
    ui->BtnSelectFile->setEnabled(false);
    upgradeBar->set(0);
    QList<UpgradedBoard> boards;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (sides & (1u << side))
            boards << upgradedBoardOn(side);
    }
    upgradeRun.begin(boards);
    for (const UpgradedBoard &board : qAsConst(boards))
        selectWorkerJob(board.side, &UsbHandleThread::ThreadUpdateFirmware);
    ui->progressBar->show();
    applyFlowLock();
}

UpgradedBoard VELTRIXoptions::upgradedBoardOn(quint8 side) const
{
    UsbHandleThread *worker = usbThreads[side];
    UpgradedBoard board;
    board.side = side;
    board.uid = servedUid(side);
    return worker->readRecord([&] {
        board.path = worker->devicePath;
        board.runRole = worker->runRole;
        if (!worker->firmwareImages.isEmpty())
            board.imageVersion = worker->firmwareImages.first().version;
        return board;
    });
}

UpgradedBoard::Uid VELTRIXoptions::servedUid(quint8 side) const
{
    const DeviceEntry *entry = currentDeviceEntry();
    if (!entry)
        return UpgradedBoard::Uid{};
    return UpgradedBoard::uidOf(side == 0 ? entry->deviceUid : entry->pairedDeviceUid);
}

bool VELTRIXoptions::transferRunning() const
{
    return upgradeRun.inProgress();
}

bool VELTRIXoptions::firmwareStartWaits() const
{
    return scanPassRunning() || deadlines.isRunning(AwaitedOperation::ScanConnect);
}

bool VELTRIXoptions::firmwareStartMayRun() const
{
    return !restartWanted && !firmwareStartWaits() && !transferRunning();
}

bool VELTRIXoptions::acceptedForServedBoards() const
{
    const quint8 sides = connectedSideMask();
    if (!sides)
        return false;
    for (quint8 side = 0; side < kSideCount; ++side) {
        if ((sides & (1u << side)) && upgradeAcceptedSession[side] != int(usbThreads[side]->currentSession()))
            return false;
    }
    return true;
}

void VELTRIXoptions::firmwareWaitEnded()
{
    if (firmwareStartWaits())
        return;
    // A click made while the pass ran is made now: it starts the transfer,
    // or says why it cannot (a board served since holds no accepted image).
    if (startClickAwaitsPass) {
        startClickAwaitsPass = false;
        startEnablingAwaitsPass = false;
        deferredStartClick = true;
        on_BtnStartUpdate_clicked();
        deferredStartClick = false;
        return;
    }
    // A file accepted during the pass, for the boards still served.
    if (!startEnablingAwaitsPass)
        return;
    startEnablingAwaitsPass = false;
    if (acceptedForServedBoards() && firmwareStartMayRun())
        ui->BtnStartUpdate->setEnabled(true);
}

// --- Progress and results --------------------------------------------------------

void VELTRIXoptions::OnUpgradeProgress(uint percent)
{
    // The newest report of either board, at most once a display frame:
    // touch only what changes.
    const UpgradeProgress::Change change
        = UpgradeProgress::forReport(percent, ui->progressBar->value(), !ui->label_53->text().isEmpty());
    if (change.setBar)
        upgradeBar->follow(change.value);
    if (change.clearName)
        ui->label_53->clear();
}

void VELTRIXoptions::handleUpgradeResult(quint8 code, quint8 side)
{
    // The reports made before the result are shown before it.
    upgradeProgress->flush();
    const bool succeeded = code == EXEC_UPGRADE_OK;
    if (!upgradeRun.report(side, succeeded))
        return;
    const UpgradedBoard board = *upgradeRun.board(side);
    if (succeeded) {
        if (rebootingKind(deviceKind)) {
            // Told once the board is connected again, by the version it
            // reports then; the DPI switch waits (dpiSwitchLocked).
            upgradeRebootBoard = board;
            upgradeRebootPending = true;
            upgradeRebootUnanswered = false;
            loadingForm->StartLoading(windowTiming.ms(WindowTiming::kUpgradeRebootMs));
            deadlines.start(AwaitedOperation::UpgradeReboot, windowTiming.ms(WindowTiming::kUpgradeRebootMs));
        } else if (upgradeRun.everySucceeded()) {
            showUpgradeTip(TipKey::Upgrade_hint2);
        }
    } else {
        showUpgradeTip(upgradeFailureText(board));
    }
    endUpgradeIfDone();
}

void VELTRIXoptions::upgradeSideDisconnected(quint8 side)
{
    ui->BtnStartUpdate->setEnabled(false);
    // A side started but never run (its job dropped with the worker's
    // stop) will not report: it failed, or the window would stay locked.
    if (upgradeRun.running() && upgradeRun.board(side))
        handleUpgradeResult(EXEC_UPGRADE_FAIL, side);
}

TipText VELTRIXoptions::upgradeFailureText(const UpgradedBoard &board) const
{
    return TipText::literal(board.roleText() + tipTextOf(TipKey::Upgrade_hint3));
}

void VELTRIXoptions::showUpgradeTip(const TipText &text)
{
    ++upgradeRun.tipsOpen;
    presentTip(text, TipKey::SwitchModeSuccess_hint_btn, true);
    --upgradeRun.tipsOpen;
}

void VELTRIXoptions::endUpgradeIfDone()
{
    if (!upgradeRun.takeEnd())
        return;
    applyFlowLock();
    upgradeBar->set(0);
    ui->BtnSelectFile->setEnabled(true);
    ui->BtnStartUpdate->setEnabled(false);

    bool deferredAfterUpgrade = false;
    const bool deferred = upgradeRun.takeDeferredPass(&deferredAfterUpgrade);
    if (upgradeRun.closeDeferred) {
        upgradeRun.closeDeferred = false;
        close();
        return;
    }
    // The boards that restart are found again by one pass, which also
    // covers whatever was plugged or unplugged meanwhile.
    if (upgradeRun.anySucceeded())
        requestScanPass(true);
    else if (deferred)
        requestScanPass(deferredAfterUpgrade);
    // A restart asked for meanwhile waited for this end, like a close.
    restartWhenWritesEnd();
}

// --- The boards back -------------------------------------------------------------

void VELTRIXoptions::handleUpgradeReboot(quint8 side)
{
    // What was accepted was accepted for the board served before.
    ui->BtnStartUpdate->setEnabled(false);
    const QString path = usbThreads[side]->devicePath;
    const UpgradedBoard::Uid uid = servedUid(side);
    const QString version = heldVersions(usbThreads[side]).board;
    logReturnedVersion(version, path, uid);
    const bool waited = upgradeRebootPending;
    if ((!waited && !upgradeRebootUnanswered) || !upgradeRebootBoard.sameBoard(path, uid))
        return;
    // Answered once, whether the board is back in time or only after the
    // wait for it ended: the upgrade took when it runs the image sent.
    upgradeRebootPending = false;
    upgradeRebootUnanswered = false;
    if (waited) {
        deadlines.end(AwaitedOperation::UpgradeReboot);
        loadingForm->StopLoading();
        applyFlowLock();
    }
    const bool upgraded = upgradeRebootBoard.runsImage(version);
    presentTip(upgraded ? TipText(TipKey::Upgrade_hint2) : upgradeFailureText(upgradeRebootBoard),
               TipKey::SwitchModeSuccess_hint_btn, true);
}

void VELTRIXoptions::logReturnedVersion(const QString &version, const QString &path, const UpgradedBoard::Uid &uid)
{
    const UpgradedBoard *board = upgradeRun.firstReturn(path, uid);
    if (board && !board->runsImage(version))
        qDebug().noquote() << QStringLiteral("Upgraded board reports version \"%1\", the image was \"%2\"")
                                  .arg(version, board->imageVersion);
}

void VELTRIXoptions::upgradeRebootExpired()
{
    if (!upgradeRebootPending)
        return;
    // The board may still come back with the new firmware: nothing final is
    // said now, and the window is no longer held for it. Its connection
    // answers the upgrade (handleUpgradeReboot).
    upgradeRebootPending = false;
    upgradeRebootUnanswered = true;
    if (!deadlines.anyRunningBut(AwaitedOperation::UpgradeReboot))
        loadingForm->StopLoading();
    applyFlowLock();
    presentTip(TipText::literal(upgradeRebootBoard.roleText() + tipTextOf(TipKey::UpgradeNotBack_hint)),
               TipKey::SwitchModeSuccess_hint_btn, true);
}
