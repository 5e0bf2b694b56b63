// Start-up to the first painted main window, offscreen at 96 dpi, and on
// to a simulated double controller connected and shown.
//
// Prints, one figure per line (name value unit):
//   startup           veltrixoptions-simulated, process start to first paint
//   bare_form         the same for bench_bareform: the application object
//                     and the bare generated form on a QMainWindow, shown,
//                     started as the program starts (no OpenGL integration)
//   ratio             startup / bare_form
//   peak_memory       the simulated program's peak resident set at first paint
//   bare_form_peak_memory
//   startup_xvfb, bare_form_xvfb, ratio_xvfb, peak_memory_xvfb,
//   bare_form_peak_memory_xvfb  the same under an X server of its own
//                     (Xvfb, xcb platform), where Qt loads its OpenGL
//                     integration unless told not to: both programs turn it
//                     off; none without Xvfb
//   phase_*           where the time goes, in a fresh process of this
//                     benchmark that starts as the program does; the phases
//                     follow each other, so they add up to phases_total:
//                     process_start (exec and loading until main),
//                     application (the DPI choice, QApplication and the
//                     simulated boards), fonts (the kit), window_construction,
//                     first_paint (show to the first paint, with the style
//                     sheets' polish)
//   phases_total      that process's start to its first paint
//   connected         veltrixoptions-simulated, process start to its
//                     "connected" line: both boards of its double controller
//                     (USB timing mode) connected and their controls refreshed
//   connected_floor   the scan's start (startup less the window's first
//                     paint) + the settle wait (ScanTiming::kSettleMs,
//                     2000 ms) + the scan's handshakes
//                     (2 interfaces x 4 exchanges x 2 ms) + the connection of
//                     both sides (bench_device's connect_double floor, 198 ms)
//   connected_ratio   connected / connected_floor
//   refresh           the window's handling of one side's configuration
//                     read (EXEC_PARAMS_READ: layout, the two-board check,
//                     the controls refreshed from the record) on a connected
//                     double controller, from the start of its delivery to
//                     its end (median of both sides over 20 scan passes, every
//                     value of both boards' configurations moved between
//                     passes), in a process of its own
//
// Both programs report their first paint through VELTRIX_REPORT_FIRST_PAINT.
// Every run gets its own temporary HOME, XDG directories and working
// directory, so the user's settings and a running instance play no part.
//   bench_startup [runs]      default 5 runs each; medians are printed

#include "applicationstartup.h"
#include "benchsupport.h"
#include "elaapplication.h"
#include "executeresult.h"
#include "firstpaintreport.h"
#include "programvariant.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "tippresenter.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

const char kPhasesArg[] = "--phases";
const char kRefreshArg[] = "--refresh";

struct Run
{
    double ms = -1;
    qint64 peakKb = -1;
    double connectedMs = -1;
};

// The scan's handshakes and the connection of both sides of a double
// controller at 2 ms per exchange, after the scan's settle wait (the
// product's own, so the floor follows it).
constexpr double kSettleMs = ScanTiming::kSettleMs;
using Bench::kConnectDoubleFloorMs;
using Bench::kScanHandshakesMs;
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

// The system's monotonic clock, the same in every process.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A private sandbox per run: HOME, XDG directories, working directory with
// the shipped language pack.
// An empty display: offscreen; otherwise that X display (xcb).
QProcessEnvironment sandboxEnvironment(const QTemporaryDir &sandbox, const QString &display = QString())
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    // Each program makes its own choice of OpenGL integration.
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(FirstPaintReport::kVariable), QStringLiteral("1"));
    return environment;
}

// Starts `program`, waits for its first-paint line, reads its peak memory,
// waits for its connected line when asked, and ends it.
Run timeToFirstPaint(const QString &program, const QStringList &arguments, bool untilConnected = false,
                     const QString &display = QString())
{
    QTemporaryDir sandbox;
    QProcess process;
    process.setProcessEnvironment(sandboxEnvironment(sandbox, display));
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

// An X server of its own for the xcb runs (Xvfb, 24-bit, the window's
// size fits); it says its display number on its standard output.
class XServer
{
public:
    bool start()
    {
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(10000))
            number += m_process.readAllStandardOutput();
        m_display = number.trimmed().isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return !m_display.isEmpty();
    }
    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// First paint and peak memory of both programs on one platform.
struct StartupFigures
{
    std::vector<double> startup, bare, peak, barePeak, connected;
};

bool measureStartup(int runs, const QString &display, StartupFigures *f)
{
    const bool offscreen = display.isEmpty();
    for (int i = 0; i < runs; ++i) {
        const Run program = timeToFirstPaint(QStringLiteral(VELTRIX_SIMULATED_PROGRAM), {}, offscreen, display);
        const Run form = timeToFirstPaint(QStringLiteral(VELTRIX_BARE_FORM_PROGRAM), {}, false, display);
        if (program.ms < 0 || form.ms < 0) {
            std::fprintf(stderr, "bench_startup: a program did not report its first paint\n");
            return false;
        }
        if (offscreen && program.connectedMs < 0) {
            std::fprintf(stderr, "bench_startup: the simulated program did not report its boards connected\n");
            return false;
        }
        f->connected.push_back(program.connectedMs);
        f->startup.push_back(program.ms);
        f->bare.push_back(form.ms);
        f->peak.push_back(double(program.peakKb));
        f->barePeak.push_back(double(form.peakKb));
    }
    return true;
}

void printStartup(const StartupFigures &f, const char *suffix)
{
    const auto name = [suffix](const char *base) { return QByteArray(base) + suffix; };
    print(name("startup").constData(), median(f.startup), "ms");
    print(name("bare_form").constData(), median(f.bare), "ms");
    std::printf("%s %.2f x\n", name("ratio").constData(), median(f.startup) / median(f.bare));
    print(name("peak_memory").constData(), median(f.peak), "kB");
    print(name("bare_form_peak_memory").constData(), median(f.barePeak), "kB");
}

// --- child roles --------------------------------------------------------------

// Moves every value of the board's configuration by one step, and back on
// the next run, so that each refresh changes what the widgets show.
void alternate(SimulatedBoard &board, int run)
{
    BoardConfig config = board.config();
    const int step = run % 2 ? 1 : -1;
    const auto moved = [step](int value, int low, int high) {
        const int next = value + step;
        return next < low || next > high ? value : next;
    };
    for (int i = 0; i < kGlobalParamCount; ++i) {
        const int low = config.globalParamMin[size_t(i)];
        const int high = config.globalParamMax[size_t(i)];
        config.globalParam[size_t(i)] = uint16_t(moved(config.globalParam[size_t(i)], low, high));
        for (int m = 0; m < kModeCount; ++m) {
            config.modeParam[size_t(m)][size_t(i)] = uint16_t(moved(config.modeParam[size_t(m)][size_t(i)], low, high));
            config.modeParamMask[size_t(m)][size_t(i)] ^= 1;
        }
    }
    for (auto &block : config.modeKeyMap) {
        for (uint8_t &byte : block)
            byte ^= 1;
    }
    for (uint8_t &level : config.weightLevels)
        level = uint8_t(moved(level, 0, 100));
    board.setConfig(config);
}

// Notes when the delivery of each queued call to the window begins. A call
// queued right behind the window's for the same result runs once the
// window's has returned: the time since then is the window's handling.
class DeliveryClock : public QObject
{
public:
    explicit DeliveryClock(QObject *window) { window->installEventFilter(this); }
    double msSinceLastDelivery() const { return m_started.nsecsElapsed() / 1e6; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            m_started.start();
        return false;
    }

private:
    QElapsedTimer m_started;
};

// Counts the tips: one shown while reads are timed would have run a nested
// event loop inside the handling.
class CountingPresenter : public TipPresenter
{
public:
    CountingPresenter() { install(this); }
    void showTip(QWidget *, const Tip &) override { ++shown; }
    int askQuestion(QWidget *, const Tip &) override
    {
        ++shown;
        return 0;
    }
    int askChoice(QWidget *, const Tip &) override
    {
        ++shown;
        return 0;
    }
    int shown = 0;
};

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The window's handling of one side's read, median over both sides of a
// simulated double controller, each read brought by a scan pass as a hot
// plug starts it; -1 when it did not connect or a read was not handled.
double refreshMs()
{
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(true);
    const QList<std::shared_ptr<SimulatedBoard>> boards = bus.addPreset(DEV_DOUBLE);
    ScanTiming::setInitialDivisor(20);
    CountingPresenter tips;
    VELTRIXoptions window(nullptr, QStringLiteral("1"));
    const auto connected = [&window] {
        return window.sidesStarted() == 3 && window.sidesRefreshed() == 3 && !window.scanThread()->isRunning();
    };
    if (!waitUntil(connected))
        return -1;

    DeliveryClock delivery(&window);
    std::vector<double> runs;
    QObject context;
    for (quint8 side = 0; side < 2; ++side) {
        // Connected after the window's own connection, so queued right
        // behind the window's call for the same result.
        const UsbHandleThread *worker = window.workerOf(side);
        const auto handled = [&, worker](quint8 code, quint8, quint32 ticket) {
            if (code == EXEC_PARAMS_READ && UsbHandleThread::ticketSession(ticket) == worker->currentSession())
                runs.push_back(delivery.msSinceLastDelivery());
        };
        QObject::connect(worker, &UsbHandleThread::SendExecuteResult, &context, handled);
    }
    for (int i = 0; i < 20; ++i) {
        for (const std::shared_ptr<SimulatedBoard> &board : boards)
            alternate(*board, i);
        const size_t expected = runs.size() + 2;
        window.UsbPlugIn(QString());
        if (!waitUntil([&] { return runs.size() >= expected && connected(); }))
            return -1;
    }
    return tips.shown == 0 ? median(runs) : -1;
}

// The program's start-up, step by step as main and the window take it,
// each phase timed from the end of the one before; the first from the
// parent's start of this process (its monotonic time in argv[2]).
int phases(int argc, char **argv)
{
    qint64 last = argc > 2 ? QByteArray(argv[2]).toLongLong() : monotonicNs();
    const qint64 first = last;
    const auto lap = [&last](const char *name) {
        const qint64 now = monotonicNs();
        print(name, (now - last) / 1e6, "ms");
        last = now;
    };
    lap("phase_process_start");

    const QString useDpi = ApplicationStartup::prepareProcess();
    QApplication app(argc, argv);
    ProgramVariant::prepare();
    lap("phase_application");

    ElaApplication::instance()->init();
    lap("phase_fonts");

    VELTRIXoptions window(nullptr, useDpi);
    lap("phase_window_construction");

    // Reported once the first painting pass (and its flush) is over, as
    // the program's first-paint line is.
    struct FirstPaint : QObject
    {
        QWidget *window = nullptr;
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == window) {
                seen = true;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
            return false;
        }
    } firstPaint;
    firstPaint.window = &window;
    app.installEventFilter(&firstPaint);
    window.show();
    app.exec();
    app.removeEventFilter(&firstPaint);
    lap("phase_first_paint");
    print("phases_total", (last - first) / 1e6, "ms");
    return 0;
}

int refresh(int argc, char **argv)
{
    QApplication app(argc, argv);
    ElaApplication::instance()->init();
    print("refresh", refreshMs(), "ms");
    return 0;
}

// Runs this benchmark in `role` in a fresh sandbox; its output, or empty
// when it failed.
QByteArray runChild(const char *role, const QStringList &more = {})
{
    QTemporaryDir sandbox;
    QProcess child;
    child.setProcessEnvironment(sandboxEnvironment(sandbox));
    child.setWorkingDirectory(sandbox.path() + QStringLiteral("/cwd"));
    child.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments = {QLatin1String(role)};
    arguments << more;
    if (more.isEmpty() && std::strcmp(role, kPhasesArg) == 0)
        arguments << QString::number(monotonicNs());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QByteArray();
    return child.readAllStandardOutput();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::fineTimerSlack();
    if (argc > 1 && std::strcmp(argv[1], kPhasesArg) == 0)
        return phases(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kRefreshArg) == 0)
        return refresh(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    StartupFigures offscreen;
    if (!measureStartup(runs, QString(), &offscreen))
        return 1;
    printStartup(offscreen, "");
    const std::vector<double> &startup = offscreen.startup;
    const std::vector<double> &connected = offscreen.connected;

    // Under X11 too, where Qt would load the OpenGL libraries.
    XServer x;
    StartupFigures xvfb;
    if (!x.start())
        std::fprintf(stderr, "bench_startup: no Xvfb, no _xvfb figures\n");
    else if (measureStartup(runs, x.display(), &xvfb))
        printStartup(xvfb, "_xvfb");

    // Where the time goes, in a fresh process started the same way.
    const QByteArray phaseLines = runChild(kPhasesArg);
    if (phaseLines.isEmpty()) {
        std::fprintf(stderr, "bench_startup: the phase run failed\n");
        return 1;
    }
    std::fputs(phaseLines.constData(), stdout);

    // The scan starts when the window's construction ends, just before its
    // first paint.
    double firstPaintMs = 0;
    for (const QByteArray &line : phaseLines.split('\n')) {
        if (line.startsWith("phase_first_paint "))
            firstPaintMs = line.split(' ').value(1).toDouble();
    }
    const double floor = median(startup) - firstPaintMs + kSettleMs + kScanHandshakesMs + kConnectDoubleFloorMs;
    print("connected", median(connected), "ms");
    print("connected_floor", floor, "ms");
    std::printf("connected_ratio %.3f x\n", median(connected) / floor);

    const QByteArray refreshLine = runChild(kRefreshArg);
    if (refreshLine.isEmpty()) {
        std::fprintf(stderr, "bench_startup: the refresh run failed\n");
        return 1;
    }
    std::fputs(refreshLine.constData(), stdout);
    return 0;
}
