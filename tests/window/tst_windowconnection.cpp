// The device list and the connection, driven through the real window with
// its workers and scan thread on the simulated bus: what each board set
// lists, connects and shows, the user's choice, a device that moved or
// left, the identity of a switched board, and injected results.

#include "connectedwindowfixture.h"
#include "refreshexpectations.h"

#include "commandframe.h"
#include "devicekind.h"
#include "devicelayout.h"
#include "deviceselection.h"
#include "loadingform.h"
#include "ui_veltrixoptions.h"
#include "windowtiming.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMutexLocker>
#include <QPushButton>

#include <memory>

using namespace WindowWidgets;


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

constexpr int kSwitchedMode = 4;
// The DS4 page's 2P E3 combo stores a single board's byte 11 of that mode.
constexpr int kDs4Mode = 5;
constexpr int kSingleE3Byte = 11;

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

// The settings a double controller's two boards keep alike, from `from`:
// boards that agree in them are connected without the comparison's question.
void shareWith(const RefreshExpectations::DistinctiveBoard &from, RefreshExpectations::DistinctiveBoard &to)
{
    std::copy(from.globalParam.begin(), from.globalParam.begin() + 13, to.globalParam.begin());
    for (int m = 0; m < 6; ++m) {
        for (int i : {2, 3, 4}) {
            to.modeParam[m][i] = from.modeParam[m][i];
            to.modeParamMask[m][i] = from.modeParamMask[m][i];
        }
    }
    std::copy(std::begin(from.weightLevels), std::end(from.weightLevels), std::begin(to.weightLevels));
    to.sleep = from.sleep;
    to.runMode = from.runMode;
}

quint32 ticketOf(const UsbHandleThread *worker, quint16 cycle = 0)
{
    return (quint32(worker->currentSession()) << 16) | cycle;
}

bool dropsSideFromCaptions(int kind)
{
    return kind == DEV_KESTRELVOX_PLUS || kind == DEV_KESTRELVOX_ENTRY;
}

// How the window shows the model it took from its boards, once they are
// connected: only a double controller lights the side indicators and
// serves a 2P board through the 2P controls (a single board of role 1
// keeps the 1P ones), and the KESTRELVOX boards drop "1P" from the 1P
// captions.
QStringList modelLookMismatches(const QWidget *w, int kind)
{
    const bool isDouble = kind == DEV_DOUBLE;
    QVector<RefreshExpectations::Expectation> look = {
        {QStringLiteral("label_79"), "styleSheet", DeviceLayout::sideIndicatorSheet(isDouble)},
        {QStringLiteral("label_80"), "styleSheet", DeviceLayout::sideIndicatorSheet(isDouble)},
        {QStringLiteral("groupBox_7"), "ownEnabled", true},
        {QStringLiteral("groupBox_9"), "ownEnabled", isDouble},
    };
    QStringList mismatches;
    for (const RefreshExpectations::Expectation &expectation : qAsConst(look)) {
        const QString mismatch = RefreshExpectations::mismatch(w, expectation);
        if (!mismatch.isEmpty())
            mismatches << mismatch;
    }
    const QString caption = byName<QGroupBox>(w, "groupBox_7")->title();
    if (caption.contains(QLatin1String("1P")) == dropsSideFromCaptions(kind))
        mismatches << QStringLiteral("groupBox_7.title: %1").arg(caption);
    return mismatches;
}

quint8 recordByte(const UsbHandleThread *worker, int mode, int byte)
{
    QMutexLocker lock(&worker->ioMutex);
    return worker->modeKeyMap[mode][byte];
}

// A board whose hidraw path is `path`, of the kind and strings of `like`
// (a single board), with an identity of its own: the path a restarting
// board left may name another device when that board comes back.
BoardPtr plugNewBoardAt(const QString &path, const BoardPtr &like)
{
    SimulatedDevice device;
    for (const SimulatedDevice &listed : SimulatedBus::instance().devices()) {
        if (listed.board == like)
            device = listed;
    }
    device.path = path;
    device.board = std::make_shared<SimulatedBoard>(like->kind(), uint8_t(0), QByteArrayLiteral("VXSIM-REUSED"));
    device.board->setVersion(like->version());
    device.board->setMainBoardVersion(like->mainBoardVersion());
    SimulatedBus::instance().addDevice(device);
    return device.board;
}

// Picks `mode` and clicks the game-mode switch.
void clickModeSwitch(QWidget *w, int mode)
{
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(mode);
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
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
    void slowSecondReadIsShownAndGoesOn();

    void userChoice();
    void movedDeviceFollowedByPath();
    void choiceDuringPassKept();
    void choiceDuringPassPathGone();
    void switchedBoardFoundByIdentity();
    void switchedBoardNotListed();

    void injectedResults();

private:
    // A single board, listed and connected.
    BoardPtr connectSingle(uint8_t runMode = 0);
    // Whether the window takes its board for a single board: the DS4
    // page's 2P E3 combo then stores into worker 0's record, else into a
    // 2P board's, of which there is none. Either way a key-map write
    // follows, whose result takes the kind from worker 0 again; it is
    // waited for.
    bool takesE3ForASingleBoard();
};

BoardPtr TestWindowConnection::connectSingle(uint8_t runMode)
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    BoardConfig config = board->config();
    config.runMode = runMode;
    board->setConfig(config);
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
        if (i > 0)
            shareWith(distinctive.first(), distinctive.last());
        BoardConfig config = boards.at(i)->config();
        RefreshExpectations::applyTo(distinctive.last(), config);
        boards.at(i)->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->count(), 1);
    QCOMPARE(selector->itemText(0), item);
    QCOMPARE(selector->itemData(0, Qt::UserRole).toString(), pathOf(boards.first()));
    QCOMPARE(selector->currentIndex(), 0);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(boards.first()));
    QCOMPARE(w->workerOf(0)->deviceKind, kind);
    QCOMPARE(w->workerOf(1)->deviceKind, int(DEV_DOUBLE));
    QCOMPARE(w->sidesStarted(), quint8(isDouble ? 3 : 1));
    if (isDouble)
        QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards.at(1)));
    QCOMPARE(w->workerOf(1)->isRunning(), isDouble);

    // Each started side: one try that opened, connected and read.
    QCOMPARE(connectionCodes(recorder(0), 0), kOneConnection);
    QCOMPARE(connectionCodes(recorder(1), 1), isDouble ? kOneConnection : QList<int>());
    const QStringList lookMismatches = modelLookMismatches(w, kind);
    QVERIFY2(lookMismatches.isEmpty(), qPrintable(lookMismatches.join(QLatin1String("\n"))));
    QCOMPARE(byName<QPushButton>(w, "BtnSet1p2P")->isEnabled(), isDouble);

    // Connecting wrote nothing, showed nothing and ended its deadline.
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequests(board), 0);
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(loadingForm(w)->isHidden());
    QCOMPARE(tips.keys(), QStringList());

    // The connected look.
    QVERIFY(!byName<QTabWidget>(w, "tabWidget")->isHidden());
    QVERIFY(!byName<QTabWidget>(w, "tabWidgetGlobal")->isHidden());
    QVERIFY(byName<QTabWidget>(w, "tabWidgetGlobal")->isEnabled());
    QCOMPARE(byName<QLabel>(w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(true));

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
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->count(), 0);
    QCOMPARE(selector->currentIndex(), -1);
    QVERIFY(!selector->signalsBlocked());
    QVERIFY(!w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
    QVERIFY(!byName<QPushButton>(w, "BtnSet1p2P")->isEnabled());
    // The pass's stops left no board connected: the not-connected look.
    QCOMPARE(byName<QLabel>(w, "label_97")->text(), QStringLiteral("Disconnect"));
    QVERIFY(byName<QTabWidget>(w, "tabWidget")->isHidden());
    QVERIFY(byName<QTabWidget>(w, "tabWidgetGlobal")->isHidden());
    for (int side = 0; side < 2; ++side)
        QCOMPARE(sideLabel(w, side)->styleSheet(), DeviceLayout::sideIndicatorSheet(false));
    QVERIFY(!byName<QGroupBox>(w, "groupBox_7")->isEnabled());
    // The scan's deadline runs out: no board was started, so no tip.
    QTRY_VERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect));
    QVERIFY(loadingForm(w)->isHidden());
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
    ShowCounter overlay(loadingForm(w));
    int showsAtTip = -1;
    tips.holdNextUntil([&] {
        showsAtTip = overlay.shows;
        return true;
    });
    // Its own tip: nothing was saved.
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::ConnectBoard_hint) == 1, kWaitMs);
    QVERIFY(loadingForm(w)->isHidden() || overlay.shows > showsAtTip);
    const int tries = recorder(0).count(EXEC_RECONNECT_BEGIN);
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_RECONNECT_BEGIN) >= tries + 2, kWaitMs);
    QCOMPARE(recorder(0).count(EXEC_CONNECTED), 0);
    QCOMPARE(tips.count(TipKey::ConnectBoard_hint), 1);
    QCOMPARE(tips.shown.size(), 1);
    // The deadline hid the overlay; the tries after it show it again.
    QVERIFY(overlay.shows > showsAtTip);
}

void TestWindowConnection::slowSecondReadIsShownAndGoesOn()
{
    // The 2P board answers its mode and key-map reads late, so its read
    // outlasts the connect deadline while the 1P board's controls are on and
    // the window is locked for that read. The overlay says why for as long
    // as the lock lasts; the read goes on, the board connects, and nothing
    // is told: nothing failed, nothing was saved.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    ReplyFault late;
    late.delayMs = 400;
    late.readsOnly = true;
    for (int command : {CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_KEY_MAP})
        boards.at(1)->setReplyFault(command, late);
    // Under a sanitizer the deadline is longer than the read, which is then
    // only checked for its overlay.
    TestWindow *w = openWindow(kScanDivisor, std::max(1, 4 / VELTRIX_TEST_SLOWDOWN));
    const int deadlineMs = w->timing().ms(WindowTiming::kScanConnectMs);
    int lockedSamples = 0;
    int unseenSamples = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (!w->flowBusy())
            return;
        ++lockedSamples;
        if (loadingForm(w)->isHidden() && tips.openNow == 0)
            ++unseenSamples;
    });
    sampler.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesRefreshed() == 1 && w->flowBusy(), kWaitMs);
    QElapsedTimer locked;
    locked.start();
    QVERIFY(waitConnected());
    const qint64 lockedMs = locked.elapsed();
    sampler.stop();

    QVERIFY(lockedSamples > 0);
    QCOMPARE(unseenSamples, 0);
    QCOMPARE(tips.keys(), QStringList());
    QVERIFY(!w->flowBusy());
    QVERIFY(loadingForm(w)->isHidden());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect));
    QCOMPARE(recorder(1).count(EXEC_CONNECTED), 1);
    if (VELTRIX_TEST_SLOWDOWN == 1)
        QVERIFY2(lockedMs > deadlineMs, qPrintable(QString::number(lockedMs)));
}

// --- the selector -------------------------------------------------------------------

void TestWindowConnection::userChoice()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(first));
    QVERIFY(byName<QGroupBox>(w, "groupBox_7")->title().contains(QLatin1String("1P")));

    const int stops0 = recorder(0).count(EXEC_DISCONNECTED);
    const int stops1 = recorder(1).count(EXEC_DISCONNECTED);
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    // Both workers stopped at once, inside the choice.
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops0 + 1);
    QCOMPARE(recorder(1).count(EXEC_DISCONNECTED), stops1 + 1);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(second));
    QCOMPARE(w->workerOf(0)->deviceKind, int(DEV_KESTRELVOX_ENTRY));
    QVERIFY(w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
    QVERIFY(loadingForm(w)->isVisible());
    QVERIFY(waitConnected());
    const QStringList lookMismatches = modelLookMismatches(w, DEV_KESTRELVOX_ENTRY);
    QVERIFY2(lookMismatches.isEmpty(), qPrintable(lookMismatches.join(QLatin1String("\n"))));
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::movedDeviceFollowedByPath()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    QVERIFY(waitConnected());
    const QString served = pathOf(second);

    // The first board leaves: the served one is item 0 now, same path.
    const int listed = passes->listed;
    SimulatedBus::instance().unplug(first);
    QVERIFY(waitPassesListed(listed + 1));
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 1);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 0);
    QCOMPARE(w->workerOf(0)->devicePath, served);

    // Back (with a new path, in its old place): the served board is item 1 again.
    SimulatedBus::instance().plug(first);
    QVERIFY(waitPassesListed(listed + 2));
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 2);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 1);
    QCOMPARE(w->workerOf(0)->devicePath, served);

    // The served board leaves: item 0 is current and connected.
    SimulatedBus::instance().unplug(second);
    QVERIFY(waitPassesListed(listed + 3));
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 0);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(first));
    QCOMPARE(tips.keys(), QStringList());
}

void TestWindowConnection::choiceDuringPassKept()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->scanTiming().setDivisor(2);

    const int started = passes->started;
    w->UsbPlugIn(QString());
    QTRY_COMPARE(passes->started, started + 1);
    QCOMPARE(passes->listed, started);
    // The user picks the other board while the pass waits to enumerate.
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    QVERIFY(w->workerOf(0)->isRunning());
    const int stops = recorder(0).count(EXEC_DISCONNECTED);
    const int begins = recorder(0).count(EXEC_RECONNECT_BEGIN);

    QVERIFY(waitPassesListed(started + 1));
    QVERIFY(waitConnected());
    // The list leaves the running connection alone.
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 1);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(second));
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops);
    QCOMPARE(recorder(0).count(EXEC_RECONNECT_BEGIN), begins + 1);
}

void TestWindowConnection::choiceDuringPassPathGone()
{
    const BoardPtr first = addBoard(DEV_SINGLE);
    const BoardPtr second = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    w->scanTiming().setDivisor(2);

    // The second board leaves; during the pass that follows, the user
    // picks it from the list still shown.
    const int started = passes->started;
    const QString gone = pathOf(second);
    SimulatedBus::instance().unplug(second);
    QTRY_COMPARE(passes->started, started + 1);
    QCOMPARE(passes->listed, started);
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    QCOMPARE(w->workerOf(0)->devicePath, gone);

    QVERIFY(waitPassesListed(started + 1));
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 1);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 0);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(first));
}

void TestWindowConnection::switchedBoardFoundByIdentity()
{
    // The switched board comes back listed last, with a new path; the path
    // it left names another board by then.
    struct Reset { ~Reset() { SimulatedBus::instance().setReturnAtEnd(false); } } reset;
    SimulatedBus::instance().setReturnAtEnd(true);
    const BoardPtr a = addBoard(DEV_SINGLE);
    const BoardPtr b = addBoard(DEV_SINGLE);
    const BoardPtr c = addBoard(DEV_SINGLE);
    b->setRestartDelayMs(100);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    selector->setCurrentIndex(1);
    QVERIFY(waitConnected());
    const QString left = pathOf(b);
    QCOMPARE(w->workerOf(0)->devicePath, left);

    BoardPtr newcomer;
    const int listener = SimulatedBus::instance().addListener([&](const QString &path, bool arrived) {
        if (!arrived && path == left && !newcomer)
            newcomer = plugNewBoardAt(left, a);
    });
    clickModeSwitch(w, kSwitchedMode);
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w->modeSwitchReadsAwaited() == 0, kWaitMs);
    SimulatedBus::instance().removeListener(listener);
    QVERIFY(waitConnected());

    // Neither the place b had (now c's) nor the path worker 0 served (now
    // the newcomer's) but b's identity chose the entry.
    QVERIFY(newcomer);
    QCOMPARE(selector->count(), 4);
    QCOMPARE(selector->itemData(1).toString(), pathOf(c));
    QCOMPARE(selector->itemData(2).toString(), left);
    QCOMPARE(pathOf(newcomer), left);
    QCOMPARE(selector->currentIndex(), 3);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(b));
    QVERIFY(!selector->signalsBlocked());
    QTRY_COMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 1);
    QCOMPARE(b->config().runMode, uint8_t(kSwitchedMode));
}

void TestWindowConnection::switchedBoardNotListed()
{
    // The switched board is still restarting while the test looks; the
    // switch's deadline is not divided, so it runs on meanwhile.
    const BoardPtr a = addBoard(DEV_SINGLE);
    const BoardPtr b = addBoard(DEV_SINGLE);
    const BoardPtr c = addBoard(DEV_SINGLE);
    a->setRestartDelayMs(10 * kWaitMs);
    TestWindow *w = openWindow(kScanDivisor, 1);
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(a));

    const int listed = passes->listed;
    clickModeSwitch(w, kSwitchedMode);
    QVERIFY(waitPassesListed(listed + 1));
    // Listed, nothing connected, the selector's signals free but a choice
    // does nothing while the switch is pending.
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->count(), 2);
    QCOMPARE(selector->itemData(0).toString(), pathOf(b));
    QCOMPARE(selector->itemData(1).toString(), pathOf(c));
    QVERIFY(!selector->signalsBlocked());
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    QVERIFY(!w->workerOf(0)->isRunning());
    const int stops = recorder(0).count(EXEC_DISCONNECTED);
    selector->setCurrentIndex(1);
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops);
    QVERIFY(!w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
}

bool TestWindowConnection::takesE3ForASingleBoard()
{
    TestWindow *w = window();
    QComboBox *e3 = byName<QComboBox>(w, "comboBoxBtnMap2P_8");
    const quint8 before = recordByte(w->workerOf(0), kDs4Mode, kSingleE3Byte);
    int item = 0;
    while (item == before || item == e3->currentIndex())
        ++item;
    const int written = tips.count(TipKey::SetParam_hint);
    e3->setCurrentIndex(item);
    const bool stored = recordByte(w->workerOf(0), kDs4Mode, kSingleE3Byte) == item;
    if (stored && !QTest::qWaitFor([&] { return tips.count(TipKey::SetParam_hint) == written + 1; }, kWaitMs))
        qWarning("TestWindowConnection: the key-map write did not end");
    return stored;
}

void TestWindowConnection::injectedResults()
{
    // In the DS4 mode, whose page holds the E3 combo the window probes.
    const BoardPtr board = connectSingle(kDs4Mode);
    TestWindow *w = window();
    const UsbHandleThread *first = w->workerOf(0);
    const UsbHandleThread *second = w->workerOf(1);
    QPushButton *roleButton = byName<QPushButton>(w, "BtnSet1p2P");
    QVERIFY(!roleButton->isEnabled());
    QVERIFY(takesE3ForASingleBoard());

    // Side 1's EXEC_CONNECTED gives the window its worker's kind, the
    // double's, while worker 0 serves the single board.
    w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second));
    QCOMPARE(w->sidesConnected() & 2, 2);
    // Side 1 never read a role, which the connection's role check takes
    // for a role other than 1P and 2P.
    QCOMPARE(tips.keys().mid(1), QStringList({TipKey::Tips_Blank_Conflict}));

    // Side 2: nothing at all, not even the prologue: the double's kind stays.
    roleButton->setEnabled(true);
    w->FromThreadRefreshUi(EXEC_CONNECTED, 2, ticketOf(first));
    QVERIFY(roleButton->isEnabled());
    const int e3Shown = byName<QComboBox>(w, "comboBoxBtnMap2P_8")->currentIndex();
    QVERIFY(!takesE3ForASingleBoard());
    // Taken by no board: no cycle, and the combo shows again what it showed.
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(byName<QComboBox>(w, "comboBoxBtnMap2P_8")->currentIndex(), e3Shown);

    // Codes without a branch: the prologue only, which takes worker 0's
    // kind again.
    for (quint8 code : {quint8(EXEC_CONNECT_ERROR), quint8(5), quint8(24)}) {
        w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second));
        roleButton->setEnabled(true);
        const quint8 connected = w->sidesConnected();
        w->FromThreadRefreshUi(code, 0, ticketOf(first));
        QVERIFY(!roleButton->isEnabled());
        QCOMPARE(w->sidesConnected(), connected);
        QVERIFY(takesE3ForASingleBoard());
    }

    // Side 1's own code without a branch takes worker 0's kind as well.
    w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second));
    w->FromThreadRefreshUi(EXEC_CONNECT_ERROR, 1, ticketOf(second));
    QVERIFY(takesE3ForASingleBoard());

    // An earlier session's result passes the prologue and stops there: side
    // 1, disconnected again, stays so.
    w->FromThreadRefreshUi(EXEC_DISCONNECTED, 1, ticketOf(second));
    QCOMPARE(w->sidesConnected() & 2, 0);
    w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second) - (1u << 16));
    QCOMPARE(w->sidesConnected() & 2, 0);

    // One role tip; every probe that stored ended in its success tip, the
    // one that stored nothing in none.
    QStringList expected;
    for (int probe = 0; probe < 5; ++probe)
        expected << QString::fromLatin1(TipKey::SetParam_hint);
    expected.insert(1, QString::fromLatin1(TipKey::Tips_Blank_Conflict));
    QCOMPARE(tips.keys(), expected);
    Q_UNUSED(board);
}

QTEST_MAIN(TestWindowConnection)
#include "tst_windowconnection.moc"
