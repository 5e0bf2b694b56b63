// Scan passes while workers talk to the same boards: every open handle of a
// board receives every reply, so the pass and the workers must never
// exchange at the same time (shown with USB timing); a pass waits for every
// firmware transfer and then for the board to restart, the transfers of
// both boards of a double controller run side by side, and a stop during
// the wait for a pass is prompt.

#include "exchangegate.h"
#include "firmwarefilebuilder.h"
#include "signalcount.h"
#include "usbmonitorthread.h"
#include "workertestsupport.h"

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace WorkerTest;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int kShortening = 100;
// The wait after a transfer must outlast the boards' restart by far, also
// on a loaded machine: 4000 ms / 20 = 200 ms against a 10 ms restart.
constexpr int kShorteningAfterTransfer = 20;
constexpr int kRestartMs = 10;
constexpr int kPasses = 40;

// The 12 bytes that identify a board.
QByteArray uidOf(const DeviceEntry &entry)
{
    return QByteArray(reinterpret_cast<const char *>(entry.deviceUid.data()), 12);
}

// Empty when `list` holds exactly `board`, with its role and identity.
QString listMismatch(const QList<DeviceEntry> &list, const BoardPtr &board, int role)
{
    if (list.size() != 1)
        return QStringLiteral("%1 entries").arg(list.size());
    const DeviceEntry &e = list.first();
    if (e.path != SimulatedBus::instance().pathOf(board))
        return QStringLiteral("path %1").arg(e.path);
    if (e.runRole != role)
        return QStringLiteral("role %1").arg(e.runRole);
    if (uidOf(e) != board->identity())
        return QStringLiteral("identity %1").arg(QString::fromLatin1(uidOf(e).toHex()));
    return QString();
}

bool listsBoard(const QList<DeviceEntry> &list, const BoardPtr &board)
{
    for (const DeviceEntry &e : list) {
        if (uidOf(e) == board->identity())
            return true;
    }
    return false;
}

// Holds the exchange gate exclusively from another thread, as a pass's
// enumeration does, until released.
class EnumerationStandIn
{
public:
    EnumerationStandIn()
        : m_thread([this] {
            ExchangeGate::instance().lockForEnumeration();
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            ExchangeGate::instance().unlockEnumeration();
        })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    ~EnumerationStandIn() { release(); }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    std::thread m_thread;
};

// A single board that reports role 1 (2P), on the bus.
BoardPtr secondPlayerBoard()
{
    const BoardPtr board = SimulatedBus::instance().addPreset(DEV_SINGLE).first();
    BoardConfig config = board->config();
    config.runRole = 1;
    board->setConfig(config);
    return board;
}

// Scan passes one after the other: each is started again, in the test
// thread, when the last one has ended, and its list is checked.
class PassLoop : public QObject
{
public:
    using Check = std::function<QString(const QList<DeviceEntry> &)>;

    explicit PassLoop(Check check) : m_check(std::move(check))
    {
        m_scan.timing().setDivisor(kShortening);
        connect(&m_scan, &QThread::finished, this, [this] {
            ++passes;
            const QString mismatch = m_check(m_scan.deviceList());
            if (!mismatch.isEmpty())
                failures << QStringLiteral("pass %1: %2").arg(passes).arg(mismatch);
            if (m_running)
                m_scan.start();
        });
    }
    ~PassLoop() override { stop(); }

    void start()
    {
        m_running = true;
        m_scan.start();
    }
    void stop()
    {
        m_running = false;
        m_scan.wait();
        QCoreApplication::processEvents();
    }

    int passes = 0;
    QStringList failures;

private:
    Check m_check;
    bool m_running = false;
    UsbmonitorThread m_scan;
};

} // namespace

class TestScanWorker : public WorkerTestCase
{
    Q_OBJECT

public:
    TestScanWorker() : WorkerTestCase(BusAfterTest::Cleared) {}

private slots:
    void listRightWhilePolling();
    void listRightWhileConnecting();
    void passDuringBothTransfers();
    void scanWaitsForTransfer();
    void upgradeDuringPassGetsAnotherPass();
    void stopWhileUpgradeWaitsForGate();
    void scanDoesNotWaitForPoll();

private:
    // One report per millisecond each way, real time-outs.
    static void useUsbTiming()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        bus.setInstantTimeouts(false);
        bus.setUsbTiming(true);
    }

    static Connected connectSingle(ResultRecorder *recorder)
    {
        Connected c = prepareBoard(DEV_SINGLE, recorder);
        startReconnect(c.worker.get());
        return c;
    }

    bool loadImage(UsbHandleThread *worker, const QByteArray &image)
    {
        const QString path = m_dir.filePath(QStringLiteral("image.fenlark"));
        return FirmwareFileBuilder(QStringLiteral("QM410_VJS_V214_20251001"), image)
                   .write(path, SimKeys::keySet().kFirmwareFileKey)
            && worker->LoadFirmwareFile(path);
    }

    QTemporaryDir m_dir;
};

void TestScanWorker::listRightWhilePolling()
{
    useUsbTiming();
    ResultRecorder recorder;
    const BoardPtr board = secondPlayerBoard();
    WorkerPtr worker = makeWorker(0, DEV_SINGLE, SimulatedBus::instance().pathOf(board), &recorder);
    startReconnect(worker.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(board) > 0, kTimeoutMs);
    MessageLog::clear();
    const int pollsBefore = pollCount(board);

    PassLoop loop([board](const QList<DeviceEntry> &list) { return listMismatch(list, board, 1); });
    loop.start();
    QTRY_VERIFY_WITH_TIMEOUT(loop.passes >= kPasses, kTimeoutMs);
    loop.stop();

    QCOMPARE(loop.failures, QStringList());
    // Neither side read the other's replies, and the poll went on meanwhile.
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("error cmd")), 0);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("UsbHandleThread::ThreadDisconnectUsb :7")), 0);
    QVERIFY(pollCount(board) > pollsBefore + kPasses);
    QCOMPARE(worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    worker->StopThread();
}

void TestScanWorker::listRightWhileConnecting()
{
    useUsbTiming();
    ResultRecorder recorder;
    const BoardPtr board = secondPlayerBoard();
    WorkerPtr worker = makeWorker(0, DEV_SINGLE, SimulatedBus::instance().pathOf(board), &recorder);
    PassLoop loop([board](const QList<DeviceEntry> &list) { return listMismatch(list, board, 1); });
    loop.start();

    // Each connect's handshake and read-all overlaps a few passes.
    constexpr int kConnects = 8;
    for (int round = 1; round <= kConnects; ++round) {
        startReconnect(worker.get());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == round, kTimeoutMs);
        QVERIFY2(worker->readAllComplete.load(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(worker->runRole, uint8_t(1));
        worker->StopThread();
    }
    loop.stop();

    QCOMPARE(loop.failures, QStringList());
    QVERIFY(loop.passes >= kConnects);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("error cmd")), 0);
    QCOMPARE(recorder.count(EXEC_CONNECTED), kConnects);
}

void TestScanWorker::passDuringBothTransfers()
{
    useUsbTiming();
    SimulatedBus &bus = SimulatedBus::instance();
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);
    ResultRecorder recorder;
    WorkerPtr workers[2];
    for (int side = 0; side < 2; ++side) {
        boards[side]->setRestartDelayMs(kRestartMs);
        workers[side] = makeWorker(side, DEV_DOUBLE, bus.pathOf(boards[side]), &recorder);
        startReconnect(workers[side].get());
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ, 0) == 1 && recorder.count(EXEC_PARAMS_READ, 1) == 1,
                             kTimeoutMs);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("both.fenlark"));
    const QByteArray image = FirmwareFileBuilder::patternImage(300 * 52);
    QVERIFY(FirmwareFileBuilder(QStringLiteral("QM410_VJD-QXV_V300"), image)
                .write(path, SimKeys::keySet().kFirmwareFileKey));
    for (WorkerPtr &w : workers)
        QVERIFY(w->LoadFirmwareFile(path));

    UsbmonitorThread scan;
    scan.timing().setDivisor(kShorteningAfterTransfer);
    QList<DeviceEntry> listed;
    SignalCount lists(&scan, &UsbmonitorThread::SendDeviceList);
    connect(&scan, &UsbmonitorThread::SendDeviceList, this, [&] { listed = scan.deviceList(); });

    for (WorkerPtr &w : workers)
        w->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    // Side by side: neither waits for the other.
    QTRY_VERIFY_WITH_TIMEOUT(boards[0]->transferInProgress() && boards[1]->transferInProgress(), kTimeoutMs);
    QCOMPARE(ExchangeGate::instance().transfersRunning(), 2);
    scan.start();

    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_OK, 0) == 1 && recorder.count(EXEC_UPGRADE_OK, 1) == 1,
                             kTimeoutMs);
    for (WorkerPtr &w : workers)
        QVERIFY(w->wait(kTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(lists.count(), 1, kTimeoutMs);
    QVERIFY(scan.wait(kTimeoutMs));

    for (const BoardPtr &b : boards) {
        QCOMPARE(b->receivedImage(), image);
        QCOMPARE(b->restartCount(), 1);
    }
    // The pass waited for both transfers and then as long as after an
    // upgrade: the restarted controller is back in its list.
    QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleAfterUpgradeMs);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(uidOf(listed.first()), boards[0]->identity());
    QCOMPARE(listed.first().pairedPath, bus.pathOf(boards[1]));
    QCOMPARE(recorder.count(EXEC_UPGRADE_FAIL), 0);
}


void TestScanWorker::scanWaitsForTransfer()
{
    // A slow transfer: every CMD_UPDATE reply comes 10 ms late.
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    c.board->setRestartDelayMs(kRestartMs);
    SimulatedBus::instance().addPreset(DEV_SINGLE);   // a second board for the scan to find
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    const QByteArray image = FirmwareFileBuilder::patternImage(40 * 52);
    QVERIFY(loadImage(c.worker.get(), image));
    ReplyFault late;
    late.delayMs = 10;
    c.board->setReplyFault(CMD_UPDATE, late);

    UsbmonitorThread scan;
    scan.timing().setDivisor(kShorteningAfterTransfer);
    std::atomic<int> imageAtList{-1};
    BoardPtr board = c.board;
    connect(&scan, &UsbmonitorThread::SendDeviceList, &scan, [&imageAtList, board] {
        imageAtList = board->receivedImage().size();
    }, Qt::DirectConnection);
    SignalCount listed(&scan, &UsbmonitorThread::SendDeviceList);

    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    QTRY_VERIFY_WITH_TIMEOUT(c.board->transferInProgress(), kTimeoutMs);
    scan.start();
    QTRY_VERIFY_WITH_TIMEOUT(listed.count() == 1, kTimeoutMs);
    // The list was made after the transfer had finished, and the transfer
    // was never disturbed by the scan's handshakes.
    QCOMPARE(int(imageAtList), image.size());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_OK) == 1, kTimeoutMs);
    QVERIFY(scan.wait(kTimeoutMs));
    QVERIFY(c.worker->wait(kTimeoutMs));
    // It then waited as long as after an upgrade: the restarted board is listed.
    QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleAfterUpgradeMs);
    QCOMPARE(scan.deviceList().size(), 2);
    QVERIFY(listsBoard(scan.deviceList(), c.board));
}

void TestScanWorker::upgradeDuringPassGetsAnotherPass()
{
    // As the window does on EXEC_UPGRADE_OK: flag and start. A pass is
    // already running (it waits for the transfer), so the start is ignored.
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    c.board->setRestartDelayMs(kRestartMs);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    QVERIFY(loadImage(c.worker.get(), FirmwareFileBuilder::patternImage(40 * 52)));
    ReplyFault late;
    late.delayMs = 10;
    c.board->setReplyFault(CMD_UPDATE, late);

    UsbmonitorThread scan;
    scan.timing().setDivisor(kShorteningAfterTransfer);
    QList<QList<DeviceEntry>> lists;
    connect(&scan, &UsbmonitorThread::SendDeviceList, this, [&] { lists << scan.deviceList(); });
    SignalCount started(&scan, &UsbmonitorThread::ScanDeviceStart);
    SignalCount finished(&scan, &QThread::finished);
    connect(c.worker.get(), &UsbHandleThread::SendExecuteResult, this, [&scan](quint8 code) {
        if (code == EXEC_UPGRADE_OK) {
            scan.afterUpgrade = true;
            scan.start();
        }
    });

    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    QTRY_VERIFY_WITH_TIMEOUT(c.board->transferInProgress(), kTimeoutMs);
    scan.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kTimeoutMs);
    QTRY_COMPARE(lists.size(), 2);
    // The flag came after the running pass had begun its wait: kept, and
    // one more pass followed by itself, with the longer wait.
    QCOMPARE(started.count(), 2);
    QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleAfterUpgradeMs);
    QVERIFY(!scan.afterUpgrade);
    for (const QList<DeviceEntry> &list : lists)
        QVERIFY(listsBoard(list, c.board));
}

void TestScanWorker::stopWhileUpgradeWaitsForGate()
{
    // The window stops the worker while its upgrade waits for a pass's
    // enumeration: the stop is prompt and the job ends without a frame sent
    // and without a result of the ended session.
    ResultRecorder recorder;
    Connected c = prepareBoard(DEV_SINGLE, &recorder);
    QVERIFY(loadImage(c.worker.get(), FirmwareFileBuilder::patternImage(40 * 52)));
    UsbHandleThread *raw = c.worker.get();
    std::unique_ptr<EnumerationStandIn> enumeration;
    // Right after the connect (worker thread): the pass takes the gate and
    // the window selects the upgrade.
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [&enumeration, raw](quint8 code) {
        if (code == EXEC_PARAMS_READ && !enumeration) {
            enumeration = std::make_unique<EnumerationStandIn>();
            raw->SetState(&UsbHandleThread::ThreadUpdateFirmware);
        }
    }, Qt::DirectConnection);
    startReconnect(raw);
    QTRY_COMPARE_WITH_TIMEOUT(ExchangeGate::instance().transfersWaiting(), 1, kTimeoutMs);

    raw->StopThread();
    QVERIFY(!raw->isRunning());
    enumeration->release();
    QCoreApplication::processEvents();
    QCOMPARE(ExchangeGate::instance().transfersWaiting(), 0);
    QCOMPARE(ExchangeGate::instance().transfersRunning(), 0);
    QVERIFY(!c.board->receivedCommands().contains(CMD_UPDATE));
    QCOMPARE(c.board->restartCount(), 0);
    QCOMPARE(recorder.count(EXEC_UPGRADE_OK), 0);
    QCOMPARE(recorder.count(EXEC_UPGRADE_FAIL), 0);
    QCOMPARE(recorder.count(EXEC_DISCONNECTED), 1);
}

void TestScanWorker::scanDoesNotWaitForPoll()
{
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);

    UsbmonitorThread scan;
    scan.timing().setDivisor(100);
    SignalCount listed(&scan, &UsbmonitorThread::SendDeviceList);
    scan.start();
    // The worker keeps polling throughout, so the pass cannot be waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(listed.count() == 1, kTimeoutMs);
    QVERIFY(c.worker->isRunning());
    QCOMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    QCOMPARE(scan.deviceList().size(), 1);
    QVERIFY(scan.wait(kTimeoutMs));
    c.worker->StopThread();
}

QTEST_GUILESS_MAIN(TestScanWorker)
#include "tst_scanworker.moc"
