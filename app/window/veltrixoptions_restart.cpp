#include "veltrixoptions.h"

#include "elatoggleswitch.h"
#include "restarter.h"
#include "ui_veltrixoptions.h"
#include "usedpisetting.h"

#include <QSignalBlocker>
#include <QTimer>

namespace {

// From the end of the last write cycle to the restart request.
constexpr int kRestartDelayMs = 500;

} // namespace

void VELTRIXoptions::onResatrt()
{
    QObject *const from = sender();
    const bool lightPower = from == turntableLightPowerSwitch || from == buttonLightPowerSwitch;
    if (lightPower ? flowBusy() : dpiSwitchLocked()) {
        // Locked while a flow runs: the switch goes back and nothing is
        // written or restarted.
        if (auto *toggle = qobject_cast<ElaToggleSwitch *>(from)) {
            const QSignalBlocker blocker(toggle);
            toggle->setToggled(!toggle->isToggled());
        }
        return;
    }
    if (lightPower) {
        storeLightPower(from == turntableLightPowerSwitch, static_cast<ElaToggleSwitch *>(from)->isToggled());
        return;
    }

    // The DPI switch. The new value is the inverse of this start's, whatever
    // the switch shows now, so toggling twice writes the same value twice.
    // A failed write is logged; the restart happens anyway and the new
    // process comes up in the old mode.
    UseDpiSetting::write(UseDpiSetting::toggled(useDpi));
    restartWanted = true;
    // No transfer may begin before the restart (on_BtnStartUpdate_clicked).
    ui->BtnStartUpdate->setEnabled(false);
    restartWhenWritesEnd();
}

bool VELTRIXoptions::writeCycleRunning() const
{
    // Open and timed: its confirmation, failure or time-out tip is to come.
    return writeBook.isOpen() && writeBook.expectedMask() != 0 && paramTimer.isActive();
}

bool VELTRIXoptions::dpiSwitchLocked() const
{
    // Besides the lock-out: the sync question, whose answer is to be
    // written, and an upgraded board's restart, whose result is to be told.
    return flowBusy() || syncChecked || upgradeRebootPending;
}

bool VELTRIXoptions::restartMustWait() const
{
    // A board half flashed must keep its host: like a close, the restart
    // waits for the transfer's last report and its tips (endUpgradeIfDone
    // asks again then). A flow begun within the delay is waited for too,
    // and so is a tip or question still open: the restart would close it
    // unread.
    return writeCycleRunning() || dpiSwitchLocked() || modalsOpen > 0;
}

void VELTRIXoptions::restartWhenWritesEnd()
{
    // The restart destroys the workers, which drops a job selected and not
    // yet run, and ends every nested loop: it waits for the running write
    // cycle, flow or transfer to end and for its tip to be closed. However
    // often the switch is toggled, it asks once.
    if (!restartWanted || restartScheduled || restartMustWait())
        return;
    restartScheduled = true;
    QTimer::singleShot(kRestartDelayMs, Qt::PreciseTimer, this, [this] {
        restartScheduled = false;
        // What began meanwhile is waited for in turn: its end asks again.
        if (restartMustWait())
            return;
        restartWanted = false;
        RequestRestart();
    });
}
