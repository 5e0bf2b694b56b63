#pragma once

// Shared pieces of the worker tests: a result recorder that receives like the
// window does (queued to the test thread), a thread-safe capture of the
// worker's diagnostics, distinctive board configurations and record checks.

#include "boardconfig.h"
#include "executeresult.h"
#include "hsvcolor.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "usbhandlethread.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <mutex>

using BoardPtr = std::shared_ptr<SimulatedBoard>;
using WorkerPtr = std::unique_ptr<UsbHandleThread>;

Q_DECLARE_METATYPE(DeviceKind)

struct WorkerResult
{
    int code;
    int side;
    quint32 ticket;
};

// Lives in the test thread: a job's results arrive queued, in emission order,
// StopThread's at once, as in the window.
class ResultRecorder : public QObject
{
    Q_OBJECT

public:
    void watch(const UsbHandleThread *worker)
    {
        connect(worker, &UsbHandleThread::SendExecuteResult, this, &ResultRecorder::onResult);
    }

    QList<int> codes(int side = -1) const
    {
        QList<int> list;
        for (const WorkerResult &r : results) {
            if (side < 0 || r.side == side)
                list.append(r.code);
        }
        return list;
    }

    int count(int code, int side = -1) const { return codes(side).count(code); }

    QList<WorkerResult> results;
    QList<int> shortFormCodes;

public slots:
    void onResult(quint8 code, quint8 side, quint32 ticket) { results.append({code, side, ticket}); }
    // The window's two-argument slot, connected by signature text.
    void onShortResult(quint8 code, quint8) { shortFormCodes.append(code); }
};

// Captures every debug line of the process, from any thread. Installed in
// initTestCase: QTest puts its own handler in place when it starts.
class MessageLog
{
public:
    static void install() { s_previous = qInstallMessageHandler(&MessageLog::handler); }
    static void uninstall() { qInstallMessageHandler(s_previous); }

    // Deep copies: a shared copy would let the handler's next append and
    // this thread's release of the copy race on the list's reference count.
    static QStringList lines()
    {
        std::lock_guard<std::mutex> lock(mutex());
        QStringList copy;
        copy.reserve(storage().size());
        for (const QString &line : storage())
            copy.append(QString(line.constData(), line.size()));
        return copy;
    }
    static int count(const QString &line) { return int(lines().count(line)); }
    static int countStartingWith(const QString &prefix)
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        storage().clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            storage().append(QString(message.constData(), message.size()));
        }
        if (type != QtDebugMsg && s_previous)
            s_previous(type, context, message);
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &storage()
    {
        static QStringList list;
        return list;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

namespace WorkerTest {

inline void resetBus()
{
    SimulatedBus &bus = SimulatedBus::instance();
    bus.clear();
    bus.setUsbTiming(false);
    bus.setInstantTimeouts(true);
    SimKeys::install();
}

// A configuration unlike the factory one and unlike a zeroed record. The
// two bytes of every global value differ, so a byte-order slip shows.
inline BoardConfig distinctiveConfig(DeviceKind kind, uint8_t role)
{
    BoardConfig c = BoardConfig::defaults(kind, role);
    for (int i = 0; i < 25; ++i) {
        c.globalParam[i] = uint16_t(0x1200 + i);
        c.globalParamMin[i] = uint16_t(i);
        c.globalParamMax[i] = uint16_t(0x8000 + i);
        for (int m = 0; m < 6; ++m) {
            c.modeParam[m][i] = uint16_t(1000 * (m + 1) + i);
            c.modeParamMask[m][i] = uint8_t((m + i) % 2);
        }
    }
    for (int m = 0; m < 6; ++m) {
        for (int b = 0; b < 50; ++b)
            c.modeKeyMap[m][b] = uint8_t(m * 50 + b + 1);
    }
    for (int s = 0; s < 5; ++s) {
        const HsvColor pair[2] = {{float(10 + s), 0.5f, 0.25f}, {float(200 + s), 0.75f, 1.0f}};
        HsvColor::pairToWire(pair, c.turntableColor[s].data());
    }
    const HsvColor bar[2] = {{33.0f, 0.125f, 0.5f}, {300.0f, 1.0f, 0.0625f}};
    HsvColor::pairToWire(bar, c.lightBarColor.data());
    for (int i = 0; i < 10; ++i)
        c.weightLevels[i] = uint8_t(91 - i);
    c.sleep = 3;
    c.turntableLightPower = 0;
    c.buttonLightPower = 1;
    c.runMode = 4;
    c.runRole = role;
    return c;
}

inline QByteArray bytes(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

inline QByteArray wireOf(const HsvColor pair[2])
{
    uint8_t wire[24];
    HsvColor::pairToWire(pair, wire);
    return bytes(wire, 24);
}

inline WorkerPtr makeWorker(int side, int kind, const QString &path, ResultRecorder *recorder)
{
    WorkerPtr worker(new UsbHandleThread(nullptr));
    worker->role = uint32_t(side);
    worker->deviceKind = kind;
    worker->devicePath = path;
    if (recorder)
        recorder->watch(worker.get());
    return worker;
}

inline void startReconnect(UsbHandleThread *worker)
{
    worker->SetState(&UsbHandleThread::ThreadReconnectUsb);
    worker->start();
}

// A board and the worker serving it.
struct Connected
{
    BoardPtr board;
    WorkerPtr worker;
};

// One board of `kind` on the bus and a worker for it at side 0, not started.
inline Connected prepareBoard(DeviceKind kind, ResultRecorder *recorder)
{
    SimulatedBus &bus = SimulatedBus::instance();
    Connected c;
    c.board = bus.addPreset(kind).first();
    c.worker = makeWorker(0, kind, bus.pathOf(c.board), recorder);
    return c;
}

// The commands the board received after the first `skip` frames, up to the
// first live-input poll.
inline QList<uint8_t> commandsUntilPoll(const BoardPtr &board, int skip = 0)
{
    QList<uint8_t> list;
    const QList<uint8_t> all = board->receivedCommands();
    for (int i = skip; i < all.size(); ++i) {
        if (all[i] == CMD_POLL_INPUT)
            break;
        list.append(all[i]);
    }
    return list;
}

inline int pollCount(const BoardPtr &board)
{
    return board->receivedCommands().count(CMD_POLL_INPUT);
}

} // namespace WorkerTest

// The lifecycle every worker test shares: diagnostics captured for the whole
// run, a fresh bus and log before each test, and no handle left open after it.
// QTest finds these slots through the derived test's meta-object.
class WorkerTestCase : public QObject
{
    Q_OBJECT

public:
    enum class BusAfterTest { Kept, Cleared };

protected:
    explicit WorkerTestCase(BusAfterTest busAfterTest = BusAfterTest::Kept) : m_busAfterTest(busAfterTest) {}

protected slots:
    void initTestCase() { MessageLog::install(); }
    void cleanupTestCase() { MessageLog::uninstall(); }
    virtual void init()
    {
        WorkerTest::resetBus();
        MessageLog::clear();
    }
    void cleanup()
    {
        if (m_busAfterTest == BusAfterTest::Cleared)
            SimulatedBus::instance().clear();
        QTRY_COMPARE(SimulatedBus::instance().openHandleCount(), 0);
    }

private:
    BusAfterTest m_busAfterTest;
};
