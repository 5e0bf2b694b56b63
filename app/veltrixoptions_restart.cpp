#include "veltrixoptions.h"

#include "elatoggleswitch.h"
#include "restarter.h"
#include "usedpisetting.h"

#include <QSignalBlocker>
#include <QTimer>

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
    QTimer::singleShot(500, Qt::PreciseTimer, this, RequestRestart);
}
