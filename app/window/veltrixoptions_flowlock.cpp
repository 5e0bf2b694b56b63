// The one lock-out while a two-board flow or a firmware transfer runs, or a
// board reads its configuration back.

#include "veltrixoptions.h"

#include "elatoggleswitch.h"
#include "flowactivity.h"
#include "ui_veltrixoptions.h"
#include "waitloop.h"

#include <QCloseEvent>

bool VELTRIXoptions::flowBusy() const
{
    FlowActivity activity;
    activity.roleProcedure = roleProcedureRunning;
    activity.modeSwitchPending = modeSwitchPending != 0;
    activity.modeSwitchExpected = modeSwitchExpected[0] != 0 || modeSwitchExpected[1] != 0;
    // A firmware transfer: the firmware flow fills transferRunning() in.
    activity.transfer = transferRunning();
    activity.configurationRead = readLockedSides() != 0;
    return activity.busy();
}

void VELTRIXoptions::applyFlowLock()
{
    // No enabling rule touches the central widget, so its state is the
    // lock's alone; every editing control and the light-power switches are
    // inside it. The DPI switch sits on the window itself; a flow's end
    // lets a restart asked for before it go.
    const bool unlocked = !flowBusy();
    ui->centralwidget->setEnabled(unlocked);
    dpiSwitch->setEnabled(!dpiSwitchLocked());
    followReadLock();
    restartWhenWritesEnd();
}

void VELTRIXoptions::closeEvent(QCloseEvent *event)
{
    // A board half flashed must keep its host: the window closes itself
    // once the last board has reported (endUpgradeIfDone).
    if (transferRunning()) {
        upgradeRun.closeDeferred = true;
        event->ignore();
        return;
    }
    WaitLoop::interruptAll();
    QMainWindow::closeEvent(event);
}
