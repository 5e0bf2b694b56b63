// Start-up to the first painted main window, offscreen at 96 dpi, and on
// to a simulated double controller connected and shown.
//
// Prints, one figure per line (name value unit):
//   startup           veltrixoptions-simulated, process start to first paint
//   baseline          the same for a program showing an empty QMainWindow
//   ratio             startup / baseline
//   peak_memory       the simulated program's peak resident set at first paint
//   baseline_peak_memory
//   connected         veltrixoptions-simulated, process start to its
//                     "connected" line: both boards of its double controller
//                     (USB timing mode) connected and their controls refreshed
//   connected_floor   the scan's start (startup less the window's first
//                     paint) + the 2000 ms settle wait + the scan's handshakes
//                     (2 interfaces x 4 exchanges x 2 ms) + the connection of
//                     both sides (bench_device's connect_double floor, 198 ms)
//   connected_ratio   connected / connected_floor
// and where the time goes, measured in a fresh process of this benchmark
// in start-up order (each step after the ones before it, as in the
// program): fonts, language_pack, form_build, style_sheets (the bare
// form's first polish and paint), workers_and_scan, window_construction
// and window_first_paint; then refresh, the window's refresh of one side's
// controls from a connected double controller's record (median of both
// sides, 20 runs each, every value of the record moved between runs).
//
// Both programs report their first paint through VELTRIX_REPORT_FIRST_PAINT.
// Every run gets its own temporary HOME, XDG directories and working
// directory, so the user's settings and a running instance play no part.
//   bench_startup [runs]      default 5 runs each; medians are printed

#include "benchsupport.h"
#include "elaapplication.h"
#include "firstpaintreport.h"
#include "languagepack.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedbus.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char kBaselineArg[] = "--baseline-window";
const char kPhasesArg[] = "--phases";

struct Run
{
    double ms = -1;
    qint64 peakKb = -1;
    double connectedMs = -1;
};

// The scan's handshakes and the connection of both sides of a double
// controller at 2 ms per exchange, after the scan's settle wait.
constexpr double kSettleMs = 2000;
constexpr double kScanHandshakesMs = 2 * 4 * 2.0;
using Bench::kConnectDoubleFloorMs;
using Bench::median;

qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A private sandbox per run: HOME, XDG directories, working directory with
// the shipped language pack.
QProcessEnvironment sandboxEnvironment(const QTemporaryDir &sandbox)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString root = sandbox.path();
    for (const char *sub : {"home", "config", "data", "cache", "runtime", "cwd"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::copy(QStringLiteral(VELTRIX_LANGUAGE_PACK), root + QStringLiteral("/cwd/languagepack.xml"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(FirstPaintReport::kVariable), QStringLiteral("1"));
    return environment;
}

// Starts `program`, waits for its first-paint line, reads its peak memory,
// waits for its connected line when asked, and ends it.
Run timeToFirstPaint(const QString &program, const QStringList &arguments, bool untilConnected = false)
{
    QTemporaryDir sandbox;
    QProcess process;
    process.setProcessEnvironment(sandboxEnvironment(sandbox));
    process.setWorkingDirectory(sandbox.path() + QStringLiteral("/cwd"));
    process.setStandardErrorFile(QProcess::nullDevice());

    Run run;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return run;
    QByteArray output;
    while (!output.contains(FirstPaintReport::kLine)) {
        if (!process.waitForReadyRead(60000))
            break;
        output += process.readAllStandardOutput();
    }
    if (output.contains(FirstPaintReport::kLine)) {
        run.ms = clock.nsecsElapsed() / 1e6;
        run.peakKb = peakResidentKb(process.processId());
    }
    const QByteArray connected = QByteArray(FirstPaintReport::kConnectedLine) + '\n';
    while (untilConnected && run.ms >= 0 && !output.contains(connected)) {
        if (!process.waitForReadyRead(60000))
            break;
        output += process.readAllStandardOutput();
    }
    if (untilConnected && output.contains(connected))
        run.connectedMs = clock.nsecsElapsed() / 1e6;
    process.kill();
    process.waitForFinished(30000);
    return run;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// --- child roles --------------------------------------------------------------

int baselineWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1900, 1000);
    FirstPaintReport::installIfRequested(&window);
    window.show();
    return app.exec();
}

// A window whose refresh the benchmark can call.
class RefreshProbe : public VELTRIXoptions
{
public:
    RefreshProbe() : VELTRIXoptions(nullptr, QStringLiteral("1")) {}
    bool connected() const
    {
        return connectStartedSides == 3 && refreshedSides == 3;
    }
    void refresh(quint8 side) { RefreshControls(side); }
    // Moves every value of the side's record by one step and back on the
    // next run, so that each refresh changes what the widgets show.
    void alternate(quint8 side, int run)
    {
        UsbHandleThread *worker = usbThreads[side];
        QMutexLocker lock(&worker->ioMutex);
        const int step = run % 2 ? 1 : -1;
        for (int i = 0; i < 25; ++i) {
            const auto moved = [&](uint16_t value) {
                const int next = int(value) + step;
                return uint16_t(next < worker->globalParamMin[i] || next > worker->globalParamMax[i] ? value : next);
            };
            worker->globalParam[i] = moved(worker->globalParam[i]);
            for (int m = 0; m < 6; ++m) {
                worker->modeParam[m][i] = moved(worker->modeParam[m][i]);
                worker->modeParamMask[m][i] ^= 1;
            }
        }
        for (auto &block : worker->modeKeyMap) {
            for (uint8_t &byte : block)
                byte ^= 1;
        }
        for (uint8_t &level : worker->turnableWeightLevel)
            level = uint8_t(level + step);
    }
};

// The refresh of one side's controls, median over both sides of a
// simulated double controller; -1 when it did not connect.
double refreshMs()
{
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(true);
    bus.addPreset(DEV_DOUBLE);
    ScanTiming::setInitialDivisor(20);
    RefreshProbe window;
    QElapsedTimer wait;
    wait.start();
    while (!window.connected() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window.connected())
        return -1;
    std::vector<double> runs;
    QElapsedTimer clock;
    for (int i = 0; i < 20; ++i) {
        for (quint8 side = 0; side < 2; ++side) {
            window.alternate(side, i);
            clock.start();
            window.refresh(side);
            runs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    return median(runs);
}

int phases(int argc, char **argv)
{
    QElapsedTimer clock;
    const auto lap = [&clock](const char *name) {
        print(name, clock.nsecsElapsed() / 1e6, "ms");
        clock.restart();
    };

    QApplication app(argc, argv);
    clock.start();
    ElaApplication::instance()->init();
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("English 中文 日本语"));
    lap("fonts");

    { LanguagePack pack; }
    lap("language_pack");

    {
        QMainWindow bare;
        Ui_VELTRIXoptions form;
        form.setupUi(&bare);
        lap("form_build");
        // Sheets are parsed and applied when the widgets are first polished.
        bare.grab();
        lap("style_sheets");
    }
    clock.restart();

    {
        UsbHandleThread side0(nullptr);
        UsbHandleThread side1(nullptr);
        UsbmonitorThread scan;
        lap("workers_and_scan");
    }
    clock.restart();

    auto window = std::make_unique<VELTRIXoptions>(nullptr, QStringLiteral("1"));
    lap("window_construction");
    window->grab();
    lap("window_first_paint");
    window.reset();

    print("refresh", refreshMs(), "ms");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBaselineArg) == 0)
        return baselineWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kPhasesArg) == 0)
        return phases(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<double> startup, baseline, peak, baselinePeak, connected;
    for (int i = 0; i < runs; ++i) {
        const Run program = timeToFirstPaint(QStringLiteral(VELTRIX_SIMULATED_PROGRAM), {}, true);
        const Run plain = timeToFirstPaint(QCoreApplication::applicationFilePath(), {QLatin1String(kBaselineArg)});
        if (program.ms < 0 || plain.ms < 0) {
            std::fprintf(stderr, "bench_startup: a program did not report its first paint\n");
            return 1;
        }
        if (program.connectedMs < 0) {
            std::fprintf(stderr, "bench_startup: the simulated program did not report its boards connected\n");
            return 1;
        }
        connected.push_back(program.connectedMs);
        startup.push_back(program.ms);
        baseline.push_back(plain.ms);
        peak.push_back(double(program.peakKb));
        baselinePeak.push_back(double(plain.peakKb));
    }
    print("startup", median(startup), "ms");
    print("baseline", median(baseline), "ms");
    std::printf("ratio %.2f x\n", median(startup) / median(baseline));
    print("peak_memory", median(peak), "kB");
    print("baseline_peak_memory", median(baselinePeak), "kB");

    // Where the time goes, in a fresh process run the same way.
    QTemporaryDir sandbox;
    QProcess child;
    child.setProcessEnvironment(sandboxEnvironment(sandbox));
    child.setWorkingDirectory(sandbox.path() + QStringLiteral("/cwd"));
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPhasesArg)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: the phase run failed\n");
        return 1;
    }
    const QByteArray phaseLines = child.readAllStandardOutput();
    std::fputs(phaseLines.constData(), stdout);

    // The scan starts when the window's construction ends, just before its
    // first paint.
    double firstPaintMs = 0;
    for (const QByteArray &line : phaseLines.split('\n')) {
        if (line.startsWith("window_first_paint "))
            firstPaintMs = line.split(' ').value(1).toDouble();
    }
    const double floor = median(startup) - firstPaintMs + kSettleMs + kScanHandshakesMs + kConnectDoubleFloorMs;
    print("connected", median(connected), "ms");
    print("connected_floor", floor, "ms");
    std::printf("connected_ratio %.3f x\n", median(connected) / floor);
    return 0;
}
