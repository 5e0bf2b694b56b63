// The 1P/2P roles: the guided procedure of a double controller (a key on a
// board picks it, its role is written and read back), the role buttons of
// a single board, the role check at a connection and the role branches of
// the dispatch.

#include "veltrixoptions.h"

#include "confirmdialog.h"
#include "devicekind.h"
#include "devicelayout.h"
#include "devicemodels.h"
#include "deviceselection.h"
#include "executeresult.h"
#include "inputsnapshot.h"
#include "loadingform.h"
#include "rolesteps.h"
#include "tipkeys.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "waitloop.h"

#include <QDebug>

namespace {

int shownRoleOf(const UsbHandleThread &worker)
{
    return worker.readRecord([&] { return RoleSteps::shownRole(worker.runRole, worker.readMask.load()); });
}

bool stepWaits(int state)
{
    return state == RoleWaitKey || state == RoleWaitWrite;
}

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

} // namespace

// --- The procedure -------------------------------------------------------------

void VELTRIXoptions::on_BtnSet1p2P_clicked()
{
    if (flowBusy())
        return;
    if (usbThreads[0]->isLinked != 1 || usbThreads[1]->isLinked != 1) {
        presentTip(TipKey::SetBoardRole_hint2, TipKey::Upgrade_hint5_btn, true);
        return;
    }
    roleConflict = false;
    roleProcedureRunning = true;
    applyFlowLock();
    runRoleProcedure();
    role1PState = RoleIdle;
    role2PState = RoleIdle;
    roleProcedureRunning = false;
    applyFlowLock();
}

void VELTRIXoptions::runRoleProcedure()
{
    const StepEnd first = runRoleStep(&role1PState, TipKey::SetBoardRole_hint1);
    if (first == StepEnd::Interrupted)
        return;
    if (first == StepEnd::NotDone) {
        presentTip(TipKey::SetBoardRole_hint7, TipKey::Upgrade_hint5_btn, true);
        return;
    }
    role1PState = RoleIdle;
    const StepEnd second = runRoleStep(&role2PState, TipKey::SetBoardRole_hint6);
    if (second == StepEnd::Interrupted)
        return;
    presentTip(second == StepEnd::Done ? TipKey::SetBoardRole_hint3 : TipKey::SetBoardRole_hint7,
               TipKey::Upgrade_hint5_btn, true);
}

VELTRIXoptions::StepEnd VELTRIXoptions::runRoleStep(int *state, const char *promptKey)
{
    // The prompt is modal like exec(), but waited for with a WaitLoop, so a
    // close of the window or an application exit ends the procedure too.
    *state = RoleWaitKey;
    rolePrompt = new confirmDialog(this, tipTextOf(promptKey), QString(), true, false);
    rolePrompt->setWindowModality(Qt::ApplicationModal);
    rolePrompt->show();
    const WaitLoop::Result prompted = WaitLoop::waitWhile([this] { return rolePrompt->isVisible(); });
    delete rolePrompt;
    rolePrompt = nullptr;
    if (prompted == WaitLoop::Interrupted)
        return StepEnd::Interrupted;

    // The step's own deadline, from the prompt's close: a key, a write and
    // its read-back must come within it.
    const int stepMs = windowTiming.ms(WindowTiming::kRoleStepMs);
    loadingForm->StartLoading(stepMs);
    deadlines.start(AwaitedOperation::RoleStep, stepMs);
    const WaitLoop::Result waited = WaitLoop::waitWhile([state] { return stepWaits(*state); });
    deadlines.end(AwaitedOperation::RoleStep);
    loadingForm->StopLoading();
    if (waited == WaitLoop::Interrupted)
        return StepEnd::Interrupted;
    return *state == RoleDone ? StepEnd::Done : StepEnd::NotDone;
}

void VELTRIXoptions::closeRolePrompt()
{
    if (rolePrompt)
        rolePrompt->close();
}

void VELTRIXoptions::failRoleSteps()
{
    role1PState = RoleFailed;
    role2PState = RoleFailed;
    closeRolePrompt();
}

void VELTRIXoptions::roleStepExpired()
{
    // Ends a waiting step whatever is connected; the procedure shows the
    // one failure tip.
    if (role1PState == RoleIdle && role2PState == RoleIdle)
        return;
    loadingForm->StopLoading();
    failRoleSteps();
}

// --- A key picks a board; its role is written and read back ------------------------

void VELTRIXoptions::DetectRoleKey(quint8 side, const InputSnapshot &input)
{
    if (side > 1 || (role1PState != RoleWaitKey && role2PState != RoleWaitKey))
        return;
    UsbHandleThread *worker = usbThreads[side];
    bool changed = false;
    worker->readRecord([&] { changed = RoleSteps::keyChanged(input.liveInput, worker->liveInputShown); });
    if (!changed)
        return;
    switch (RoleSteps::pickAt(role1PState, role2PState, side, role1PSide)) {
    case RoleSteps::Pick::As1P:
        role1PState = RoleWaitWrite;
        writeRole(side, 0);
        break;
    case RoleSteps::Pick::As2P:
        role2PState = RoleWaitWrite;
        writeRole(side, 1);
        break;
    case RoleSteps::Pick::None:
        break;
    }
}

void VELTRIXoptions::writeRole(quint8 side, quint8 role)
{
    roleSide = side;
    if (rolePrompt && rolePrompt->isVisible())
        rolePrompt->hide();
    // The record takes the role when the write is handed to the worker
    // (storeAskedRole): a write still on its way sends its own.
    UsbHandleThread *worker = usbThreads[side];
    roleWrites[side].ask(role, worker->readRecord([&] { return worker->runRole; }));
    selectWorkerJob(side, &UsbHandleThread::ThreadSetRunRole);
}

void VELTRIXoptions::storeAskedRole(quint8 side)
{
    const int role = roleWrites[side].selected();
    UsbHandleThread *worker = usbThreads[side];
    if (role >= 0)
        worker->editRecord([&] { worker->runRole = quint8(role); });
}

void VELTRIXoptions::handleRoleResult(quint8 code, quint8 side)
{
    const RoleWrites::Report report = roleWrites[side].reported(code == EXEC_ROLE_OK);
    if (code == EXEC_ROLE_FAIL) {
        // A later click's write follows: it answers for both.
        if (!report.last)
            return;
        // The board keeps the role it had, so the record does too: one-side
        // edits must still reach the board that has that side.
        usbThreads[side]->editRecord([&] { usbThreads[side]->runRole = report.known; });
        if (role1PState != RoleIdle || role2PState != RoleIdle) {
            loadingForm->StopLoading();
            failRoleSteps();
        } else {
            showSingleBoardRole(report.known);
            presentTip(TipKey::SetBoardRole_hint7, TipKey::Upgrade_hint5_btn, true);
        }
        return;
    }
    if (code != EXEC_ROLE_OK)
        return;
    if (deviceKind == DEV_DOUBLE) {
        // Nothing reads a role back by itself: ask for the board's whole
        // configuration, whose EXEC_PARAMS_READ the gate checks.
        if (side == roleSide && (role1PState == RoleWaitWrite || role2PState == RoleWaitWrite))
            selectWorkerJob(side, &UsbHandleThread::ThreadReadAllParam);
        return;
    }
    showSingleBoardRole(report.known);
}

void VELTRIXoptions::showSingleBoardRole(quint8 role)
{
    if (!DeviceLayout::isSingleBoardKind(deviceKind))
        return;
    const int index = ui->comboBox_3->currentIndex();
    if (index < 0 || index >= deviceEntries.size())
        return;
    DeviceEntry &entry = deviceEntries[index];
    entry.runRole = role;
    ui->comboBox_3->setItemText(index, DeviceSelection::itemText(entry));
    ApplyDeviceLayout();
}

bool VELTRIXoptions::roleGateEnds(quint8 side)
{
    if (deviceKind != DEV_DOUBLE)
        return false;
    const RoleSteps::Gate gate =
        RoleSteps::gateAt(roleConflict, role1PState, role2PState, side, roleSide, shownRoleOf(*usbThreads[side]));
    role1PState = gate.role1PState;
    role2PState = gate.role2PState;
    if (gate.role1PSideSet)
        role1PSide = side;
    return gate.ends;
}

// --- Single-board buttons --------------------------------------------------------

void VELTRIXoptions::on_BtnSet1P_clicked()
{
    if (!flowBusy() && usbThreads[0]->isConnected == 1)
        writeRole(0, 0);
}

void VELTRIXoptions::on_BtnSet2P_clicked()
{
    if (!flowBusy() && usbThreads[0]->isConnected == 1)
        writeRole(0, 1);
}

// --- Connection and disconnection ---------------------------------------------------

void VELTRIXoptions::checkRoleConflict(quint8 side)
{
    if (roleConflict || role1PState != RoleIdle || role2PState != RoleIdle)
        return;
    UsbHandleThread *worker = usbThreads[side];
    // A factory board reads no configuration, so it has no role to check.
    if (skipsConfigurationRead(worker->deviceKind))
        return;
    UsbHandleThread *other = usbThreads[1 - side];
    const RoleSteps::Conflict conflict =
        RoleSteps::conflictAt(shownRoleOf(*worker), other->isConnected == 1, shownRoleOf(*other),
                              worker->deviceFailed.load(std::memory_order_acquire));
    switch (conflict) {
    case RoleSteps::Conflict::None:
        return;
    case RoleSteps::Conflict::Both1P:
        roleConflict = true;
        qDebug().noquote() << "1p two:" << flagText(roleConflict); // fixed diagnostic
        presentTip(TipKey::Tips_1P_Conflict, TipKey::Tips_1P_2P_Conflict_Btn, false);
        return;
    case RoleSteps::Conflict::Both2P:
        roleConflict = true;
        qDebug().noquote() << "2p two:" << flagText(roleConflict); // fixed diagnostic
        presentTip(TipKey::Tips_2P_Conflict, TipKey::Tips_1P_2P_Conflict_Btn, false);
        return;
    case RoleSteps::Conflict::Blank:
        qDebug().noquote() << "NeedReset1P2P :" << flagText(roleConflict); // fixed diagnostic
        roleConflict = true;
        presentTip(TipKey::Tips_Blank_Conflict, TipKey::Tisp_1P_2P_Conflict_Btn, false);
        return;
    }
}

void VELTRIXoptions::endRoleSteps(quint8 side)
{
    roleWrites[side & 1].reset();
    const bool noneConnected = usbThreads[0]->isConnected != 1 && usbThreads[1]->isConnected != 1;
    const bool switchAwaited = modeSwitchExpected[0] == 1 || modeSwitchExpected[1] == 1;
    if (noneConnected && !switchAwaited && (role1PState != RoleIdle || role2PState != RoleIdle)) {
        if (!modeSwitchPending)
            loadingForm->StopLoading();
        role1PState = RoleIdle;
        role2PState = RoleIdle;
        closeRolePrompt();
    }
    if (rolePrompt)
        failRoleSteps();
}
