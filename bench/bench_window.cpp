// The real main window, offscreen, against a simulated double controller in
// USB timing mode (one report per millisecond each way), with the real scan
// waits and the real restart delay of the boards.
//
// Prints one line per figure: name measured_ms floor_ms ratio.
//   firmware_window  Start clicked to the last EXEC_UPGRADE_OK handled, both
//                    boards of the double controller flashed with a
//                    102400-byte image; floor: one transfer, 1973 exchanges of
//                    2 ms (bench_device's firmware_transfer), since the two
//                    run side by side
//   firmware_back    Start clicked to both boards shown again (each side's
//                    controls refreshed from its read after the pass that
//                    follows the upgrade); floor: the transfer floor, the
//                    boards' restart delay, ScanTiming::kSettleAfterUpgradeMs
//                    and bench_device's connect_double floor
//   bench_window [runs]    default 3 runs (medians)
//
// The window's tips return at once and its file chooser answers the file
// the benchmark wrote; nothing else is replaced.

#include "veltrixoptions.h"

#include "elaapplication.h"
#include "executeresult.h"
#include "filechooser.h"
#include "firmwarefilebuilder.h"
#include "firmwareimage.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedbus.h"
#include "tippresenter.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kExchangeMs = 2.0;
// bench_device's floors: a whole 102400-byte transfer, and both sides of a
// double controller from start to the later EXEC_PARAMS_READ.
constexpr double kTransferFloorMs = 1973 * kExchangeMs;
constexpr double kConnectDoubleFloorMs = 50 + 2 * 37 * kExchangeMs;
constexpr int kWaitMs = 120000;
const QString kVersion = QStringLiteral("QM410_VJD-QXV_V214_20250519");

// The window with the members the benchmark reads.
class BenchWindow : public VELTRIXoptions
{
public:
    BenchWindow() : VELTRIXoptions(nullptr, QStringLiteral("1")) {}

    bool shown() const { return connectStartedSides == 3 && refreshedSides == 3; }
    using VELTRIXoptions::transferRunning;
    using VELTRIXoptions::ui;
    using VELTRIXoptions::usbMonitor;
    using VELTRIXoptions::usbThreads;
};

class QuietTips : public TipPresenter
{
public:
    QuietTips() { install(this); }
    void showTip(QWidget *, const Tip &) override {}
    int askQuestion(QWidget *, const Tip &) override { return 1; }
};

class FixedChooser : public FileChooser
{
public:
    explicit FixedChooser(const QString &path) : m_path(path) { install(this); }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(kWaitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void print(const char *name, double measured, double floor)
{
    std::printf("%s %.1f %.0f %.3f\n", name, measured, floor, measured / floor);
    std::fflush(stdout);
}

struct Run
{
    double transfer = 0;
    double back = 0;
};

// One upgrade from the connected window: Start to the last OK, Start to
// both boards shown again. False when something did not happen in time.
bool upgradeOnce(BenchWindow &window, Run *run)
{
    window.ui->BtnSelectFile->click();
    if (!window.ui->BtnStartUpdate->isEnabled()) {
        std::fprintf(stderr, "bench_window: the file was not accepted\n");
        return false;
    }
    int oks = 0;
    int listed = 0;
    qint64 lastOkAt = -1;
    QElapsedTimer clock;
    QObject context;
    for (UsbHandleThread *worker : window.usbThreads) {
        // After the window's own connection: counted once it was handled.
        QObject::connect(worker, &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
            if (code == EXEC_UPGRADE_OK && ++oks == 2)
                lastOkAt = clock.nsecsElapsed();
        });
    }
    QObject::connect(window.usbMonitor, &UsbmonitorThread::SendDeviceList, &context, [&] { ++listed; });

    clock.start();
    window.ui->BtnStartUpdate->click();
    if (!waitFor([&] { return lastOkAt >= 0 && !window.transferRunning(); })) {
        std::fprintf(stderr, "bench_window: the transfers did not both succeed\n");
        return false;
    }
    if (!waitFor([&] { return listed > 0 && window.shown(); })) {
        std::fprintf(stderr, "bench_window: the boards were not shown again\n");
        return false;
    }
    run->back = clock.nsecsElapsed() / 1e6;
    run->transfer = lastOkAt / 1e6;
    // The pass's tail ends before the next run may start.
    return waitFor([&] { return !window.usbMonitor->isRunning(); });
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    ElaApplication::instance()->init();

    // The window writes its language pack into the working directory.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "bench_window: no working directory\n");
        return 1;
    }
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setUsbTiming(true);
    const auto boards = bus.addPreset(DEV_DOUBLE);
    const int restartMs = boards.first()->restartDelayMs();

    const QString path = QDir(work.path()).filePath(QStringLiteral("bench.fenlark"));
    const FirmwareFileBuilder file(kVersion, FirmwareFileBuilder::simulatedImage(kVersion, FirmwareImage::kCapacity));
    if (!file.write(path, SimKeys::keySet().kFirmwareFileKey)) {
        std::fprintf(stderr, "bench_window: cannot write %s\n", qPrintable(path));
        return 1;
    }
    QuietTips tips;
    FixedChooser chooser(path);

    std::vector<double> transfers;
    std::vector<double> backs;
    {
        BenchWindow window;
        window.show();
        if (!waitFor([&] { return window.shown(); })) {
            std::fprintf(stderr, "bench_window: the double controller did not connect\n");
            return 1;
        }
        waitFor([&] { return !window.usbMonitor->isRunning(); });
        for (int i = 0; i < runs; ++i) {
            Run run;
            if (!upgradeOnce(window, &run))
                return 1;
            transfers.push_back(run.transfer);
            backs.push_back(run.back);
        }
    }
    print("firmware_window", median(transfers), kTransferFloorMs);
    print("firmware_back", median(backs),
          kTransferFloorMs + restartMs + ScanTiming::kSettleAfterUpgradeMs + kConnectDoubleFloorMs);
    bus.clear();
    return 0;
}
