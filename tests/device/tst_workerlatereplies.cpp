// Replies that come after their exchange gave up, with the real 500 ms
// reads: a late reply answers only its own request. The read-all stores
// every block from its own reply, and a write is told as written only by
// its own echo, also when the next request of the command follows at once.

#include "recordoracle.h"
#include "workertestsupport.h"

#include <atomic>
#include <mutex>

using namespace WorkerTest;

namespace {

// Later than an exchange's three 500 ms reads.
constexpr int kLateMs = 1600;
// A write's late echo: past the three reads with room for a loaded machine
// (a read that overran would take it as the first write's own), and well
// inside the late-reply window the next write waits through.
constexpr int kLateEchoMs = 2000;
constexpr int kTimeoutMs = 60000 * VELTRIX_TEST_SLOWDOWN;

QString textOf(const char *field)
{
    return QString::fromUtf8(field);
}

// What the worker thread saw at the results of the test's jobs.
struct Seen
{
    std::mutex mutex;
    QString firstRead; // the record after the read with late replies
    QString versions;
    int again = -1; // the command sent once more: 1 answered, 0 not
    QList<int> codes;
    std::atomic<bool> done{false};
};

} // namespace

class TestWorkerLateReplies : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void lateReadReply_data();
    void lateReadReply();
    void lateWriteEcho_data();
    void lateWriteEcho();
};

void TestWorkerLateReplies::lateReadReply_data()
{
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("request"); // the step's first read

    const QByteArray flag(1, 0);
    const QByteArray first("\0\0", 2);
    const QByteArray one("\0\1", 2);
    QTest::newRow("global") << DEV_DOUBLE << int(CMD_SYNC_GLOBAL_PARAM) << flag;
    QTest::newRow("bounds") << DEV_DOUBLE << int(CMD_SYNC_GLOBAL_PARAM_DEFAULT) << first;
    QTest::newRow("mode params") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << first;
    QTest::newRow("mode masks") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << first;
    QTest::newRow("run mode") << DEV_DOUBLE << int(CMD_SYNC_RUN_MODE) << one;
    QTest::newRow("run role") << DEV_DOUBLE << int(CMD_SYNC_RUN_ROLE) << one;
    QTest::newRow("version") << DEV_DOUBLE << int(CMD_SYNC_VERSION) << QByteArray();
    QTest::newRow("main board version") << DEV_DOUBLE << int(CMD_SYNC_MAIN_BOARD_VERSION) << QByteArray();
    QTest::newRow("weight levels") << DEV_SINGLE << int(CMD_SYC_TURNTABLE_LEVEL) << one;
    QTest::newRow("light bar") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_LIGHTBARCOLOR) << one;
    QTest::newRow("key maps") << DEV_DOUBLE << int(CMD_SYNC_KEY_MAP) << first;
    QTest::newRow("colours") << DEV_DOUBLE << int(CMD_SET_RGB) << first;
    QTest::newRow("sleep") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_SLEEP) << flag;
}

// Every reply of one read step comes 1.6 s late, as a board answers while
// it writes its flash: a step of several blocks asks for the next block
// while the late reply is on its way. Right after that read-all the step's
// first read goes out once more, while the last late reply is still on its
// way, and the board leaves it unanswered.
void TestWorkerLateReplies::lateReadReply()
{
    QFETCH(DeviceKind, kind);
    QFETCH(int, command);
    QFETCH(QByteArray, request);

    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(kind).first();
    const BoardConfig config = distinctiveConfig(kind, 0);
    board->setConfig(config);
    const QString versions = board->version() + QStringLiteral("|MAINBOARD-1");
    board->setMainBoardVersion(QStringLiteral("MAINBOARD-1"));

    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, kind, bus.pathOf(board), &recorder);
    UsbHandleThread *raw = w.get();
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);

    Seen seen;
    connect(
        raw, &UsbHandleThread::SendExecuteResult, raw,
        [&, raw](quint8 code) {
            if (code != EXEC_PARAMS_READ || seen.done)
                return;
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.firstRead = RecordOracle::readBlocksDiffer(*raw, config);
            seen.versions = raw->readRecord([raw] { return textOf(raw->firmwareVersion) + '|' + textOf(raw->mainBoardVersion); });
            ReplyFault silent;
            silent.noReply = true;
            board->setReplyFault(command, silent);
            const auto *payload = reinterpret_cast<const uint8_t *>(request.constData());
            uint8_t reply[kMaxReplyPayload];
            seen.again = raw->SendCommand(uint8_t(command), payload, uint8_t(request.size()), nullptr, reply) ? 1 : 0;
            seen.done = true;
        },
        Qt::DirectConnection);

    bus.setInstantTimeouts(false);
    ReplyFault late;
    late.delayMs = kLateMs;
    board->setReplyFault(command, late);
    raw->SetState(&UsbHandleThread::ThreadReadAllParam);
    QTRY_VERIFY_WITH_TIMEOUT(seen.done.load(), kTimeoutMs);
    w->StopThread();

    std::lock_guard<std::mutex> lock(seen.mutex);
    QVERIFY2(seen.firstRead.isEmpty(), qPrintable(seen.firstRead));
    // A failed read keeps the texts the connect read.
    QCOMPARE(seen.versions, versions);
    // The late reply answers no later request.
    QCOMPARE(seen.again, 0);
    const QString after = RecordOracle::readBlocksDiffer(*raw, config);
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

void TestWorkerLateReplies::lateWriteEcho_data()
{
    QTest::addColumn<int>("job"); // index into the jobs below
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("failure");

    QTest::newRow("key map") << 0 << int(CMD_SYNC_KEY_MAP) << int(EXEC_WRITE_FAIL);
    QTest::newRow("mode params") << 1 << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << int(EXEC_WRITE_FAIL);
    QTest::newRow("global params") << 2 << int(CMD_SYNC_GLOBAL_PARAM) << int(EXEC_WRITE_FAIL);
    QTest::newRow("role") << 3 << int(CMD_SYNC_RUN_ROLE) << int(EXEC_ROLE_FAIL);
}

// A write whose echo comes 2 s late fails; the same write selected at once
// again, which the board leaves unanswered, must fail too and not take the
// first one's echo as its own.
void TestWorkerLateReplies::lateWriteEcho()
{
    QFETCH(int, job);
    QFETCH(int, command);
    QFETCH(int, failure);
    struct Write
    {
        UsbHandleThread::StateFunction job;
        void (*edit)(UsbHandleThread *w);
    };
    const Write writes[] = {
        {&UsbHandleThread::ThreadSetKeyMap, [](UsbHandleThread *w) { w->modeKeyMap[w->run_mod][0] ^= 0x55; }},
        {&UsbHandleThread::ThreadSetModeParam, [](UsbHandleThread *w) { w->modeParam[w->run_mod][2] += 7; }},
        {&UsbHandleThread::ThreadSetGlobalParam, [](UsbHandleThread *w) { w->globalParam[0] += 7; }},
        {&UsbHandleThread::ThreadSetRunRole, [](UsbHandleThread *w) { w->runRole = uint8_t(1 - w->runRole); }},
    };
    const Write &write = writes[job];

    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_DOUBLE).first();
    board->setConfig(distinctiveConfig(DEV_DOUBLE, 0));
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_DOUBLE, bus.pathOf(board), &recorder);
    UsbHandleThread *raw = w.get();
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);

    Seen seen;
    BoardConfig held;
    connect(
        raw, &UsbHandleThread::SendExecuteResult, raw,
        [&, raw](quint8 code) {
            if (code != failure && code != EXEC_WRITE_OK && code != EXEC_ROLE_OK)
                return;
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.codes << code;
            if (seen.codes.size() == 1) {
                // The second write changes a value and goes unanswered.
                ReplyFault silent;
                silent.noReply = true;
                board->setReplyFault(command, silent);
                raw->editRecord([&] { write.edit(raw); });
                held = board->config();
                raw->SetState(write.job);
                return;
            }
            seen.done = true;
        },
        Qt::DirectConnection);

    bus.setInstantTimeouts(false);
    ReplyFault late;
    late.delayMs = kLateEchoMs;
    board->setReplyFault(command, late);
    raw->SetState(write.job);
    QTRY_VERIFY_WITH_TIMEOUT(seen.done.load(), kTimeoutMs);
    w->StopThread();

    std::lock_guard<std::mutex> lock(seen.mutex);
    QCOMPARE(seen.codes, (QList<int>{failure, failure}));
    QVERIFY(board->config() == held); // the second write never reached it
}

QTEST_GUILESS_MAIN(TestWorkerLateReplies)
#include "tst_workerlatereplies.moc"
