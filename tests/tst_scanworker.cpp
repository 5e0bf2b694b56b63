// Scan passes while workers talk to the same boards, with USB timing: every
// open handle of a board receives every reply, so the pass and the workers
// must never exchange at the same time, and transfers of both boards of a
// double controller run side by side while a pass waits for them.

#include "exchangegate.h"
#include "firmwarefilebuilder.h"
#include "signalcount.h"
#include "usbmonitorthread.h"
#include "workertestsupport.h"

#include <QTemporaryDir>

#include <functional>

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

private slots:
    void listRightWhilePolling();
    void listRightWhileConnecting();
    void passDuringBothTransfers();

private:
    void init() override
    {
        WorkerTestCase::init();
        SimulatedBus &bus = SimulatedBus::instance();
        bus.setInstantTimeouts(false);
        bus.setUsbTiming(true);
    }
};

void TestScanWorker::listRightWhilePolling()
{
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

QTEST_GUILESS_MAIN(TestScanWorker)
#include "tst_scanworker.moc"
