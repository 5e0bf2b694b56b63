#include "programvariant.h"

#include "simdevicechangesource.h"
#include "simkeys.h"
#include "simulatedbus.h"

#include <QDebug>

namespace ProgramVariant {

void prepare()
{
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    // Reports take as long as on a real USB link.
    bus.setUsbTiming(true);
    // A double controller unless VELTRIX_SIM_BOARDS names others.
    if (!bus.addBoardsFromEnvironment())
        qWarning() << "Unknown board name in" << SimulatedBus::kBoardsVariable << "; no boards simulated";
}

DeviceChangeSource *createDeviceChangeSource()
{
    return new SimDeviceChangeSource;
}

} // namespace ProgramVariant
