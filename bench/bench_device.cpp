// The device worker against the simulated bus in USB timing mode: reports
// move on 1 ms frames as a full-speed host schedules them (a request goes
// out at the next frame boundary, its reply comes in the next free IN frame
// after the board's work).
//
// Prints one line per operation: name measured_ms floor_ms ratio. A floor is
// 2 ms per exchange the protocol needs (one OUT frame and one IN frame) plus
// the waits the jobs prescribe:
//   connect_single     start to EXEC_PARAMS_READ of one board: 37 exchanges
//                      (handshake 4, model test 1, read-all 32) + the 50 ms
//                      wait before the open
//   connect_double     both sides of a double controller, start to the later
//                      EXEC_PARAMS_READ: side 0's 50 ms wait, then the two
//                      sessions one after the other under the open lock
//                      (side 1's 100 ms wait passes during side 0's session)
//   mode_param_write   ThreadSetModeParam, its first frame to its result: 3
//                      exchanges
//   mode_param_handover, _side1  SetState to the job's first frame, the worst
//                      of the runs, on side 0 of a single board and on side 1
//                      of a double controller. A ceiling, not a floor (the
//                      line ends in "ceiling"): the job waits at most for the
//                      poll exchange in flight and the poll's pause (30 ms on
//                      side 0, 43 ms on side 1), so the ratio must stay <= 1
//   firmware_transfer  a 102400-byte image, first frame to EXEC_UPGRADE_OK:
//                      1973 exchanges, nothing else
//   firmware_transfer_side0, _side1  both boards of a double controller
//                      upgraded at once, from the earlier first frame to each
//                      side's EXEC_UPGRADE_OK, against one side's floor: the
//                      two transfers run side by side on their own interfaces
//   host_turnaround_us the median, over the transfers, of the time from a
//                      reply's delivery by the bus to the worker's next write
//                      (the bus's trace), in microseconds, against a budget of
//                      250 us: the product's own cost per exchange, which the
//                      1 ms frames would otherwise hide
//   poll_rate_with_passes  polls per second of one worker while scan passes
//                      run back to back, against its rate alone (both per s)
//   scan_lists_correct the passes of that run whose list held the board with
//                      its role and identity, of all passes
// and the process's peak resident memory (peak_memory value kB) and the
// reply mismatches the worker logged during the passes (poll_mismatches).
//
// A frame is timed when the board receives it, at the start of its OUT
// frame; the operation's first frame was written during the frame before,
// so its start is taken 1 ms before that, which can only lengthen what is
// measured.
//   bench_device [runs]     default 5 runs of each (medians; the hand-over's worst)

#include "benchsupport.h"
#include "commandframe.h"
#include "executeresult.h"
#include "firmwarefilebuilder.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bench::Clock;
using Bench::median;
using Bench::msBetween;
using BoardPtr = std::shared_ptr<SimulatedBoard>;

using Bench::kExchangeMs;
constexpr double kReportSlotMs = 1.0;
constexpr double kTurnaroundBudgetUs = 250;

// Records when a worker emitted a result, in the worker's own thread.
class ResultClock
{
public:
    void watch(UsbHandleThread *worker)
    {
        QObject::connect(worker, &UsbHandleThread::SendExecuteResult, worker, [this](quint8 code, quint8 side) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_times.push_back({code, side, Clock::now()});
            m_changed.notify_all();
        }, Qt::DirectConnection);
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_times.clear();
    }

    // The time of the first `code` from `side`, waiting for it up to 30 s.
    bool waitFor(quint8 code, quint8 side, Clock::time_point *at)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const Entry &e : m_times) {
                if (e.code == code && e.side == side) {
                    *at = e.at;
                    return true;
                }
            }
            return false;
        });
    }

private:
    struct Entry
    {
        quint8 code;
        quint8 side;
        Clock::time_point at;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_times;
};

// The start of the report slot of the first frame of `command` in the
// board's log: the board took it at the start of its OUT frame, and it was
// written during the frame before.
bool firstFrameSent(const BoardPtr &board, uint8_t command, Clock::time_point *at)
{
    for (const LoggedFrame &frame : board->frameLog()) {
        if (frame.command() == command) {
            *at = frame.at - std::chrono::microseconds(int(kReportSlotMs * 1000));
            return true;
        }
    }
    return false;
}

std::unique_ptr<UsbHandleThread> makeWorker(int side, int kind, const QString &path, ResultClock *clock)
{
    auto worker = std::make_unique<UsbHandleThread>(nullptr);
    worker->role = uint32_t(side);
    worker->deviceKind = kind;
    worker->devicePath = path;
    clock->watch(worker.get());
    return worker;
}

void startReconnect(UsbHandleThread *worker)
{
    worker->SetState(&UsbHandleThread::ThreadReconnectUsb);
    worker->start();
}

struct Connection
{
    BoardPtr board;
    std::unique_ptr<UsbHandleThread> worker;
};

// A single board alone on the bus and a worker for it, not started.
Connection singleBoard(ResultClock *clock)
{
    SimulatedBus &bus = SimulatedBus::instance();
    bus.clear();
    Connection c;
    c.board = bus.addPreset(DEV_SINGLE).first();
    c.worker = makeWorker(0, DEV_SINGLE, bus.pathOf(c.board), clock);
    return c;
}

double connectSingle()
{
    ResultClock clock;
    const Connection c = singleBoard(&clock);
    UsbHandleThread *worker = c.worker.get();
    const Clock::time_point start = Clock::now();
    startReconnect(worker);
    Clock::time_point done;
    const bool ok = clock.waitFor(EXEC_PARAMS_READ, 0, &done);
    worker->StopThread();
    return ok ? msBetween(start, done) : -1.0;
}

double connectDouble()
{
    SimulatedBus &bus = SimulatedBus::instance();
    bus.clear();
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);
    ResultClock clock;
    auto first = makeWorker(0, DEV_DOUBLE, bus.pathOf(boards[0]), &clock);
    auto second = makeWorker(1, DEV_DOUBLE, bus.pathOf(boards[1]), &clock);
    const Clock::time_point start = Clock::now();
    for (UsbHandleThread *w : {first.get(), second.get()})
        startReconnect(w);
    Clock::time_point done0;
    Clock::time_point done1;
    const bool ok = clock.waitFor(EXEC_PARAMS_READ, 0, &done0) && clock.waitFor(EXEC_PARAMS_READ, 1, &done1);
    first->StopThread();
    second->StopThread();
    return ok ? msBetween(start, std::max(done0, done1)) : -1.0;
}

struct WriteFigures
{
    std::vector<double> job;
    std::vector<double> handover;
};

// `runs` mode parameter writes on `side` of a connected worker.
WriteFigures modeParamWrites(const BoardPtr &board, UsbHandleThread *worker, quint8 side, ResultClock &clock, int runs)
{
    WriteFigures figures;
    for (int run = 0; run < runs; ++run) {
        // Let the poll settle into its rhythm, then select at a varying point of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * run));
        clock.clear();
        board->clearFrameLog();
        const Clock::time_point selected = Clock::now();
        worker->SetState(&UsbHandleThread::ThreadSetModeParam);
        Clock::time_point result;
        Clock::time_point firstFrame;
        if (!clock.waitFor(EXEC_WRITE_OK, side, &result) || !firstFrameSent(board, CMD_SYNC_GBLOBAL_MODE_PARAM, &firstFrame))
            break;
        figures.job.push_back(msBetween(firstFrame, result));
        figures.handover.push_back(msBetween(selected, firstFrame));
    }
    return figures;
}

WriteFigures modeParamWritesSide0(int runs)
{
    ResultClock clock;
    const Connection c = singleBoard(&clock);
    startReconnect(c.worker.get());
    Clock::time_point at;
    WriteFigures figures;
    if (clock.waitFor(EXEC_PARAMS_READ, 0, &at))
        figures = modeParamWrites(c.board, c.worker.get(), 0, clock, runs);
    c.worker->StopThread();
    return figures;
}

// From each report's delivery to the next write of the same handle, in us.
void addTurnarounds(const std::vector<SimulatedBus::WireEvent> &trace, std::vector<double> *turnaroundsUs)
{
    std::map<SimulatedBus::HandleId, Clock::time_point> delivered;
    for (const SimulatedBus::WireEvent &event : trace) {
        if (!event.written) {
            delivered[event.handle] = event.at;
            continue;
        }
        const auto it = delivered.find(event.handle);
        if (it == delivered.end())
            continue;
        turnaroundsUs->push_back(msBetween(it->second, event.at) * 1000.0);
        delivered.erase(it);
    }
}

double firmwareTransfer(std::vector<double> *turnaroundsUs)
{
    ResultClock clock;
    const Connection c = singleBoard(&clock);
    const BoardPtr &board = c.board;
    UsbHandleThread *worker = c.worker.get();
    startReconnect(worker);
    Clock::time_point at;
    if (!clock.waitFor(EXEC_PARAMS_READ, 0, &at))
        return -1.0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fenlark"));
    const FirmwareFileBuilder file(QStringLiteral("QM410_VJS_V300_20260101"), FirmwareFileBuilder::patternImage(102400));
    if (!file.write(path, SimKeys::keySet().kFirmwareFileKey) || !worker->LoadFirmwareFile(path))
        return -1.0;

    board->clearFrameLog();
    SimulatedBus::instance().setWireTrace(true);
    worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    Clock::time_point done;
    Clock::time_point firstFrame;
    const bool ok = clock.waitFor(EXEC_UPGRADE_OK, 0, &done) && firstFrameSent(board, CMD_UPDATE, &firstFrame);
    SimulatedBus::instance().setWireTrace(false);
    addTurnarounds(SimulatedBus::instance().takeWireTrace(), turnaroundsUs);
    worker->wait(30000);
    return ok ? msBetween(firstFrame, done) : -1.0;
}

// Both sides of a double controller connected, each loaded with `path`.
struct DoubleConnection
{
    QList<BoardPtr> boards;
    std::unique_ptr<UsbHandleThread> workers[2];
};

bool connectDouble(DoubleConnection *d, ResultClock *clock)
{
    SimulatedBus &bus = SimulatedBus::instance();
    bus.clear();
    d->boards = bus.addPreset(DEV_DOUBLE);
    for (int side = 0; side < 2; ++side) {
        d->workers[side] = makeWorker(side, DEV_DOUBLE, bus.pathOf(d->boards[side]), clock);
        startReconnect(d->workers[side].get());
    }
    Clock::time_point at;
    return clock->waitFor(EXEC_PARAMS_READ, 0, &at) && clock->waitFor(EXEC_PARAMS_READ, 1, &at);
}

// Each side's time from the earlier first transfer frame to its result; -1 on failure.
std::pair<double, double> firmwareTransferBothSides()
{
    ResultClock clock;
    DoubleConnection d;
    if (!connectDouble(&d, &clock))
        return {-1.0, -1.0};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fenlark"));
    const FirmwareFileBuilder file(QStringLiteral("QM410_VJD-QXV_V300_20260101"),
                                   FirmwareFileBuilder::patternImage(102400));
    if (!file.write(path, SimKeys::keySet().kFirmwareFileKey))
        return {-1.0, -1.0};
    for (auto &worker : d.workers) {
        if (!worker->LoadFirmwareFile(path))
            return {-1.0, -1.0};
    }
    for (const BoardPtr &board : d.boards)
        board->clearFrameLog();
    for (auto &worker : d.workers)
        worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    Clock::time_point done[2];
    Clock::time_point first[2];
    const bool ok = clock.waitFor(EXEC_UPGRADE_OK, 0, &done[0]) && clock.waitFor(EXEC_UPGRADE_OK, 1, &done[1])
        && firstFrameSent(d.boards[0], CMD_UPDATE, &first[0]) && firstFrameSent(d.boards[1], CMD_UPDATE, &first[1]);
    for (auto &worker : d.workers)
        worker->wait(30000);
    if (!ok)
        return {-1.0, -1.0};
    const Clock::time_point start = std::min(first[0], first[1]);
    return {msBetween(start, done[0]), msBetween(start, done[1])};
}

std::atomic<int> g_mismatchLines{0};

struct PollFigures
{
    double alone = 0;
    double withPasses = 0;
    int passes = 0;
    int correct = 0;
    int mismatches = 0;
};

// One 2P board polled by its worker: the poll's rate alone, then while
// short scan passes run one after the other, and how many of their lists
// were right.
PollFigures pollWithPasses(int passes)
{
    PollFigures figures;
    ResultClock clock;
    const Connection c = singleBoard(&clock);
    BoardConfig config = c.board->config();
    config.runRole = 1;
    c.board->setConfig(config);
    startReconnect(c.worker.get());
    Clock::time_point at;
    if (!clock.waitFor(EXEC_PARAMS_READ, 0, &at))
        return figures;
    const auto pollRate = [&c](const std::function<void()> &during) {
        const int before = int(c.board->receivedCommands().count(CMD_POLL_INPUT));
        const Clock::time_point start = Clock::now();
        during();
        const double seconds = msBetween(start, Clock::now()) / 1000.0;
        return (c.board->receivedCommands().count(CMD_POLL_INPUT) - before) / seconds;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    figures.alone = pollRate([] { std::this_thread::sleep_for(std::chrono::seconds(2)); });

    UsbmonitorThread scan;
    scan.timing().setDivisor(40);
    const QString path = SimulatedBus::instance().pathOf(c.board);
    const QByteArray identity = c.board->identity();
    g_mismatchLines = 0;
    figures.withPasses = pollRate([&] {
        for (int pass = 0; pass < passes; ++pass) {
            scan.start();
            scan.wait();
            const QList<DeviceEntry> list = scan.deviceList();
            const bool right = list.size() == 1 && list[0].path == path && list[0].runRole == 1
                && QByteArray(reinterpret_cast<const char *>(list[0].deviceUid.data()), 12) == identity;
            figures.correct += right ? 1 : 0;
        }
    });
    figures.passes = passes;
    figures.mismatches = g_mismatchLines.load();
    c.worker->StopThread();
    return figures;
}

// Side 1 of a double controller, side 0 connected and polling beside it.
WriteFigures modeParamWritesSide1(int runs)
{
    ResultClock clock;
    DoubleConnection d;
    WriteFigures figures;
    if (connectDouble(&d, &clock))
        figures = modeParamWrites(d.boards[1], d.workers[1].get(), 1, clock, runs);
    for (auto &worker : d.workers)
        worker->StopThread();
    return figures;
}

// The worst of the runs against a ceiling: the ratio must stay at most 1.
void printCeiling(const char *name, const std::vector<double> &runs, double ceiling)
{
    const double worst = runs.empty() ? -1.0 : *std::max_element(runs.begin(), runs.end());
    std::printf("%s %.2f %.2f %.3f ceiling\n", name, worst, ceiling, worst / ceiling);
    std::fflush(stdout);
}

long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::fineTimerSlack();
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (message.startsWith(QLatin1String("error cmd")))
            ++g_mismatchLines;
    });
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(false);
    bus.setUsbTiming(true);

    const double connectFloor = 37 * kExchangeMs + 50;
    std::vector<double> single;
    std::vector<double> both;
    for (int run = 0; run < runs; ++run) {
        single.push_back(connectSingle());
        both.push_back(connectDouble());
    }
    Bench::printFigure("connect_single", median(single), connectFloor);
    Bench::printFigure("connect_double", median(both), Bench::kConnectDoubleFloorMs);

    const int writeRuns = std::max(runs, 10);
    const WriteFigures writes = modeParamWritesSide0(writeRuns);
    const WriteFigures writes1 = modeParamWritesSide1(writeRuns);
    Bench::printFigure("mode_param_write", median(writes.job), 3 * kExchangeMs);
    printCeiling("mode_param_handover", writes.handover, kExchangeMs + 30);
    printCeiling("mode_param_handover_side1", writes1.handover, kExchangeMs + 43);

    std::vector<double> transfers;
    std::vector<double> side0;
    std::vector<double> side1;
    std::vector<double> turnaroundsUs;
    for (int run = 0; run < runs; ++run) {
        transfers.push_back(firmwareTransfer(&turnaroundsUs));
        const std::pair<double, double> sides = firmwareTransferBothSides();
        side0.push_back(sides.first);
        side1.push_back(sides.second);
    }
    Bench::printFigure("firmware_transfer", median(transfers), 1973 * kExchangeMs);
    Bench::printFigure("firmware_transfer_side0", median(side0), 1973 * kExchangeMs);
    Bench::printFigure("firmware_transfer_side1", median(side1), 1973 * kExchangeMs);
    Bench::printFigure("host_turnaround_us", median(turnaroundsUs), kTurnaroundBudgetUs);

    const PollFigures polls = pollWithPasses(40);
    std::printf("poll_rate_with_passes %.1f %.1f %.3f\n", polls.withPasses, polls.alone,
                polls.alone > 0 ? polls.withPasses / polls.alone : 0.0);
    std::printf("scan_lists_correct %d %d %.3f\n", polls.correct, polls.passes,
                polls.passes > 0 ? double(polls.correct) / polls.passes : 0.0);
    std::printf("poll_mismatches %d lines\n", polls.mismatches);
    std::printf("peak_memory %ld kB\n", peakMemoryKb());
    bus.clear();
    return 0;
}
