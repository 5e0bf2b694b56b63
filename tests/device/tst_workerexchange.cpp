// The worker's command exchange against what hidraw delivers: every open
// handle of a board gets every reply, so the exchange drops what its handle
// holds before it writes and reads past replies meant for another handle;
// and an unanswered command's three reads, with real time-outs.

#include "aes.h"
#include "commandframe.h"
#include "littleendian.h"
#include "workertestsupport.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstring>

using namespace WorkerTest;

namespace {

constexpr int kTimeoutMs = 20000;

} // namespace

class TestWorkerExchange : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void repliesForAnotherHandle_data();
    void repliesForAnotherHandle();
    void replyNamingAnotherMode_data();
    void replyNamingAnotherMode();
    void silentCommandWaitsThreeReads();
};

void TestWorkerExchange::repliesForAnotherHandle_data()
{
    QTest::addColumn<int>("delayMs");        // of the other handle's replies
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("mismatches");

    // Already in the worker's queue when it sends: dropped before the write.
    QTest::newRow("waiting before the exchange") << 0 << true << 0;
    // Arriving while the worker waits for its own reply, which never comes:
    // exactly three reads, each logged, and the exchange fails.
    QTest::newRow("arriving during the exchange") << 200 << false << 3;
}

void TestWorkerExchange::repliesForAnotherHandle()
{
    // Every open handle of an interface gets every reply: another handle of
    // the same board sends three polls right before the worker's command.
    QFETCH(int, delayMs);
    QFETCH(bool, succeeds);
    QFETCH(int, mismatches);
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    const QString path = bus.pathOf(board);
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, path, &recorder);
    UsbHandleThread *raw = w.get();
    std::atomic<int> outcome{-1};
    std::atomic<int> lengthAfter{0};
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [&, raw](quint8 code) {
        if (code != EXEC_PARAMS_READ || outcome >= 0)
            return;
        ReplyFault late;
        late.delayMs = delayMs;
        board->setReplyFault(CMD_POLL_INPUT, late);
        if (!succeeds) {
            ReplyFault silent;
            silent.noReply = true;
            board->setReplyFault(CMD_SYNC_SLEEP, silent);
        }
        const ProtocolKeySet keys = SimKeys::keySet();
        uint8_t report[kReportSize] = {};
        buildRequest(CMD_POLL_INPUT, reinterpret_cast<const uint8_t *>(keys.kPollToken.data()), 7, 0x11, report + 1);
        const SimulatedBus::HandleId other = bus.open(path);
        for (int i = 0; i < 3; ++i)
            bus.write(other, report, sizeof report);
        bus.close(other);
        MessageLog::clear();
        const uint8_t read[1] = {0};
        uint8_t reply[kMaxReplyPayload];
        int32_t length = -7;
        const bool ok = raw->SendCommand(CMD_SYNC_SLEEP, read, 1, &length, reply);
        lengthAfter = length;
        outcome = ok ? 1 : 0;
        board->clearFaults();
    }, Qt::DirectConnection);
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(outcome >= 0, kTimeoutMs);
    QCOMPARE(outcome.load(), succeeds ? 1 : 0);
    if (succeeds)
        QVERIFY(lengthAfter.load() >= 1);
    else
        QCOMPARE(lengthAfter.load(), -7);   // nothing handed back on failure
    QStringList lines;
    for (const QString &line : MessageLog::lines()) {
        if (line.startsWith(QLatin1String("error cmd ")))
            lines << line;
    }
    QCOMPARE(lines.size(), mismatches);
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(QLatin1String("  need cmd 28")), qPrintable(line));
    w->StopThread();
}

void TestWorkerExchange::replyNamingAnotherMode_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("write");
    QTest::newRow("mode params") << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << false;
    QTest::newRow("mode masks") << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << false;
    QTest::newRow("mode params written") << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << true;
    QTest::newRow("mode masks written") << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << true;
}

// Another handle reads mode 0's block right before the worker reads (or
// writes) mode 1's, and both replies come late: the first one to arrive
// names mode 0 and is read past; the worker takes the reply naming mode 1,
// or the write's echo, which names no mode.
void TestWorkerExchange::replyNamingAnotherMode()
{
    QFETCH(int, command);
    QFETCH(bool, write);
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_DOUBLE).first();
    const BoardConfig config = distinctiveConfig(DEV_DOUBLE, 0);
    board->setConfig(config);
    const QString path = bus.pathOf(board);
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_DOUBLE, path, &recorder);
    UsbHandleThread *raw = w.get();
    std::atomic<int> outcome{-1};
    QByteArray taken;
    connect(
        raw, &UsbHandleThread::SendExecuteResult, raw,
        [&, raw](quint8 code) {
            if (code != EXEC_PARAMS_READ || outcome >= 0)
                return;
            ReplyFault late;
            late.delayMs = 200;
            board->setReplyFault(command, late);
            const uint8_t other[2] = {0, 0};
            uint8_t report[kReportSize] = {};
            buildRequest(uint8_t(command), other, 2, 0x22, report + 1);
            AES(raw->sessionKey).Encrypt(report + 1, kFrameSize);
            const SimulatedBus::HandleId handle = bus.open(path);
            bus.write(handle, report, sizeof report);
            bus.close(handle);
            MessageLog::clear();
            // A write sends the block the board holds, so it changes nothing.
            uint8_t request[2 + 2 * kGlobalParamCount] = {uint8_t(write ? 1 : 0), 1};
            int requestLength = 2;
            if (write && command == CMD_SYNC_GBLOBAL_MODE_PARAM) {
                LittleEndian::writeU16Array(request + 2, config.modeParam[1].data(), kGlobalParamCount);
                requestLength += 2 * kGlobalParamCount;
            } else if (write) {
                std::memcpy(request + 2, config.modeParamMask[1].data(), kGlobalParamCount);
                requestLength += kGlobalParamCount;
            }
            uint8_t reply[kMaxReplyPayload] = {};
            int32_t length = 0;
            const bool ok = raw->SendCommand(uint8_t(command), request, uint8_t(requestLength), &length, reply);
            taken = QByteArray(reinterpret_cast<const char *>(reply), qMax(0, int(length)));
            outcome = ok ? 1 : 0;
            board->clearFaults();
        },
        Qt::DirectConnection);
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(outcome >= 0, kTimeoutMs);
    w->StopThread();

    QCOMPARE(outcome.load(), 1);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("error mode 0  need mode 1")), 1);
    if (write) {
        QCOMPARE(taken, QByteArray());
        return;
    }
    QVERIFY(taken.size() >= 2);
    QCOMPARE(int(uint8_t(taken[1])), 1);
    QByteArray block;
    if (command == CMD_SYNC_GBLOBAL_MODE_PARAM) {
        block.resize(2 * kGlobalParamCount);
        LittleEndian::writeU16Array(reinterpret_cast<uint8_t *>(block.data()), config.modeParam[1].data(), kGlobalParamCount);
    } else {
        block = QByteArray(reinterpret_cast<const char *>(config.modeParamMask[1].data()), kGlobalParamCount);
    }
    QCOMPARE(taken.mid(2, block.size()), block);
}

void TestWorkerExchange::silentCommandWaitsThreeReads()
{
    // Real time-outs: an unanswered command reads three times for 500 ms.
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, bus.pathOf(board), &recorder);
    UsbHandleThread *raw = w.get();
    std::atomic<qint64> elapsed{-1};
    std::atomic<int> outcome{-1};
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [&, raw](quint8 code) {
        if (code != EXEC_PARAMS_READ || outcome >= 0)
            return;
        bus.setInstantTimeouts(false);
        ReplyFault silent;
        silent.noReply = true;
        board->setReplyFault(CMD_SYNC_SLEEP, silent);
        const uint8_t read[1] = {0};
        QElapsedTimer timer;
        timer.start();
        const bool ok = raw->SendCommand(CMD_SYNC_SLEEP, read, 1);
        elapsed = timer.elapsed();
        outcome = ok ? 1 : 0;
        bus.setInstantTimeouts(true);
    }, Qt::DirectConnection);
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(outcome >= 0, kTimeoutMs);
    w->StopThread();
    QCOMPARE(outcome.load(), 0);
    QVERIFY2(elapsed >= 3 * 500, qPrintable(QString::number(elapsed.load())));
    // Loose: three waits, not more, also on a loaded machine.
    QVERIFY2(elapsed < 3 * 1500, qPrintable(QString::number(elapsed.load())));
    QCOMPARE(board->receivedCommands().count(CMD_SYNC_SLEEP), 2);   // the read-all's and this one
}

QTEST_MAIN(TestWorkerExchange)
#include "tst_workerexchange.moc"
