// The main window's flows end to end: the real window in this process,
// offscreen, its real workers and scan thread, a simulated double
// controller on the bus in USB timing mode (one report per millisecond each
// way), the product's timings and the boards' real restart delay.
//
// Prints, one figure per line (name measured_ms floor_ms ratio):
//   mode_switch      the switch button's click to the success tip: both
//                    boards written, restarted, listed by the next pass and
//                    read back in the new mode. Floor: the run-mode report
//                    out (the board restarts as it takes it), then the
//                    longer of the restart delay and the scan's settle wait
//                    (ScanTiming::kSettleMs; the board's leaving starts the
//                    pass, so the two run side by side), then the pass's
//                    handshake with each board (2 x 4 exchanges), then
//                    bench_device's connect_double floor.
//   firmware_window  Start clicked to the last EXEC_UPGRADE_OK handled, both
//                    boards flashed with a 102400-byte image; floor: one
//                    transfer, 1973 exchanges of 2 ms (bench_device's
//                    firmware_transfer), since the two run side by side.
//   firmware_back    Start clicked to both boards shown again (each side's
//                    controls refreshed from its read after the pass that
//                    follows the upgrade); floor: the transfer floor, then
//                    the longer of the restart delay and the pass's settle
//                    wait (ScanTiming::kSettleAfterUpgradeMs; both begin as
//                    the transfers end), then the pass's handshakes (2 x 4
//                    exchanges), then bench_device's connect_double floor.
//   gui_cpu_flash    the GUI thread's CPU time from Start to the last
//                    EXEC_UPGRADE_OK, in % of one core, against a budget of
//                    2 %: the window's cost of showing a flash's progress.
//   bench_window [runs]     default 3 runs of each (medians)
//
// The window's tips return at once (questions answer OK) and its file
// chooser answers the file the benchmark wrote; nothing else is replaced.

#include "veltrixoptions.h"

#include "benchsupport.h"
#include "devicekind.h"
#include "elaapplication.h"
#include "executeresult.h"
#include "filechooser.h"
#include "firmwarefilebuilder.h"
#include "firmwareimage.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "tipkeys.h"
#include "tippresenter.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bench::byName;
using Bench::kConnectDoubleFloorMs;
using Bench::kExchangeMs;
using Bench::kScanHandshakesMs;
using Bench::median;
using Bench::printFigure;

// bench_device's firmware_transfer floor: a whole 102400-byte transfer.
constexpr double kTransferFloorMs = 1973 * kExchangeMs;
// One output report in USB timing mode.
constexpr double kReportMs = 1.0;
constexpr int kWaitLimitMs = 120000;
constexpr double kGuiCpuBudgetPercent = 2.0;
const QString kVersion = QStringLiteral("QM410_VJD-QXV_V214_20250519");

// Answers every question with OK and notes when each tip was shown.
class BenchPresenter : public TipPresenter
{
public:
    BenchPresenter() { install(this); }
    void showTip(QWidget *, const Tip &tip) override
    {
        keys.append(tip.key);
        ms.append(clock.isValid() ? double(clock.nsecsElapsed()) / 1e6 : 0.0);
    }
    int askQuestion(QWidget *, const Tip &) override { return 1; }
    int askChoice(QWidget *, const Tip &) override { return 1; }

    // Ms from the clock's start to the first tip `key` since index `from`; -1 if none.
    double msOf(const char *key, int from) const
    {
        for (int i = from; i < keys.size(); ++i) {
            if (keys.at(i) == QLatin1String(key))
                return ms.at(i);
        }
        return -1;
    }

    QElapsedTimer clock;
    QStringList keys;
    QList<double> ms;
};

class FixedChooser : public FileChooser
{
public:
    explicit FixedChooser(const QString &path) : m_path(path) { install(this); }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

// The window's flows run in nested event loops; this waits in the outer
// one, looking every `periodMs` (a time taken when it notices needs a short
// period; one recorded by the event itself can use a long one, which costs
// the GUI thread less).
bool waitFor(const std::function<bool()> &condition, int periodMs = 2)
{
    QElapsedTimer limit;
    limit.start();
    while (!condition()) {
        if (limit.elapsed() > kWaitLimitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(periodMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// CPU seconds the calling thread has used.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Both sides the last connect started have been shown from their read.
bool shown(const VELTRIXoptions &window)
{
    return window.sidesStarted() == 3 && window.sidesRefreshed() == 3;
}

// Both boards shown in `mode`, no flow running and the scan thread idle
// (a pass in its tail would delay the next one).
bool connectedIn(const VELTRIXoptions &window, int mode)
{
    return shown(window) && !window.flowBusy() && !window.scanThread()->isRunning()
        && byName<QComboBox>(&window, "comboBox")->currentIndex() == mode;
}

std::vector<double> modeSwitches(VELTRIXoptions &window, BenchPresenter &tips, int runs)
{
    std::vector<double> times;
    int mode = 0;
    for (int run = 0; run < runs; ++run) {
        const int next = mode == 4 ? 2 : 4;
        byName<QComboBox>(&window, "comboBox")->setCurrentIndex(next);
        const int from = tips.keys.size();
        tips.clock.start();
        byName<QPushButton>(&window, "BtnChangeModeBtn")->click();
        if (!waitFor([&] { return tips.msOf(TipKey::SwitchModeSuccess_hint, from) >= 0; })) {
            std::fprintf(stderr, "bench_window: no switch tip (tips: %s)\n", qPrintable(tips.keys.join(',')));
            return times;
        }
        times.push_back(tips.msOf(TipKey::SwitchModeSuccess_hint, from));
        mode = next;
        // Let the read-back's handling end before the next click.
        if (!waitFor([&] { return connectedIn(window, mode); }))
            return times;
    }
    return times;
}

struct UpgradeTimes
{
    double transfer = 0;
    double back = 0;
    double guiCpuPercent = 0;   // from Start to the last OK
};

// One upgrade from the connected window: Start to the last OK, Start to
// both boards shown again. False when something did not happen in time.
bool upgradeOnce(VELTRIXoptions &window, UpgradeTimes *run)
{
    QPushButton *start = byName<QPushButton>(&window, "BtnStartUpdate");
    byName<QPushButton>(&window, "BtnSelectFile")->click();
    if (!start->isEnabled()) {
        std::fprintf(stderr, "bench_window: the file was not accepted\n");
        return false;
    }
    int oks = 0;
    int listed = 0;
    qint64 lastOkAt = -1;
    double cpuAtOk = -1;
    QElapsedTimer clock;
    QObject context;
    for (quint8 side = 0; side < 2; ++side) {
        // After the window's own connection: counted once it was handled.
        const auto counted = [&](quint8 code, quint8, quint32) {
            if (code == EXEC_UPGRADE_OK && ++oks == 2) {
                lastOkAt = clock.nsecsElapsed();
                cpuAtOk = threadCpuSeconds();
            }
        };
        QObject::connect(window.workerOf(side), &UsbHandleThread::SendExecuteResult, &context, counted);
    }
    QObject::connect(window.scanThread(), &UsbmonitorThread::SendDeviceList, &context, [&] { ++listed; });

    const double cpuBefore = threadCpuSeconds();
    clock.start();
    start->click();
    // The last OK's time is taken as it is handled: look seldom.
    if (!waitFor([&] { return lastOkAt >= 0 && !window.transferRunning(); }, 50)) {
        std::fprintf(stderr, "bench_window: the transfers did not both succeed\n");
        return false;
    }
    if (!waitFor([&] { return listed > 0 && shown(window); })) {
        std::fprintf(stderr, "bench_window: the boards were not shown again\n");
        return false;
    }
    run->back = clock.nsecsElapsed() / 1e6;
    run->transfer = lastOkAt / 1e6;
    run->guiCpuPercent = cpuAtOk < 0 ? -1 : (cpuAtOk - cpuBefore) / (lastOkAt / 1e9) * 100.0;
    // The pass's tail ends before the next run may start.
    return waitFor([&] { return !window.scanThread()->isRunning(); });
}

} // namespace

int main(int argc, char **argv)
{
    Bench::fineTimerSlack();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The window writes its language pack into the working directory.
    if (!home.isValid() || !QDir::setCurrent(home.path())) {
        std::fprintf(stderr, "bench_window: no working directory\n");
        return 1;
    }
    ElaApplication::instance()->init();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setUsbTiming(true);
    const QList<std::shared_ptr<SimulatedBoard>> boards = bus.addPreset(DEV_DOUBLE);
    const int restartMs = boards.first()->restartDelayMs();

    const QString path = QDir(home.path()).filePath(QStringLiteral("bench.fenlark"));
    const FirmwareFileBuilder file(kVersion, FirmwareFileBuilder::simulatedImage(kVersion, FirmwareImage::kCapacity));
    if (!file.write(path, SimKeys::keySet().kFirmwareFileKey)) {
        std::fprintf(stderr, "bench_window: cannot write %s\n", qPrintable(path));
        return 1;
    }
    BenchPresenter tips;
    FixedChooser chooser(path);

    std::vector<double> switches;
    std::vector<double> transfers;
    std::vector<double> backs;
    std::vector<double> guiCpu;
    {
        VELTRIXoptions window(nullptr, QStringLiteral("1"));
        window.show();
        if (!waitFor([&] { return connectedIn(window, 0); })) {
            std::fprintf(stderr, "bench_window: the double controller did not connect\n");
            return 1;
        }
        switches = modeSwitches(window, tips, runs);
        if (int(switches.size()) != runs)
            return 1;
        for (int i = 0; i < runs; ++i) {
            UpgradeTimes run;
            if (!upgradeOnce(window, &run))
                return 1;
            transfers.push_back(run.transfer);
            backs.push_back(run.back);
            guiCpu.push_back(run.guiCpuPercent);
        }
    }
    printFigure("mode_switch", median(switches),
                kReportMs + std::max(restartMs, ScanTiming::kSettleMs) + kScanHandshakesMs + kConnectDoubleFloorMs);
    printFigure("firmware_window", median(transfers), kTransferFloorMs);
    printFigure("firmware_back", median(backs),
                kTransferFloorMs + std::max(restartMs, ScanTiming::kSettleAfterUpgradeMs) + kScanHandshakesMs
                    + kConnectDoubleFloorMs);
    printFigure("gui_cpu_flash", median(guiCpu), kGuiCpuBudgetPercent);
    bus.clear();
    return 0;
}
