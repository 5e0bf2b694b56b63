// The device list and the connection, driven through the real window with
// its workers and scan thread on the simulated bus: what each board set
// lists and connects, the user's choice, hot plug with its follow-up pass,
// the identity of a switched board, stale results and injected ones.

#include "connectedwindowfixture.h"
#include "refreshexpectations.h"

#include "commandframe.h"
#include "devicekind.h"
#include "devicelayout.h"
#include "deviceselection.h"
#include "loadingform.h"
#include "ui_veltrixoptions.h"

#include <QComboBox>
#include <QPushButton>

#include <atomic>


namespace {

// A request that changes something on the board.
bool isWriteRequest(const LoggedFrame &frame)
{
    switch (frame.command()) {
    case CMD_SAVE_PARAM:
    case CMD_SET_DEFAULT:
    case CMD_UPDATE:
        return true;
    case CMD_SYNC_GLOBAL_PARAM:
    case CMD_SYNC_GBLOBAL_MODE_PARAM:
    case CMD_SYNC_GBLOBAL_PARAM_MASK:
    case CMD_SYNC_RUN_MODE:
    case CMD_SYNC_RUN_ROLE:
    case CMD_SYC_TURNTABLE_LEVEL:
    case CMD_SYNC_KEY_MAP:
    case CMD_SET_RGB:
    case CMD_SYNC_SLEEP:
    case CMD_SYNC_EXT_PARAM:
    case CMD_SYNC_LIGHTBARCOLOR:
        return (!frame.payload().isEmpty() && frame.payload().at(0) == 1);
    default:
        return false;
    }
}

int writeRequests(const BoardPtr &board)
{
    int n = 0;
    for (const LoggedFrame &frame : board->frameLog())
        n += isWriteRequest(frame) ? 1 : 0;
    return n;
}

// The connection's own reports of a side, in order.
QList<int> connectionCodes(const ResultRecorder &recorder, int side)
{
    QList<int> codes;
    for (int code : recorder.codes(side)) {
        if (code == EXEC_RECONNECT_BEGIN || code == EXEC_RECONNECT_OPENED || code == EXEC_CONNECTED
            || code == EXEC_PARAMS_READ)
            codes << code;
    }
    return codes;
}

const QList<int> kOneConnection = {EXEC_RECONNECT_BEGIN, EXEC_RECONNECT_OPENED, EXEC_CONNECTED, EXEC_PARAMS_READ};

// Counts the overlay's showings.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

quint32 ticketOf(UsbHandleThread *worker, quint16 cycle = 0)
{
    return (quint32(worker->currentSession()) << 16) | cycle;
}

} // namespace

class TestWindowConnection : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void boardSetConnects_data();
    void boardSetConnects();
    void emptyBus();
    void failingBoardGetsOneTip();

    void userChoice();
    void movedDeviceFollowedByPath();
    void choiceDuringPassKept();
    void choiceDuringPassPathGone();
    void switchedBoardFoundByIdentity();
    void switchedBoardNotListed();

    void markerSpansEnumerationToEnd();
    void unplugInTailQueuesOneFollowUp();
    void twoEventsInTailOneFollowUp();
    void eventInSettleWaitNeedsNone();
    void arrivalConnects();

    void staleResultsAfterStop();
    void tipHeldAcrossHotPlugPass();
    void injectedResults();

private:
    // A single board, listed and connected.
    BoardPtr connectSingle();
};

BoardPtr TestWindowConnection::connectSingle()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    openWindow();
    if (!waitConnected())
        qWarning("TestWindowConnection: the single board did not connect");
    return board;
}

// --- board sets --------------------------------------------------------------------

void TestWindowConnection::boardSetConnects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<QString>("item");
    QTest::newRow("double") << int(DEV_DOUBLE) << 0 << 3 << "Prime Series Double - QXV";
    QTest::newRow("single role 1") << int(DEV_SINGLE) << 1 << 1 << "2P :Prime Series Single - QXV";
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << 0 << 4 << "1P :KESTRELVOX+ QXW Classic";
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY) << 0 << 5 << "1P :KESTRELVOX Entry Model";
    QTest::newRow("factory") << int(DEV_FACTORY) << 0 << 2 << "1P :DeviceQM410Factory";
}

void TestWindowConnection::boardSetConnects()
{
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(int, runMode);
    QFETCH(QString, item);

    // Boards whose every value differs from the form and from each other.
    const bool isDouble = kind == DEV_DOUBLE;
    const QList<BoardPtr> boards = isDouble ? addBoards(DEV_DOUBLE) : QList<BoardPtr>{addBoard(DeviceKind(kind), uint8_t(role))};
    QVector<RefreshExpectations::DistinctiveBoard> distinctive;
    for (int i = 0; i < boards.size(); ++i) {
        distinctive << RefreshExpectations::distinctiveBoard(i, quint8(runMode), quint8(isDouble ? i : role));
        BoardConfig config = boards.at(i)->config();
        RefreshExpectations::applyTo(distinctive.last(), config);
        boards.at(i)->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    QComboBox *selector = w->ui->comboBox_3;
    QCOMPARE(selector->count(), 1);
    QCOMPARE(selector->itemText(0), item);
    QCOMPARE(selector->itemData(0, Qt::UserRole).toString(), pathOf(boards.first()));
    QCOMPARE(w->deviceEntries.size(), 1);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(boards.first()));
    QCOMPARE(w->usbThreads[0]->deviceKind, kind);
    QCOMPARE(w->usbThreads[1]->deviceKind, int(DEV_DOUBLE));
    QCOMPARE(w->connectStartedSides, quint8(isDouble ? 3 : 1));
    if (isDouble)
        QCOMPARE(w->usbThreads[1]->devicePath, pathOf(boards.at(1)));
    QCOMPARE(w->usbThreads[1]->isRunning(), isDouble);

    // Each started side: one try that opened, connected and read.
    QCOMPARE(connectionCodes(recorder(0), 0), kOneConnection);
    QCOMPARE(connectionCodes(recorder(1), 1), isDouble ? kOneConnection : QList<int>());
    QCOMPARE(w->deviceKind, kind);
    QCOMPARE(w->ui->BtnSet1p2P->isEnabled(), isDouble);

    // Connecting wrote nothing, showed nothing and ended its deadline.
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequests(board), 0);
    QVERIFY(!w->deadlines.isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(w->loadingForm->isHidden());
    QCOMPARE(tips.keys(), QStringList());

    // The connected look.
    QVERIFY(!w->ui->tabWidget->isHidden());
    QVERIFY(!w->ui->tabWidgetGlobal->isHidden());
    QVERIFY(w->ui->tabWidgetGlobal->isEnabled());
    QCOMPARE(w->ui->label_97->styleSheet(), DeviceLayout::bannerSheet(true));

    // Every control shows what its board sent; a factory board sends no
    // configuration, so only its connection is checked.
    if (kind == DEV_FACTORY)
        return;
    // In the order the window handled the reads: the last one's globals stand.
    QVector<RefreshExpectations::Report> reports;
    for (const WorkerResult &result : qAsConst(results().results)) {
        if (result.code == EXEC_PARAMS_READ)
            reports.append({distinctive.at(result.side), boards.at(result.side)->version(),
                            boards.at(result.side)->mainBoardVersion()});
    }
    QCOMPARE(reports.size(), boards.size());
    // Only boards that have weight levels send them (the others' box is hidden).
    const bool levels = DeviceLayout::hasWeightLevels(boards.first()->version());
    QStringList mismatches;
    for (const RefreshExpectations::Expectation &expectation : RefreshExpectations::expectations(reports, kind)) {
        if (!levels && expectation.widget.startsWith(QLatin1String("lineEditTurnableWeightLevel_")))
            continue;
        const QString mismatch = RefreshExpectations::mismatch(w, expectation);
        if (!mismatch.isEmpty())
            mismatches << mismatch;
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1String("\n"))));
}

void TestWindowConnection::emptyBus()
{
    TestWindow *w = openWindow(kScanDivisor, 50);
    QVERIFY(waitPassesListed(1));
    QComboBox *selector = w->ui->comboBox_3;
    QCOMPARE(selector->count(), 0);
    QVERIFY(!selector->signalsBlocked());
    QVERIFY(w->deviceEntries.isEmpty());
    QVERIFY(!w->usbThreads[0]->isRunning());
    QVERIFY(!w->usbThreads[1]->isRunning());
    QVERIFY(!w->ui->BtnSet1p2P->isEnabled());
    QCOMPARE(w->deviceKind, int(DEV_NONE));
    // The scan's deadline runs out: no board was started, so no tip.
    QTRY_VERIFY(!w->deadlines.isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(w->loadingForm->isHidden());
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::failingBoardGetsOneTip()
{
    // Listed by the scan; every version read after that names no model, so
    // each try of the worker fails in its handshake.
    const BoardPtr board = addBoard(DEV_SINGLE);
    BoardFaults faults;
    faults.versionChangeFrom = 2;
    faults.changedVersion = QStringLiteral("QM410_UNKNOWN_V01");
    board->setFaults(faults);

    TestWindow *w = openWindow(kScanDivisor, 20);
    ShowCounter overlay(w->loadingForm);
    int showsAtTip = -1;
    tips.holdNextUntil([&] {
        showsAtTip = overlay.shows;
        return true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1) == 1, kWaitMs);
    QVERIFY(w->loadingForm->isHidden() || overlay.shows > showsAtTip);
    const int tries = recorder(0).count(EXEC_RECONNECT_BEGIN);
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_RECONNECT_BEGIN) >= tries + 2, kWaitMs);
    QCOMPARE(recorder(0).count(EXEC_CONNECTED), 0);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 1);
    QCOMPARE(tips.shown.size(), 1);
    // The deadline hid the overlay; the tries after it show it again.
    QVERIFY(overlay.shows > showsAtTip);
}

// --- the selector -------------------------------------------------------------------

void TestWindowConnection::userChoice()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(first));

    const int stops0 = recorder(0).count(EXEC_DISCONNECTED);
    const int stops1 = recorder(1).count(EXEC_DISCONNECTED);
    w->ui->comboBox_3->setCurrentIndex(1);
    // Both workers stopped at once, inside the choice.
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops0 + 1);
    QCOMPARE(recorder(1).count(EXEC_DISCONNECTED), stops1 + 1);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(second));
    QCOMPARE(w->usbThreads[0]->deviceKind, int(DEV_KESTRELVOX_ENTRY));
    QVERIFY(w->usbThreads[0]->isRunning());
    QVERIFY(!w->usbThreads[1]->isRunning());
    QVERIFY(w->loadingForm->isVisible());
    QVERIFY(waitConnected());
    QCOMPARE(w->deviceKind, int(DEV_KESTRELVOX_ENTRY));
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::movedDeviceFollowedByPath()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->ui->comboBox_3->setCurrentIndex(1);
    QVERIFY(waitConnected());
    const QString served = pathOf(second);

    // The first board leaves: the served one is item 0 now, same path.
    const int listed = passes->listed;
    SimulatedBus::instance().unplug(first);
    QVERIFY(waitPassesListed(listed + 1));
    QVERIFY(waitConnected());
    QCOMPARE(w->ui->comboBox_3->count(), 1);
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 0);
    QCOMPARE(w->usbThreads[0]->devicePath, served);

    // Back (with a new path, in its old place): the served board is item 1 again.
    SimulatedBus::instance().plug(first);
    QVERIFY(waitPassesListed(listed + 2));
    QVERIFY(waitConnected());
    QCOMPARE(w->ui->comboBox_3->count(), 2);
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 1);
    QCOMPARE(w->usbThreads[0]->devicePath, served);

    // The served board leaves: item 0 is current and connected.
    SimulatedBus::instance().unplug(second);
    QVERIFY(waitPassesListed(listed + 3));
    QVERIFY(waitConnected());
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 0);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(first));
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::choiceDuringPassKept()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->usbMonitor->timing().setDivisor(2);

    const int started = passes->started;
    w->requestScanPass(false);
    QTRY_COMPARE(passes->started, started + 1);
    QCOMPARE(passes->listed, started);
    // The user picks the other board while the pass waits to enumerate.
    w->ui->comboBox_3->setCurrentIndex(1);
    QVERIFY(w->usbThreads[0]->isRunning());
    const int stops = recorder(0).count(EXEC_DISCONNECTED);
    const int begins = recorder(0).count(EXEC_RECONNECT_BEGIN);

    QVERIFY(waitPassesListed(started + 1));
    QVERIFY(waitConnected());
    // The list leaves the running connection alone.
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 1);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(second));
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops);
    QCOMPARE(recorder(0).count(EXEC_RECONNECT_BEGIN), begins + 1);
}

void TestWindowConnection::choiceDuringPassPathGone()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->usbMonitor->timing().setDivisor(2);

    // The second board leaves; during the pass that follows, the user
    // picks it from the list still shown.
    const int started = passes->started;
    const QString gone = pathOf(second);
    SimulatedBus::instance().unplug(second);
    QTRY_COMPARE(passes->started, started + 1);
    QCOMPARE(passes->listed, started);
    w->ui->comboBox_3->setCurrentIndex(1);
    QCOMPARE(w->usbThreads[0]->devicePath, gone);

    QVERIFY(waitPassesListed(started + 1));
    QVERIFY(waitConnected());
    QCOMPARE(w->ui->comboBox_3->count(), 1);
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 0);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(first));
}

void TestWindowConnection::switchedBoardFoundByIdentity()
{
    const BoardPtr a = addBoard(DEV_SINGLE);
    const BoardPtr b = addBoard(DEV_SINGLE);
    const BoardPtr c = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->ui->comboBox_3->setCurrentIndex(2);
    QVERIFY(waitConnected());
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(c));

    // A mode switch waits for board b; worker 0 last served c, listed after it.
    const QByteArray identity = b->identity();
    for (int i = 0; i < 12; ++i)
        w->savedDeviceUid[size_t(i)] = quint8(identity.at(i));
    w->modeSwitchPending = 1;
    const int listed = passes->listed;
    w->requestScanPass(false);
    QVERIFY(waitPassesListed(listed + 1));
    QVERIFY(waitConnected());
    QCOMPARE(w->modeSwitchPending, 0);
    QCOMPARE(w->ui->comboBox_3->currentIndex(), 1);
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(b));
    QVERIFY(!w->ui->comboBox_3->signalsBlocked());
}

void TestWindowConnection::switchedBoardNotListed()
{
    const BoardPtr a = addBoard(DEV_SINGLE);
    const BoardPtr b = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    w->savedDeviceUid.fill(0x5A);
    w->modeSwitchPending = 1;
    const int listed = passes->listed;
    w->requestScanPass(false);
    QVERIFY(waitPassesListed(listed + 1));
    // Listed, nothing connected, the selector's signals free but a choice
    // does nothing while the switch is pending.
    QCOMPARE(w->ui->comboBox_3->count(), 2);
    QVERIFY(!w->ui->comboBox_3->signalsBlocked());
    QCOMPARE(w->modeSwitchPending, 1);
    QVERIFY(!w->usbThreads[0]->isRunning());
    const int stops = recorder(0).count(EXEC_DISCONNECTED);
    w->ui->comboBox_3->setCurrentIndex(1);
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops);
    QVERIFY(!w->usbThreads[0]->isRunning());
    QVERIFY(!w->usbThreads[1]->isRunning());
}

// --- hot plug ----------------------------------------------------------------------

void TestWindowConnection::markerSpansEnumerationToEnd()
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
    scan.start();
    QVERIFY(scan.wait(30000));
    QCOMPARE(atStart.load(), 0);
    QCOMPARE(atList.load(), 1);
    QVERIFY(!scan.enumerationBegan());
}

void TestWindowConnection::unplugInTailQueuesOneFollowUp()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    // The next pass has listed the board and waits in its tail when the
    // board leaves.
    w->requestScanPass(false);
    QTRY_VERIFY_WITH_TIMEOUT(passes->listed == 2 && w->usbMonitor->enumerationBegan(), kWaitMs);
    SimulatedBus::instance().unplug(board);
    QTRY_VERIFY(w->scanFollowUpPending);
    QVERIFY(waitPassesListed(3));
    QCOMPARE(passes->started, 3);
    QCOMPARE(w->ui->comboBox_3->count(), 0);
    QVERIFY(!w->usbThreads[0]->isRunning());
    QVERIFY(!w->scanFollowUpPending);
    QCOMPARE(passes->started, 3);
}

void TestWindowConnection::twoEventsInTailOneFollowUp()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    w->requestScanPass(false);
    QTRY_VERIFY_WITH_TIMEOUT(passes->listed == 2 && w->usbMonitor->enumerationBegan(), kWaitMs);
    w->UsbPlugOut(QString());
    w->UsbPlugIn(QString());
    QVERIFY(w->scanFollowUpPending);
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    QVERIFY(!w->usbMonitor->isRunning());
    QCOMPARE(passes->started, 3);
}

void TestWindowConnection::eventInSettleWaitNeedsNone()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(2);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));

    w->requestScanPass(false);
    QTRY_COMPARE(passes->started, 2);
    QCOMPARE(passes->listed, 1);
    QVERIFY(!w->usbMonitor->enumerationBegan());
    // The pass has not enumerated yet: it will see the change itself.
    w->UsbPlugIn(QString());
    QVERIFY(!w->scanFollowUpPending);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(passes->started, 2);
}

void TestWindowConnection::arrivalConnects()
{
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->ui->comboBox_3->count(), 0);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(w->ui->comboBox_3->itemText(0), QStringLiteral("1P :KESTRELVOX+ QXW Classic"));
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(board));
    QCOMPARE(w->deviceKind, int(DEV_KESTRELVOX_PLUS));
}

// --- stale results ---------------------------------------------------------------------

void TestWindowConnection::staleResultsAfterStop()
{
    addBoard(DEV_SINGLE);
    HeldDeviceOpen held;
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    UsbHandleThread *worker = w->usbThreads[0];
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
    QCOMPARE(w->connectedSides, quint8(0));
    QCOMPARE(w->refreshedSides, quint8(0));
    QVERIFY(w->deadlines.isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(!worker->isRunning());
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::tipHeldAcrossHotPlugPass()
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
        return passes->listed >= 2 && !w->usbMonitor->isRunning();
    });
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(unplugged && tips.openNow == 0, kWaitMs);

    // When the tip closed, its worker had been stopped: the rest of that
    // read's handling was dropped, so nothing was refreshed from it.
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint1}));
    QCOMPARE(w->refreshedSides, quint8(0));
    QCOMPARE(w->connectedSides, quint8(0));
    QCOMPARE(w->ui->comboBox_3->count(), 0);
}

void TestWindowConnection::injectedResults()
{
    const BoardPtr board = connectSingle();
    TestWindow *w = window();
    UsbHandleThread *first = w->usbThreads[0];
    UsbHandleThread *second = w->usbThreads[1];
    QPushButton *roleButton = w->ui->BtnSet1p2P;
    QVERIFY(!roleButton->isEnabled());

    // Side 2: nothing at all, not even the prologue.
    w->deviceKind = 77;
    roleButton->setEnabled(true);
    w->FromThreadRefreshUi(EXEC_CONNECTED, 2, ticketOf(first));
    QCOMPARE(w->deviceKind, 77);
    QVERIFY(roleButton->isEnabled());

    // Codes without a branch: the prologue only.
    for (quint8 code : {quint8(EXEC_CONNECT_ERROR), quint8(5), quint8(24)}) {
        w->deviceKind = 77;
        roleButton->setEnabled(true);
        const quint8 connected = w->connectedSides;
        w->FromThreadRefreshUi(code, 0, ticketOf(first));
        QCOMPARE(w->deviceKind, int(DEV_SINGLE));
        QVERIFY(!roleButton->isEnabled());
        QCOMPARE(w->connectedSides, connected);
    }

    // Side 1's EXEC_CONNECTED gives its worker's kind, the double's; the
    // next result takes worker 0's again.
    w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second));
    QCOMPARE(w->deviceKind, int(DEV_DOUBLE));
    QCOMPARE(w->connectedSides & 2, 2);
    w->FromThreadRefreshUi(EXEC_CONNECT_ERROR, 1, ticketOf(second));
    QCOMPARE(w->deviceKind, int(DEV_SINGLE));

    // An earlier session's result passes the prologue and stops there.
    w->connectedSides = 0;
    w->FromThreadRefreshUi(EXEC_CONNECTED, 0, ticketOf(first) - (1u << 16));
    QCOMPARE(w->connectedSides, quint8(0));
    QCOMPARE(tips.keys(), QStringList());
    Q_UNUSED(board);
}

QTEST_MAIN(TestWindowConnection)
#include "tst_windowconnection.moc"
