// The key-test view against a simulated double controller in USB timing
// mode, the window in this process, offscreen.
//
// Prints one line per figure: name measured floor ratio.
//   cpu_idle          the process's CPU time per second of wall time, as %
//                     of one core, the window shown and connected, the boards
//                     still; floor: the same two boards polled by two bare
//                     workers, no window, in the same process before it
//   cpu_script        the same with the input script playing on both boards
//   wakeups_idle      the process's voluntary context switches per second
//                     (each a thread woken from a wait) in the cpu_idle
//                     window; floor: the bare workers' in theirs
//   key_to_paint_ms   the median over the presses, from SimulatedBoard::setKey
//                     to the paint of the key's indicator in its pressed
//                     style; floor: to the worker's EXEC_INPUT_CHANGED of the
//                     same press (direct connection), in the same runs; each
//                     press comes at a random point of the poll's cycle
//   bench_liveinput [presses] [seconds]   default 100 presses, 30 s per CPU
//                     figure (shorter windows vary several times between runs)

#include "benchsupport.h"
#include "elaapplication.h"
#include "executeresult.h"
#include "inputscript.h"
#include "inputscriptplayer.h"
#include "liveinputstyle.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "usbhandlethread.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bench::byName;
using Bench::Clock;
using Bench::median;
using Bench::msBetween;
using BoardPtr = std::shared_ptr<SimulatedBoard>;

constexpr int kKeyByte = 2;       // key 1 of the 1P board: labelB1
constexpr int kPollCycleMs = 35;  // side 0's poll: its exchange and 30 ms
constexpr int kWaitMs = 60000;

struct Usage
{
    double cpuSeconds = 0;
    long wakeups = 0;   // voluntary context switches of every thread
};

Usage usageNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Usage u;
    u.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    u.wakeups = usage.ru_nvcsw;
    return u;
}

// Runs the event loop until `done` holds or `timeoutMs` passed, sleeping
// while there is nothing to do.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;   // a condition set from another thread posts no event
    wake.start(20);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Rates
{
    double cpuPercent = 0;        // CPU time per wall time, in % of one core
    double wakeupsPerSecond = 0;
};

// Over `ms` of the event loop.
Rates ratesOver(int ms)
{
    const Usage before = usageNow();
    const auto wallBefore = Clock::now();
    spinFor(ms);
    const Usage after = usageNow();
    const double seconds = msBetween(wallBefore, Clock::now()) / 1000.0;
    Rates rates;
    rates.cpuPercent = (after.cpuSeconds - before.cpuSeconds) / seconds * 100.0;
    rates.wakeupsPerSecond = double(after.wakeups - before.wakeups) / seconds;
    return rates;
}

void stillBoards(const QList<BoardPtr> &boards)
{
    for (const BoardPtr &board : boards)
        InputScript::apply(*board, InputScript::Frame());
}

struct CpuFigures
{
    double idle = 0;
    double script = 0;
    double idleWakeups = 0;
};

CpuFigures measureCpu(const QList<BoardPtr> &boards, int ms)
{
    CpuFigures figures;
    stillBoards(boards);
    spinFor(500);
    const Rates idle = ratesOver(ms);
    figures.idle = idle.cpuPercent;
    figures.idleWakeups = idle.wakeupsPerSecond;
    InputScriptPlayer player(boards);
    player.start();
    spinFor(500);
    figures.script = ratesOver(ms).cpuPercent;
    player.stop();
    stillBoards(boards);
    return figures;
}

// The floor: two bare workers polling the same boards, no window.
bool bareWorkersCpu(const QList<BoardPtr> &boards, int ms, CpuFigures *figures)
{
    SimulatedBus &bus = SimulatedBus::instance();
    std::unique_ptr<UsbHandleThread> workers[2];
    std::atomic<int> read{0};
    for (int side = 0; side < 2; ++side) {
        workers[side] = std::make_unique<UsbHandleThread>(nullptr);
        UsbHandleThread *w = workers[side].get();
        w->role = uint32_t(side);
        w->deviceKind = 0;
        w->devicePath = bus.pathOf(boards[side]);
        QObject::connect(w, &UsbHandleThread::SendExecuteResult, w, [&read](quint8 code) {
            if (code == EXEC_PARAMS_READ)
                ++read;
        }, Qt::DirectConnection);
        w->SetState(&UsbHandleThread::ThreadReconnectUsb);
        w->start();
    }
    if (!spinUntil([&read] { return read.load() >= 2; }, kWaitMs))
        return false;
    *figures = measureCpu(boards, ms);
    for (auto &w : workers)
        w->StopThread();
    return true;
}

// Reports the paint of one label and the style it was painted in.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QLabel *label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }
    void arm(const QString &sheet)
    {
        m_sheet = sheet;
        m_painted = false;
    }
    bool painted() const { return m_painted; }
    Clock::time_point at() const { return m_at; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && !m_painted && m_label->styleSheet() == m_sheet) {
            m_at = Clock::now();
            m_painted = true;
        }
        return false;
    }

private:
    QLabel *m_label;
    QString m_sheet;
    bool m_painted = false;
    Clock::time_point m_at;
};

struct PressFigures
{
    double toPaint = 0;
    double toReport = 0;
};

bool measurePresses(const VELTRIXoptions &window, const BoardPtr &board, int presses, PressFigures *figures)
{
    // The worker's report of each press, taken in the worker's thread.
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> reportedAt{0};
    const UsbHandleThread *worker = window.workerOf(0);
    QObject context;
    QObject::connect(worker, &UsbHandleThread::SendExecuteResult, &context,
                     [&](quint8 code) {
                         if (code == EXEC_INPUT_CHANGED && armed.exchange(false))
                             reportedAt.store(Clock::now().time_since_epoch().count());
                     },
                     Qt::DirectConnection);
    PaintWatch watch(byName<QLabel>(&window, "labelB1"));
    std::vector<double> toPaint;
    std::vector<double> toReport;
    for (int i = 0; i < presses; ++i) {
        for (bool pressed : {true, false}) {
            // Not right after the last poll: anywhere in the cycle.
            spinFor(int(QRandomGenerator::global()->bounded(kPollCycleMs)));
            watch.arm(LiveInputStyle::indicator(pressed));
            armed.store(true);
            const auto start = Clock::now();
            board->setKey(kKeyByte, pressed);
            if (!spinUntil([&watch] { return watch.painted(); }, kWaitMs))
                return false;
            if (pressed) {
                toPaint.push_back(msBetween(start, watch.at()));
                toReport.push_back(msBetween(start, Clock::time_point(Clock::duration(reportedAt.load()))));
            }
        }
    }
    figures->toPaint = median(toPaint);
    figures->toReport = median(toReport);
    return true;
}

bool windowConnected(const VELTRIXoptions &window)
{
    for (quint8 side = 0; side < 2; ++side) {
        const UsbHandleThread *worker = window.workerOf(side);
        if (!worker || !worker->isConnected)
            return false;
    }
    // The first report of each board has been shown.
    return byName<QLabel>(&window, "label1PTurntablePS2Mode")->text() != QLatin1String("1P TT")
        && byName<QLabel>(&window, "label2PTurntablePS2Mode")->text() != QLatin1String("2P TT");
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::fineTimerSlack();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const int presses = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 30;

    // The window reads and writes its language pack in the working directory.
    QTemporaryDir sandbox;
    if (!sandbox.isValid() || !QDir::setCurrent(sandbox.path())) {
        std::fprintf(stderr, "no working directory\n");
        return 1;
    }
    ElaApplication::instance()->init();
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setUsbTiming(true);
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);

    CpuFigures floor;
    if (!bareWorkersCpu(boards, seconds * 1000, &floor)) {
        std::fprintf(stderr, "the bare workers did not connect\n");
        return 1;
    }

    VELTRIXoptions window(nullptr, QStringLiteral("1"));
    window.show();
    if (!spinUntil([&window] { return windowConnected(window); }, kWaitMs)) {
        std::fprintf(stderr, "the window did not connect\n");
        return 1;
    }
    const CpuFigures shown = measureCpu(boards, seconds * 1000);
    PressFigures press;
    if (!measurePresses(window, boards[0], presses, &press)) {
        std::fprintf(stderr, "a press was never painted\n");
        return 1;
    }
    Bench::printFigure("cpu_idle", shown.idle, floor.idle);
    Bench::printFigure("cpu_script", shown.script, floor.script);
    Bench::printFigure("wakeups_idle", shown.idleWakeups, floor.idleWakeups);
    Bench::printFigure("key_to_paint_ms", press.toPaint, press.toReport);
    return 0;
}
