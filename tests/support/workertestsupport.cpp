/*
 * Gives worker tests a clean simulated bus, workers wired to a recorder, and a process-wide
 * message capture. A test usually prepares a board and worker, starts the worker through
 * startReconnect, then compares recorded codes, received commands or log lines. The bus and the
 * log are shared by the whole process, so init() resets both before each test and cleanup() waits
 * for open handles to close.
 */
#include "workertestsupport.h"
#include "protocolsizes.h"

void ResultRecorder::watch(const UsbHandleThread *worker)
{
    // Each call adds a connection, so watching one worker twice records its results twice.
    connect(worker, &UsbHandleThread::SendExecuteResult, this, &ResultRecorder::onResult);
}

// A negative side selects the results of both sides, in arrival order.
QList<int> ResultRecorder::codes(int side) const
{
    QList<int> list;
    for (const WorkerResult &r : results) {
        if (side < 0 || r.side == side)
            list.append(r.code);
    }
    return list;
}

QtMessageHandler MessageLog::s_previous = nullptr;

void MessageLog::install()
{
    // Pair each install with one uninstall: a second install in a row would store this handler as
    // the previous one, and it would then call itself without end.
    s_previous = qInstallMessageHandler(&MessageLog::handler);
}

void MessageLog::uninstall()
{
    qInstallMessageHandler(s_previous);
}

QStringList MessageLog::lines()
{
    std::lock_guard<std::mutex> lock(mutex());
    QStringList copy;
    copy.reserve(storage().size());
    for (const QString &line : storage())
        copy.append(QString(line.constData(), line.size()));
    return copy;
}

int MessageLog::countStartingWith(const QString &prefix)
{
    int n = 0;
    for (const QString &l : lines())
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

void MessageLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex());
    storage().clear();
}

void MessageLog::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock ends before the message is passed on, so a previous handler that logs something
        // itself cannot deadlock on it. Debug lines are only stored; other types are stored and
        // forwarded.
        std::lock_guard<std::mutex> lock(mutex());
        storage().append(QString(message.constData(), message.size()));
    }
    if (type != QtDebugMsg && s_previous)
        s_previous(type, context, message);
}

std::mutex &MessageLog::mutex()
{
    static std::mutex m;
    return m;
}

QStringList &MessageLog::storage()
{
    static QStringList list;
    return list;
}

namespace WorkerTest {

void resetBus()
{
    SimulatedBus &bus = SimulatedBus::instance();
    bus.clear();
    bus.setUsbTiming(false);
    bus.setInstantTimeouts(true);
    SimKeys::install();
}

BoardConfig distinctiveConfig(DeviceKind kind, uint8_t role)
{
    BoardConfig c = BoardConfig::defaults(kind, role);
    for (int i = 0; i < kGlobalParamCount; ++i) {
        // For i = 3 the value is 0x1203, the minimum 3 and the maximum 0x8003, so swapped fields
        // or indexes show up.
        c.globalParam[i] = uint16_t(0x1200 + i);
        c.globalParamMin[i] = uint16_t(i);
        c.globalParamMax[i] = uint16_t(0x8000 + i);
        for (int m = 0; m < kModeCount; ++m) {
            // Mode 2, parameter 5 gives 3005, which names both its mode and its index.
            c.modeParam[m][i] = uint16_t(1000 * (m + 1) + i);
            c.modeParamMask[m][i] = uint8_t((m + i) % 2);
        }
    }
    for (int m = 0; m < kModeCount; ++m) {
        // Numbering runs on from mode to mode starting at 1, so mode 1 begins at kKeyMapSize + 1.
        for (int b = 0; b < kKeyMapSize; ++b)
            c.modeKeyMap[m][b] = uint8_t(m * kKeyMapSize + b + 1);
    }
    for (int s = 0; s < kLightStyleCount; ++s) {
        // Hues follow the style (style 2 has 12 and 202), and the fractions are exact in binary,
        // so they compare without rounding.
        const HsvColor pair[2] = {{float(10 + s), 0.5f, 0.25f}, {float(200 + s), 0.75f, 1.0f}};
        HsvColor::pairToWire(pair, c.turntableColor[s].data());
    }
    const HsvColor bar[2] = {{33.0f, 0.125f, 0.5f}, {300.0f, 1.0f, 0.0625f}};
    HsvColor::pairToWire(bar, c.lightBarColor.data());
    for (int i = 0; i < kWeightLevelCount; ++i)
        c.weightLevels[i] = uint8_t(91 - i);
    c.sleep = 3;
    c.turntableLightPower = 0;
    c.buttonLightPower = 1;
    c.runMode = 4;
    c.runRole = role;
    return c;
}

QByteArray bytes(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

QByteArray wireOf(const HsvColor pair[2])
{
    uint8_t wire[24];
    HsvColor::pairToWire(pair, wire);
    return bytes(wire, 24);
}

WorkerPtr makeWorker(int side, int kind, const QString &path, ResultRecorder *recorder)
{
    WorkerPtr worker(new UsbHandleThread(nullptr));
    worker->role = uint32_t(side);
    worker->deviceKind = kind;
    worker->devicePath = path;
    // Connected before the worker is started, so no early result is missed; a null recorder means
    // none are recorded.
    if (recorder)
        recorder->watch(worker.get());
    return worker;
}

void startReconnect(UsbHandleThread *worker)
{
    // The state is set before the thread starts, so the thread finds it from its first step.
    worker->SetState(&UsbHandleThread::ThreadReconnectUsb);
    worker->start();
}

Connected prepareBoard(DeviceKind kind, ResultRecorder *recorder)
{
    SimulatedBus &bus = SimulatedBus::instance();
    Connected c;
    c.board = bus.addPreset(kind).first();
    c.worker = makeWorker(0, kind, bus.pathOf(c.board), recorder);
    return c;
}

// Polls among the skipped frames do not end the list. With commands A, poll, B, poll and a skip of
// 2 the result is B; without a later poll it is everything left, and a skip past the end gives an
// empty list.
QList<uint8_t> commandsUntilPoll(const BoardPtr &board, int skip)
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

int pollCount(const BoardPtr &board)
{
    return board->receivedCommands().count(CMD_POLL_INPUT);
}

} // namespace WorkerTest

void WorkerTestCase::initTestCase()
{
    MessageLog::install();
}

void WorkerTestCase::cleanupTestCase()
{
    MessageLog::uninstall();
}

void WorkerTestCase::init()
{
    // The bus goes first, so lines logged while it is reset are cleared too.
    WorkerTest::resetBus();
    MessageLog::clear();
}

void WorkerTestCase::cleanup()
{
    if (m_busAfterTest == BusAfterTest::Cleared)
        SimulatedBus::instance().clear();
    // Retries while processing events, since workers may close their handles a little later in
    // their own threads.
    QTRY_COMPARE(SimulatedBus::instance().openHandleCount(), 0);
}
