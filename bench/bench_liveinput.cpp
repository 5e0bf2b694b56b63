// The key-test view against a simulated double controller in USB timing
// mode, offscreen: the program's window, and its floor, each in processes
// of their own, started in turn (product, floor, product, floor, ...); the
// figures are the medians over the runs.
//
// The floor (liveinputfloor.h) is the bare generated form with the
// program's fonts and sheets, set into the connected state, fed by two
// bare workers on the same boards: it shows the same reports of the same
// input script with the cheapest plain Qt calls that give the program's
// pixels (only the widgets on screen, a sheet or text set only when it
// changes, the bars' values with a queued repaint, OpaqueOverParent).
//
// Prints one line per figure: name measured floor ratio.
//   cpu_idle          the process's CPU time per second of wall time, as %
//                     of one core, the window shown and connected, the boards
//                     still; floor: the same two boards polled by two bare
//                     workers, no window, in the same process before it
//   cpu_script        the same with the input script playing on both boards;
//                     floor: the bare form's process showing the script
//   cpu_script_workers  the window's cpu_script against the bare workers
//                     with the script playing (for information: no view of
//                     the input costs less, none that shows it gets near)
//   wakeups_idle      the process's voluntary context switches per second
//                     (each a thread woken from a wait) in the cpu_idle
//                     window; floor: the bare workers' in theirs
//   key_to_paint_ms   the median over the presses of (the paint of the key's
//                     indicator in its pressed style - the worker's
//                     EXEC_INPUT_CHANGED of the same press, taken in the
//                     worker's thread); floor: the same for the bare form;
//                     each press comes at a random point of the poll's cycle
//   bench_liveinput [runs] [presses] [seconds]   default 3 runs of each,
//                     100 presses, 30 s per CPU figure (shorter windows vary
//                     several times between runs)
//   bench_liveinput --pixels   once: whether the floor's live-input widgets
//                     paint the program's pixels, after the same input
//   bench_liveinput --profile-product|--profile-floor [seconds]   one
//                     process, no figures: connected, then the input script
//                     for 10 s (default), played inside playScriptForProfile
//                     alone, for an instruction count of the GUI thread's
//                     per-report work under callgrind:
//                       valgrind --tool=callgrind --collect-atstart=no
//                         --toggle-collect='*playScriptForProfile*'
//                         bench_liveinput --profile-product
//                     (ShowLiveInput's, or BareLiveView::show's, calls are
//                     the reports shown); with BENCH_COUNT_EVENTS set, the
//                     span's events by type and object on the error stream

#include "benchsupport.h"
#include "elaapplication.h"
#include "executeresult.h"
#include "formsetup.h"
#include "inputscript.h"
#include "inputscriptplayer.h"
#include "liveinputfloor.h"
#include "liveinputstyle.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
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
constexpr const char *kProductArg = "--product";
constexpr const char *kFloorArg = "--floor";
constexpr const char *kPixelsArg = "--pixels";
constexpr const char *kProfileProductArg = "--profile-product";
constexpr const char *kProfileFloorArg = "--profile-floor";
constexpr const char *kCountEventsVariable = "BENCH_COUNT_EVENTS";
// Under an instruction counter everything runs tens of times slower.
constexpr int kProfileWaitMs = 20 * kWaitMs;

// What a report changes on screen, in both programs.
const char *const kLiveWidgets[] = {"labelB1",
                                    "labelB2",
                                    "labelB3",
                                    "labelB4",
                                    "labelB5",
                                    "labelB6",
                                    "labelB7",
                                    "labelB8",
                                    "labelB9",
                                    "labelB10",
                                    "labelB11",
                                    "labelB12",
                                    "labelB13",
                                    "labelB14",
                                    "labelE1",
                                    "labelE2",
                                    "labelE3",
                                    "labelE4",
                                    "labelFN1",
                                    "labelFN2",
                                    "label1PTurntable",
                                    "label2PTurntable",
                                    "label1PTurntablePS2Mode",
                                    "label2PTurntablePS2Mode",
                                    "progressBarPS21P",
                                    "progressBarPS22P"};

struct Usage
{
    double cpuSeconds = 0;
    double guiCpuSeconds = 0; // the GUI thread's alone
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
    timespec thread{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    u.guiCpuSeconds = double(thread.tv_sec) + double(thread.tv_nsec) / 1e9;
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
    double guiCpuPercent = 0;     // the GUI thread's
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
    rates.guiCpuPercent = (after.guiCpuSeconds - before.guiCpuSeconds) / seconds * 100.0;
    rates.wakeupsPerSecond = double(after.wakeups - before.wakeups) / seconds;
    return rates;
}

void stillBoards(const QList<BoardPtr> &boards)
{
    for (const BoardPtr &board : boards)
        InputScript::apply(*board, InputScript::Frame());
}

Rates scriptRates(const QList<BoardPtr> &boards, int ms)
{
    InputScriptPlayer player(boards);
    player.start();
    spinFor(500);
    const Rates rates = ratesOver(ms);
    player.stop();
    stillBoards(boards);
    return rates;
}

struct CpuFigures
{
    double idle = 0;
    double script = 0;
    double scriptGui = 0;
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
    const Rates script = scriptRates(boards, ms);
    figures.script = script.cpuPercent;
    figures.scriptGui = script.guiCpuPercent;
    return figures;
}

// Two bare workers polling the boards, no window; each has read its board.
class BareWorkers
{
public:
    bool start(const QList<BoardPtr> &boards, int timeoutMs = kWaitMs)
    {
        SimulatedBus &bus = SimulatedBus::instance();
        for (int side = 0; side < 2; ++side) {
            workers[side] = std::make_unique<UsbHandleThread>(nullptr);
            UsbHandleThread *w = workers[side].get();
            w->role = uint32_t(side);
            w->deviceKind = 0;
            w->devicePath = bus.pathOf(boards[side]);
            QObject::connect(
                w, &UsbHandleThread::SendExecuteResult, w,
                [this](quint8 code) {
                    if (code == EXEC_PARAMS_READ)
                        ++m_read;
                },
                Qt::DirectConnection);
            w->SetState(&UsbHandleThread::ThreadReconnectUsb);
            w->start();
        }
        return spinUntil([this] { return m_read.load() >= 2; }, timeoutMs);
    }
    ~BareWorkers()
    {
        for (auto &w : workers) {
            if (w)
                w->StopThread();
        }
    }
    std::unique_ptr<UsbHandleThread> workers[2];

private:
    std::atomic<int> m_read{0};
};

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

// The median over the presses of labelB1's paint in its pressed style less
// the worker's report of the same press; -1 when a press was never painted.
double pressToPaintAfterReport(const UsbHandleThread *worker, QWidget *window, const BoardPtr &board, int presses)
{
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> reportedAt{0};
    QObject context;
    QObject::connect(worker, &UsbHandleThread::SendExecuteResult, &context,
                     [&](quint8 code) {
                         if (code == EXEC_INPUT_CHANGED && armed.exchange(false))
                             reportedAt.store(Clock::now().time_since_epoch().count());
                     },
                     Qt::DirectConnection);
    PaintWatch watch(byName<QLabel>(window, "labelB1"));
    std::vector<double> afterReport;
    for (int i = 0; i < presses; ++i) {
        for (bool pressed : {true, false}) {
            // Not right after the last poll: anywhere in the cycle.
            spinFor(int(QRandomGenerator::global()->bounded(kPollCycleMs)));
            watch.arm(LiveInputStyle::indicator(pressed));
            armed.store(true);
            board->setKey(kKeyByte, pressed);
            if (!spinUntil([&watch] { return watch.painted(); }, kWaitMs))
                return -1;
            if (pressed)
                afterReport.push_back(msBetween(Clock::time_point(Clock::duration(reportedAt.load())), watch.at()));
        }
    }
    return median(afterReport);
}

// The same input on both boards, a sustained turn included; `shown` says
// when both programs' views show it.
bool playFixedInput(const QList<BoardPtr> &boards, const std::function<bool(int, const BoardPtr &)> &shown)
{
    const auto bothShown = [&] { return shown(0, boards[0]) && shown(1, boards[1]); };
    for (int step = 0; step < 3; ++step) {
        for (const BoardPtr &board : boards) {
            board->setKey(2, step != 1);
            board->setKey(4, true);
            board->setKey(board->config().runRole == 0 ? 9 : 0, step == 2);
            board->setKey(10, step == 2);
            board->setTurntable(step == 1 ? 2 : 3, uint8_t(100 + 10 * step));
            board->setCounter(uint16_t(0x0100 + step));
        }
        if (!spinUntil(bothShown, kWaitMs))
            return false;
    }
    // Every paint asked for is done.
    spinFor(200);
    return true;
}

// The live widgets' own paint, one under the other, and then the preview
// group box as a whole.
bool grabLiveArea(QWidget *window, const QString &file)
{
    QList<QImage> images;
    int width = 0;
    int height = 0;
    for (const char *name : kLiveWidgets) {
        images.append(byName<QWidget>(window, name)->grab().toImage());
        width = std::max(width, images.last().width());
        height += images.last().height();
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage &image : images) {
        painter.drawImage(0, y, image);
        y += image.height();
    }
    painter.end();
    return sheet.save(file) && byName<QWidget>(window, "groupBox_6")->grab().save(file + QStringLiteral(".preview.png"));
}

bool showsInput(const UsbHandleThread *worker, const BoardPtr &board)
{
    const auto input = board->liveInput();
    bool same = false;
    worker->readRecord([&] { same = std::memcmp(worker->liveInputShown, input.data(), 32) == 0; });
    return same;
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

void printRaw(const char *name, double value)
{
    std::printf("%s %.4f\n", name, value);
}

struct Args
{
    int presses = 100;
    int seconds = 30;
    QString grab; // a file: the live area after the fixed input, no figures
    bool profile = false; // the script alone, for an instruction counter
};

// Counts the events of every object in the profiled span, by type and
// object name: what the two programs do besides their handlers.
class EventCount : public QObject
{
public:
    QHash<QString, int> counts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QString name = watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                             : watched->objectName();
        ++counts[QString::number(int(event->type())) + QLatin1Char(' ') + name];
        return false;
    }
};

// The one span an instruction counter collects (see the header comment):
// the script played for `ms` on the GUI thread's event loop.
__attribute__((noinline)) void playScriptForProfile(const QList<BoardPtr> &boards, int ms)
{
    InputScriptPlayer player(boards);
    EventCount count;
    const bool counting = qEnvironmentVariableIsSet(kCountEventsVariable);
    if (counting)
        qApp->installEventFilter(&count);
    player.start();
    spinFor(ms);
    player.stop();
    if (!counting)
        return;
    qApp->removeEventFilter(&count);
    for (auto it = count.counts.cbegin(); it != count.counts.cend(); ++it)
        std::fprintf(stderr, "events %s %d\n", qPrintable(it.key()), it.value());
}

int runProduct(const QList<BoardPtr> &boards, const Args &args)
{
    const int ms = args.seconds * 1000;
    if (args.grab.isEmpty() && !args.profile) {
        BareWorkers bare;
        if (!bare.start(boards)) {
            std::fprintf(stderr, "the bare workers did not connect\n");
            return 1;
        }
        const CpuFigures workers = measureCpu(boards, ms);
        printRaw("workers_idle", workers.idle);
        printRaw("workers_script", workers.script);
        printRaw("workers_wakeups_idle", workers.idleWakeups);
    }
    VELTRIXoptions window(nullptr, QStringLiteral("1"));
    window.show();
    if (!spinUntil([&window] { return windowConnected(window); }, args.profile ? kProfileWaitMs : kWaitMs)) {
        std::fprintf(stderr, "the window did not connect\n");
        return 1;
    }
    if (args.profile) {
        playScriptForProfile(boards, ms);
        return 0;
    }
    if (!args.grab.isEmpty()) {
        const bool shown = playFixedInput(
            boards, [&window](int side, const BoardPtr &board) { return showsInput(window.workerOf(quint8(side)), board); });
        return shown && grabLiveArea(&window, args.grab) ? 0 : 1;
    }
    const CpuFigures shown = measureCpu(boards, ms);
    const double afterReport = pressToPaintAfterReport(window.workerOf(0), &window, boards[0], args.presses);
    if (afterReport < 0) {
        std::fprintf(stderr, "a press was never painted\n");
        return 1;
    }
    printRaw("window_idle", shown.idle);
    printRaw("window_script", shown.script);
    printRaw("window_script_gui", shown.scriptGui);
    printRaw("window_wakeups_idle", shown.idleWakeups);
    printRaw("window_paint_after_report", afterReport);
    return 0;
}

int runFloor(const QList<BoardPtr> &boards, const Args &args)
{
    QMainWindow window;
    Ui_VELTRIXoptions form;
    setupForm(&form, &window);
    BareLiveView view(&window, &form);
    window.show();
    BareWorkers bare;
    if (!bare.start(boards, args.profile ? kProfileWaitMs : kWaitMs)) {
        std::fprintf(stderr, "the bare workers did not connect\n");
        return 1;
    }
    for (int side = 0; side < 2; ++side)
        view.watch(bare.workers[side].get(), side);
    const auto viewShows = [&view](int side, const BoardPtr &board) { return view.shows(side, board->liveInput().data()); };
    // The first report of each board, as the window's first after connecting.
    for (const BoardPtr &board : boards)
        board->setCounter(1);
    if (!spinUntil([&] { return viewShows(0, boards[0]) && viewShows(1, boards[1]); },
                   args.profile ? kProfileWaitMs : kWaitMs)) {
        std::fprintf(stderr, "the bare form showed no report\n");
        return 1;
    }
    if (args.profile) {
        playScriptForProfile(boards, args.seconds * 1000);
        return 0;
    }
    if (!args.grab.isEmpty())
        return playFixedInput(boards, viewShows) && grabLiveArea(&window, args.grab) ? 0 : 1;
    const Rates script = scriptRates(boards, args.seconds * 1000);
    printRaw("floor_script", script.cpuPercent);
    printRaw("floor_script_gui", script.guiCpuPercent);
    const double afterReport = pressToPaintAfterReport(bare.workers[0].get(), &window, boards[0], args.presses);
    if (afterReport < 0) {
        std::fprintf(stderr, "a press was never painted\n");
        return 1;
    }
    printRaw("floor_paint_after_report", afterReport);
    return 0;
}

// One child run of this benchmark: its figures by name, empty when it failed.
QHash<QByteArray, double> runChild(const char *role, const Args &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = {QLatin1String(role), QString::number(args.presses), QString::number(args.seconds)};
    if (!args.grab.isEmpty())
        arguments << args.grab;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QHash<QByteArray, double> figures;
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            figures.insert(words[0], words[1].toDouble());
    }
    if (figures.isEmpty())
        figures.insert("ran", 1);
    return figures;
}

int comparePixels()
{
    QTemporaryDir dir;
    Args args;
    args.grab = dir.filePath(QStringLiteral("product.png"));
    const bool product = !runChild(kProductArg, args).isEmpty();
    const QString productFile = args.grab;
    args.grab = dir.filePath(QStringLiteral("floor.png"));
    if (!product || runChild(kFloorArg, args).isEmpty()) {
        std::fprintf(stderr, "a run did not show the fixed input\n");
        return 1;
    }
    const auto differing = [](const QString &a, const QString &b) {
        const QImage one = QImage(a).convertToFormat(QImage::Format_RGB32);
        const QImage other = QImage(b).convertToFormat(QImage::Format_RGB32);
        if (one.size() != other.size())
            return -1;
        int count = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x)
                count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
        return count;
    };
    std::printf("live_widgets_differing_pixels %d\n", differing(productFile, args.grab));
    std::printf("preview_differing_pixels %d\n",
                differing(productFile + QStringLiteral(".preview.png"), args.grab + QStringLiteral(".preview.png")));
    return 0;
}

int drive(int runs, const Args &args)
{
    std::vector<double> windowIdle, windowScript, wakeups, workersIdle, workersScript, workersWakeups, floorScript, windowPaint,
        floorPaint;
    for (int run = 0; run < runs; ++run) {
        const QHash<QByteArray, double> product = runChild(kProductArg, args);
        const QHash<QByteArray, double> floor = runChild(kFloorArg, args);
        if (product.isEmpty() || floor.isEmpty()) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        windowIdle.push_back(product.value("window_idle"));
        windowScript.push_back(product.value("window_script"));
        wakeups.push_back(product.value("window_wakeups_idle"));
        workersIdle.push_back(product.value("workers_idle"));
        workersScript.push_back(product.value("workers_script"));
        workersWakeups.push_back(product.value("workers_wakeups_idle"));
        windowPaint.push_back(product.value("window_paint_after_report"));
        floorScript.push_back(floor.value("floor_script"));
        floorPaint.push_back(floor.value("floor_paint_after_report"));
        // Each pair on the error stream: how far the machine's load moved them.
        std::fprintf(stderr, "run %d: cpu_script %.2f %.2f (GUI thread %.2f %.2f) key_to_paint_ms %.3f %.3f\n", run + 1,
                     windowScript.back(), floorScript.back(), product.value("window_script_gui"), floor.value("floor_script_gui"),
                     windowPaint.back(), floorPaint.back());
    }
    Bench::printFigure("cpu_idle", median(windowIdle), median(workersIdle));
    Bench::printFigure("cpu_script", median(windowScript), median(floorScript));
    Bench::printFigure("cpu_script_workers", median(windowScript), median(workersScript));
    Bench::printFigure("wakeups_idle", median(wakeups), median(workersWakeups));
    Bench::printFigure("key_to_paint_ms", median(windowPaint), median(floorPaint));
    return 0;
}

int runChildRole(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    Args args;
    const bool floor = std::strcmp(argv[1], kFloorArg) == 0 || std::strcmp(argv[1], kProfileFloorArg) == 0;
    args.profile = std::strcmp(argv[1], kProfileProductArg) == 0 || std::strcmp(argv[1], kProfileFloorArg) == 0;
    if (args.profile) {
        args.seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    } else {
        args.presses = argc > 2 ? std::max(1, atoi(argv[2])) : args.presses;
        args.seconds = argc > 3 ? std::max(1, atoi(argv[3])) : args.seconds;
        args.grab = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    }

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
    return floor ? runFloor(boards, args) : runProduct(boards, args);
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::fineTimerSlack();
    if (argc > 1) {
        for (const char *role : {kProductArg, kFloorArg, kProfileProductArg, kProfileFloorArg}) {
            if (std::strcmp(argv[1], role) == 0)
                return runChildRole(argc, argv);
        }
    }
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kPixelsArg) == 0)
        return comparePixels();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    Args args;
    args.presses = argc > 2 ? std::max(1, atoi(argv[2])) : args.presses;
    args.seconds = argc > 3 ? std::max(1, atoi(argv[3])) : args.seconds;
    return drive(runs, args);
}
