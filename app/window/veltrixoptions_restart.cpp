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
    if (flowBusy()) {
        // Locked while a flow runs: the switch goes back and nothing is
        // written or restarted.
        if (auto *toggle = qobject_cast<ElaToggleSwitch *>(from)) {
            const QSignalBlocker blocker(toggle);
            toggle->setToggled(!toggle->isToggled());
        }
        return;
    }
    if (from == turntableLightPowerSwitch || from == buttonLightPowerSwitch) {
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

bool VELTRIXoptions::restartMustWait() const
{
    // A board half flashed must keep its host: like a close, the restart
    // waits for the transfer's last report and its tips (endUpgradeIfDone
    // asks again then).
    return writeCycleRunning() || transferRunning();
}

void VELTRIXoptions::restartWhenWritesEnd()
{
    // The restart destroys the workers, which drops a job selected and not
    // yet run: it waits for the running write cycle to end and its tip to be
    // shown, and for a running transfer's end. However often the switch is
    // toggled, it asks once.
    if (!restartWanted || restartScheduled || restartMustWait())
        return;
    restartScheduled = true;
    QTimer::singleShot(kRestartDelayMs, Qt::PreciseTimer, this, [this] {
        restartScheduled = false;
        // A write or a transfer started meanwhile is waited for in turn.
        if (restartMustWait())
            return;
        restartWanted = false;
        RequestRestart();
    });
}
