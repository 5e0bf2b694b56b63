// A stop while a thread waits on a board that answers late: the worker's
// StopThread and the scan thread's destructor run on the window's thread,
// so they must return long before the time-out the thread sits in would
// end, and nothing may be sent once the stop was asked for. The bounds
// are half the cut wait: a stop that works takes a slice of it.

#include "signalcount.h"
#include "usbmonitorthread.h"
#include "workertestsupport.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

using namespace WorkerTest;

namespace {

constexpr int kTimeoutMs = 30000 * VELTRIX_TEST_SLOWDOWN;
// Later than any single wait of the device layer.
constexpr int kLateMs = 1600;
// An exchange's three 500 ms reads; a handshake step's one 1000 ms read.
constexpr int kExchangeWaitMs = 1500;
constexpr int kHandshakeStepMs = 1000;

int framesOf(const BoardPtr &board)
{
    return board->receivedCommands().size();
}

} // namespace

class TestWorkerStop : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void stopCutsTheWait_data();
    void stopCutsTheWait();
    void scanEndsAtOnce_data();
    void scanEndsAtOnce();
};

void TestWorkerStop::stopCutsTheWait_data()
{
    QTest::addColumn<bool>("connectFirst"); // the late reply comes in a job of the connected worker
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("waitMs");        // what the worker would wait for the reply

    QTest::newRow("read-all reply") << true << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << kExchangeWaitMs;
    QTest::newRow("write echo") << true << int(CMD_SYNC_GLOBAL_PARAM) << kExchangeWaitMs;
    QTest::newRow("handshake step") << false << int(CMD_SYNC_RUN_ROLE) << kHandshakeStepMs;
}

void TestWorkerStop::stopCutsTheWait()
{
    QFETCH(bool, connectFirst);
    QFETCH(int, command);
    QFETCH(int, waitMs);

    SimulatedBus &bus = SimulatedBus::instance();
    ResultRecorder recorder;
    Connected c = prepareBoard(DEV_DOUBLE, &recorder);
    c.board->setConfig(distinctiveConfig(DEV_DOUBLE, 0));
    if (connectFirst) {
        startReconnect(c.worker.get());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    }

    bus.setInstantTimeouts(false);
    ReplyFault late;
    late.delayMs = kLateMs;
    c.board->setReplyFault(command, late);
    const int before = c.board->receivedCommands().count(uint8_t(command));
    if (!connectFirst) {
        startReconnect(c.worker.get());
    } else if (command == CMD_SYNC_GLOBAL_PARAM) {
        c.worker->editRecord([&] { c.worker->globalParam[0] += 7; });
        c.worker->SetState(&UsbHandleThread::ThreadSetGlobalParam);
    } else {
        c.worker->SetState(&UsbHandleThread::ThreadReadAllParam);
    }
    // The request is out; its reply is on its way, far off.
    QTRY_VERIFY_WITH_TIMEOUT(c.board->receivedCommands().count(uint8_t(command)) > before, kTimeoutMs);

    const int framesAtStop = framesOf(c.board);
    QElapsedTimer stopping;
    stopping.start();
    c.worker->StopThread();
    const qint64 took = stopping.elapsed();

    QVERIFY2(took < waitMs / 2, qPrintable(QStringLiteral("the stop took %1 ms").arg(took)));
    QVERIFY(c.worker->isFinished());
    QCOMPARE(framesOf(c.board), framesAtStop);
}

void TestWorkerStop::scanEndsAtOnce_data()
{
    QTest::addColumn<int>("divisor");   // of the pass's settle wait
    QTest::addColumn<int>("lateCommand"); // -1: none, the pass is ended in its settle wait
    QTest::addColumn<int>("waitMs");

    QTest::newRow("settle wait") << 1 << -1 << ScanTiming::kSettleMs;
    QTest::newRow("handshake step") << 100 << int(CMD_SYNC_VERSION) << kHandshakeStepMs;
}

// The window destroys the scan thread when it closes, whatever the pass is
// doing; the pass is cut short and lists nothing.
void TestWorkerStop::scanEndsAtOnce()
{
    QFETCH(int, divisor);
    QFETCH(int, lateCommand);
    QFETCH(int, waitMs);

    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(false);
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);
    if (lateCommand >= 0) {
        ReplyFault late;
        late.delayMs = kLateMs;
        boards.first()->setReplyFault(lateCommand, late);
    }

    auto scan = std::make_unique<UsbmonitorThread>();
    scan->timing().setDivisor(divisor);
    std::atomic<int> lists{0};
    connect(scan.get(), &UsbmonitorThread::SendDeviceList, scan.get(), [&lists] { ++lists; }, Qt::DirectConnection);
    SignalCount started(scan.get(), &UsbmonitorThread::ScanDeviceStart);
    scan->start();
    if (lateCommand >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(boards.first()->receivedCommands().contains(uint8_t(lateCommand)), kTimeoutMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, kTimeoutMs);

    const int framesAtStop = framesOf(boards.first()) + framesOf(boards.last());
    QElapsedTimer ending;
    ending.start();
    scan.reset();
    const qint64 took = ending.elapsed();

    QVERIFY2(took < waitMs / 2, qPrintable(QStringLiteral("the scan thread ended after %1 ms").arg(took)));
    QCOMPARE(framesOf(boards.first()) + framesOf(boards.last()), framesAtStop);
    QCOMPARE(lists.load(), 0);
}

QTEST_GUILESS_MAIN(TestWorkerStop)
#include "tst_workerstop.moc"
