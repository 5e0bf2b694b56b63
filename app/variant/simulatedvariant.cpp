#include "programvariant.h"

#include "inputscriptplayer.h"
#include "simdevicechangesource.h"
#include "simkeys.h"
#include "simulatedbus.h"

#include <QDebug>

#include <sys/prctl.h>

#include <memory>

namespace {
constexpr int kProgramLogFrames = 512;
}

namespace ProgramVariant {

void prepare()
{
    // The simulated reports sleep to their 1 ms frames; the kernel's default
    // 50 us timer slack would make every one late. Threads inherit it, so
    // set before the bus, the workers and the scan thread start.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    // Reports take as long as on a real USB link.
    bus.setUsbTiming(true);
    // A double controller unless VELTRIX_SIM_BOARDS names others.
    if (!bus.addBoardsFromEnvironment()) {
        // Says what was wrong and what is right: the window stays empty.
        qWarning().noquote() << QStringLiteral("%1=\"%2\" names no known board set; the names are %3, each "
                                               "optionally followed by :MODE (0 to 5), separated by commas; "
                                               "no boards simulated")
                                    .arg(QLatin1String(SimulatedBus::kBoardsVariable),
                                         qEnvironmentVariable(SimulatedBus::kBoardsVariable),
                                         SimulatedBus::boardNames().join(QLatin1String(", ")));
    }
    // A program left open for a day keeps the last seconds of each log only.
    for (const SimulatedDevice &device : bus.devices()) {
        if (device.board)
            device.board->setLogCapacity(kProgramLogFrames);
    }

    // Keys, turntable and supply move by themselves unless VELTRIX_SIM_INPUT
    // is "none". Made after the bus, so it stops before the bus is gone.
    if (InputScriptPlayer::wantedByEnvironment()) {
        QList<std::shared_ptr<SimulatedBoard>> boards;
        for (const SimulatedDevice &device : bus.devices()) {
            if (device.board && !boards.contains(device.board))
                boards.append(device.board);
        }
        static InputScriptPlayer player(boards);
        player.start();
    }
}

DeviceChangeSource *createDeviceChangeSource()
{
    return new SimDeviceChangeSource;
}

} // namespace ProgramVariant
