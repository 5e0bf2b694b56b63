// The main window's flows end to end: the real window in this process,
// offscreen, its real workers and scan thread, a simulated double
// controller on the bus in USB timing mode, the product's timings.
//
// Prints, one figure per line (name measured_ms floor_ms ratio):
//   mode_switch   the switch button's click to the success tip: both boards
//                 written, restarted, listed by the next pass and read back
//                 in the new mode. Floor: the boards' restart delay + the
//                 scan's settle wait (ScanTiming::kSettleMs) + bench_device's
//                 connect_double floor.
//   bench_window [runs]     default 5 switches (median)

#include "devicekind.h"
#include "elaapplication.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "tipkeys.h"
#include "tippresenter.h"
#include "usbmonitorthread.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// bench_device's connect_double floor: side 0's 50 ms wait, then the two
// sessions of 37 exchanges of 2 ms one after the other.
constexpr double kConnectDoubleFloorMs = 50 + 2 * 37 * 2.0;
constexpr int kWaitLimitMs = 60000;

void print(const char *name, double measured, double floor)
{
    std::printf("%s %.1f %.0f %.3f\n", name, measured, floor, measured / floor);
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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

// The window's flows run in nested event loops; this waits in the outer one.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer limit;
    limit.start();
    while (!condition()) {
        if (limit.elapsed() > kWaitLimitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The window with what tells when a connection is complete.
class BenchWindow : public VELTRIXoptions
{
public:
    BenchWindow()
        : VELTRIXoptions(nullptr, QStringLiteral("1"))
    {
    }

    // Both boards connected and shown in `mode`, no flow running and the
    // scan thread idle (a pass in its tail would delay the next one).
    bool connectedIn(int mode) const
    {
        return connectStartedSides == 3 && refreshedSides == 3 && !flowBusy() && !usbMonitor->isRunning()
            && findChild<QComboBox *>(QStringLiteral("comboBox"))->currentIndex() == mode;
    }
};

std::vector<double> modeSwitches(BenchWindow &window, BenchPresenter &tips, int runs)
{
    std::vector<double> times;
    auto *selector = window.findChild<QComboBox *>(QStringLiteral("comboBox"));
    auto *change = window.findChild<QPushButton *>(QStringLiteral("BtnChangeModeBtn"));
    int mode = 0;
    for (int run = 0; run < runs; ++run) {
        const int next = mode == 4 ? 2 : 4;
        selector->setCurrentIndex(next);
        const int from = tips.keys.size();
        tips.clock.start();
        change->click();
        if (!waitFor([&] { return tips.msOf(TipKey::SwitchModeSuccess_hint, from) >= 0; })) {
            std::fprintf(stderr, "bench_window: no switch tip (tips: %s)\n", qPrintable(tips.keys.join(',')));
            return times;
        }
        times.push_back(tips.msOf(TipKey::SwitchModeSuccess_hint, from));
        mode = next;
        // Let the read-back's handling end before the next click.
        if (!waitFor([&] { return window.connectedIn(mode); }))
            return times;
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QDir::setCurrent(home.path());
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

    BenchPresenter tips;
    double result = -1;
    {
        BenchWindow window;
        window.show();
        if (!waitFor([&] { return window.connectedIn(0); })) {
            std::fprintf(stderr, "bench_window: the controller did not connect\n");
            return 1;
        }
        const std::vector<double> times = modeSwitches(window, tips, runs);
        if (int(times.size()) == runs)
            result = median(times);
    }
    if (result < 0)
        return 1;
    print("mode_switch", result, restartMs + ScanTiming::kSettleMs + kConnectDoubleFloorMs);
    bus.clear();
    return 0;
}
