// Hot plug and stale results through the real window, its workers and
// scan thread on the simulated bus: the scan's enumeration marker, the one
// follow-up pass a late device change queues, and results that a stop or a
// tip held open across a pass has made stale.

#include "connectedwindowfixture.h"

#include "devicelayout.h"
#include "usbhotplugdelete.h"
#include "ui_veltrixoptions.h"

#include <QComboBox>
#include <QGroupBox>

#include <atomic>

namespace {

// The end of each scan pass as the window handled it: how many lists it
// had handled then, and whether it started a follow-up pass right there
// (the thread runs again once the window's own handler returned).
class PassEnds : public QObject
{
public:
    PassEnds(const UsbmonitorThread *scan, const PassCounter *passes)
    {
        connect(scan, &QThread::finished, this, [this, scan, passes] {
            ends.append({passes->listed, scan->isRunning()});
        });
    }
    struct End
    {
        int listed;
        bool followUpStarted;
    };
    // The end of the pass that delivered list number `listed`, if handled.
    const End *of(int listed) const
    {
        for (const End &end : ends) {
            if (end.listed == listed)
                return &end;
        }
        return nullptr;
    }
    QList<End> ends;
};

} // namespace

class TestWindowHotPlug : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void markerSpansEnumerationToEnd();
    void unplugInTailQueuesOneFollowUp();
    void twoEventsInTailOneFollowUp();
    void eventInSettleWaitNeedsNone();
    void eventBeforeTheEndIsHandledQueuesOne();
    void emptyListStopsAPickedWorker();
    void arrivalConnects();
    void staleResultsAfterStop();
    void tipHeldAcrossHotPlugPass();
};

// --- hot plug ----------------------------------------------------------------------

void TestWindowHotPlug::markerSpansEnumerationToEnd()
{
    UsbmonitorThread scan;
    scan.timing().setDivisor(10);
    std::atomic<int> atStart{-1};
    std::atomic<int> atList{-1};
    connect(&scan, &UsbmonitorThread::ScanDeviceStart, this, [&] { atStart = scan.enumerationBegan(); },
            Qt::DirectConnection);
    connect(&scan, &UsbmonitorThread::SendDeviceList, this, [&] { atList = scan.enumerationBegan(); },
            Qt::DirectConnection);
    QVERIFY(!scan.enumerationBegan());
    QCOMPARE(scan.enumerationsBegun(), 0u);
    scan.start();
    QVERIFY(scan.wait(30000));
    QCOMPARE(atStart.load(), 0);
    QCOMPARE(atList.load(), 1);
    QVERIFY(!scan.enumerationBegan());
    // The count stays when the marker clears.
    QCOMPARE(scan.enumerationsBegun(), 1u);
}

void TestWindowHotPlug::unplugInTailQueuesOneFollowUp()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    // The next pass has listed the board and waits in its tail when the
    // board leaves.
    PassEnds ends(w->scanThread(), passes.get());
    bool markerAtUnplug = false;
    HeldPassTail tail(w->scanThread(), [&] {
        markerAtUnplug = w->scanThread()->enumerationBegan();
        SimulatedBus::instance().unplug(board);
    });
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(tail.done(), kWaitMs);
    QCOMPARE(passes->listed, 2);
    QVERIFY(markerAtUnplug);
    // Queued, it starts when that pass ends, and lists nothing.
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(2), kWaitMs);
    QVERIFY(ends.of(2)->followUpStarted);
    QVERIFY(waitPassesListed(3));
    QCOMPARE(passes->started, 3);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QVERIFY(!w->workerOf(0)->isRunning());
    // Nothing is left queued after it.
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(3), kWaitMs);
    QVERIFY(!ends.of(3)->followUpStarted);
    QCOMPARE(passes->started, 3);
}

void TestWindowHotPlug::twoEventsInTailOneFollowUp()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    PassEnds ends(w->scanThread(), passes.get());
    HeldPassTail tail(w->scanThread(), [w] {
        w->UsbPlugOut(QString());
        w->UsbPlugIn(QString());
    });
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(tail.done(), kWaitMs);
    QCOMPARE(passes->listed, 2);
    // Neither starts a pass while this one runs; its end starts one.
    QCOMPARE(passes->started, 2);
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(2), kWaitMs);
    QVERIFY(ends.of(2)->followUpStarted);
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    QVERIFY(!w->scanPassRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(3), kWaitMs);
    QVERIFY(!ends.of(3)->followUpStarted);
    QCOMPARE(passes->started, 3);
}

void TestWindowHotPlug::eventInSettleWaitNeedsNone()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    PassEnds ends(w->scanThread(), passes.get());
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(passes->started, 2, kWaitMs);
    QCOMPARE(passes->listed, 1);
    QVERIFY(!w->scanThread()->enumerationBegan());
    // The pass has not enumerated yet: it will see the change itself.
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(2), kWaitMs);
    QVERIFY(!ends.of(2)->followUpStarted);
    QCOMPARE(passes->started, 2);
}

void TestWindowHotPlug::eventBeforeTheEndIsHandledQueuesOne()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    // The GUI thread handles no event until the pass has ended, so its
    // list and its end wait in the queue when the board leaves.
    PassEnds ends(w->scanThread(), passes.get());
    w->UsbPlugIn(QString());
    QElapsedTimer clock;
    clock.start();
    while (!w->scanThread()->isFinished() && clock.elapsed() < kWaitMs)
        QThread::msleep(5);
    QVERIFY(w->scanThread()->isFinished());
    SimulatedBus::instance().unplug(board);
    w->UsbPlugOut(QString());
    // Queued behind that end, not started beside it.
    QVERIFY(!w->scanThread()->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(2), kWaitMs);
    QVERIFY(ends.of(2)->followUpStarted);
    QVERIFY(waitPassesListed(3));
    QCOMPARE(passes->started, 3);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ends.of(3), kWaitMs);
    QVERIFY(!ends.of(3)->followUpStarted);
    QCOMPARE(passes->started, 3);
}

void TestWindowHotPlug::emptyListStopsAPickedWorker()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->count(), 2);

    // The next pass is held before it enumerates; meanwhile the user picks
    // the other board of the old list, and both boards leave.
    HeldExchange held;
    QVERIFY(held.held());
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(passes->started, 2, kWaitMs);
    QVERIFY(!w->workerOf(0)->isRunning());
    selector->setCurrentIndex(1 - selector->currentIndex());
    QVERIFY(w->workerOf(0)->isRunning());
    // Both removals are handled before the pass enumerates, so it needs no
    // follow-up: its own empty list is the last.
    int removals = 0;
    QObject context;
    connect(w->findChild<UsbHotPlugDelete *>(), &UsbHotPlugDelete::deviceOut, &context, [&] { ++removals; });
    SimulatedBus::instance().unplug(first);
    SimulatedBus::instance().unplug(second);
    QTRY_COMPARE_WITH_TIMEOUT(removals, 2, kWaitMs);
    QCOMPARE(passes->listed, 1);
    held.release();

    QVERIFY(waitPassesListed(2));
    QCOMPARE(passes->started, 2);
    QCOMPARE(selector->count(), 0);
    QVERIFY(!w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
    QCOMPARE(w->workerOf(0)->isConnected.load(), uint8_t(0));
    // Nothing started is left to fail: the scan's deadline ends quietly.
    QTRY_VERIFY_WITH_TIMEOUT(!w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect), kWaitMs);
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowHotPlug::arrivalConnects()
{
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->itemText(0), QStringLiteral("1P :KESTRELVOX+ QXW Classic"));
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(board));
    // Laid out for the KESTRELVOX+ board: "1P" left its captions, no side
    // indicator lit.
    QCOMPARE(byName<QGroupBox>(w, "groupBox_7")->title(), DeviceLayout::without1P(QStringLiteral("1P Turntable setting")));
    QCOMPARE(byName<QLabel>(w, "label_79")->styleSheet(), DeviceLayout::sideIndicatorSheet(false));
    QCOMPARE(byName<QLabel>(w, "label_80")->styleSheet(), DeviceLayout::sideIndicatorSheet(false));
}

// --- stale results ---------------------------------------------------------------------

void TestWindowHotPlug::staleResultsAfterStop()
{
    addBoard(DEV_SINGLE);
    HeldDeviceOpen held;
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    const UsbHandleThread *worker = w->workerOf(0);
    QVERIFY(worker->isRunning());

    // Counted as the worker emits them, in its thread.
    std::atomic<int> connected{0};
    std::atomic<int> read{0};
    connect(worker, &UsbHandleThread::SendExecuteResult, this,
            [&](quint8 code, quint8, quint32) {
                if (code == EXEC_CONNECTED)
                    ++connected;
                if (code == EXEC_PARAMS_READ)
                    ++read;
            },
            Qt::DirectConnection);
    // The GUI thread does not handle events while the worker connects, so
    // both results wait in its queue when the scan starts.
    held.release();
    QElapsedTimer clock;
    clock.start();
    while (!(connected == 1 && read == 1) && clock.elapsed() < kWaitMs)
        QThread::msleep(5);
    QCOMPARE(connected.load(), 1);
    QCOMPARE(read.load(), 1);
    w->ScanUsbDeviceList();
    QCOMPARE(worker->isConnected.load(), uint8_t(0));

    QCoreApplication::processEvents();
    QTRY_COMPARE(recorder(0).count(EXEC_PARAMS_READ), 1);
    QCOMPARE(w->sidesConnected(), quint8(0));
    QCOMPARE(w->sidesRefreshed(), quint8(0));
    QVERIFY(w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(!worker->isRunning());
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowHotPlug::tipHeldAcrossHotPlugPass()
{
    // The board refuses one read, so its read shows the incomplete-read tip;
    // the tip stays open while the board leaves and a pass lists nothing.
    const BoardPtr board = addBoard(DEV_SINGLE);
    HeldDeviceOpen held;
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    BoardFaults faults;
    // The scan's frames, the worker's handshake and model test, then the
    // global block, the two bounds and mode 3's block.
    faults.refuseCommandNumber = board->frameLog().size() + 5 + 3 + 3 + 1;
    board->setFaults(faults);

    bool unplugged = false;
    tips.holdNextUntil([&] {
        if (!unplugged) {
            unplugged = true;
            SimulatedBus::instance().unplug(board);
        }
        return passes->listed >= 2 && !w->scanPassRunning();
    });
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(unplugged && tips.openNow == 0, kWaitMs);

    // When the tip closed, its worker had been stopped: the rest of that
    // read's handling was dropped, so nothing was refreshed from it.
    QCOMPARE(tips.keys(), QStringList({TipKey::ReadParam_hint1}));
    QCOMPARE(w->sidesRefreshed(), quint8(0));
    QCOMPARE(w->sidesConnected(), quint8(0));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
}

QTEST_MAIN(TestWindowHotPlug)
#include "tst_windowhotplug.moc"
