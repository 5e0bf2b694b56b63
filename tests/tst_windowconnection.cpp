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

#include <QComboBox>
#include <QPushButton>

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
    QCOMPARE(w->deviceEntries.size(), 1);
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
    QCOMPARE(w->deviceKind, kind);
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
    QVERIFY(!selector->signalsBlocked());
    QVERIFY(w->deviceEntries.isEmpty());
    QVERIFY(!w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
    QVERIFY(!byName<QPushButton>(w, "BtnSet1p2P")->isEnabled());
    QCOMPARE(w->deviceKind, int(DEV_NONE));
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
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1) == 1, kWaitMs);
    QVERIFY(loadingForm(w)->isHidden() || overlay.shows > showsAtTip);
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
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(first));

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
    QCOMPARE(w->deviceKind, int(DEV_KESTRELVOX_ENTRY));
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
    w->requestScanPass(false);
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
    const BoardPtr a = addBoard(DEV_SINGLE);
    const BoardPtr b = addBoard(DEV_SINGLE);
    const BoardPtr c = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(2);
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(c));

    // A mode switch waits for board b; worker 0 last served c, listed after it.
    const QByteArray identity = b->identity();
    for (int i = 0; i < 12; ++i)
        w->savedDeviceUid[size_t(i)] = quint8(identity.at(i));
    w->modeSwitchPending = 1;
    const int listed = passes->listed;
    w->requestScanPass(false);
    QVERIFY(waitPassesListed(listed + 1));
    QVERIFY(waitConnected());
    QCOMPARE(w->modeSwitchReadsAwaited(), 0);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 1);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(b));
    QVERIFY(!byName<QComboBox>(w, "comboBox_3")->signalsBlocked());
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
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 2);
    QVERIFY(!byName<QComboBox>(w, "comboBox_3")->signalsBlocked());
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    QVERIFY(!w->workerOf(0)->isRunning());
    const int stops = recorder(0).count(EXEC_DISCONNECTED);
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    QCOMPARE(recorder(0).count(EXEC_DISCONNECTED), stops);
    QVERIFY(!w->workerOf(0)->isRunning());
    QVERIFY(!w->workerOf(1)->isRunning());
}

void TestWindowConnection::injectedResults()
{
    const BoardPtr board = connectSingle();
    TestWindow *w = window();
    const UsbHandleThread *first = w->workerOf(0);
    const UsbHandleThread *second = w->workerOf(1);
    QPushButton *roleButton = byName<QPushButton>(w, "BtnSet1p2P");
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
        const quint8 connected = w->sidesConnected();
        w->FromThreadRefreshUi(code, 0, ticketOf(first));
        QCOMPARE(w->deviceKind, int(DEV_SINGLE));
        QVERIFY(!roleButton->isEnabled());
        QCOMPARE(w->sidesConnected(), connected);
    }

    // Side 1's EXEC_CONNECTED gives its worker's kind, the double's; the
    // next result takes worker 0's again.
    w->FromThreadRefreshUi(EXEC_CONNECTED, 1, ticketOf(second));
    QCOMPARE(w->deviceKind, int(DEV_DOUBLE));
    QCOMPARE(w->sidesConnected() & 2, 2);
    w->FromThreadRefreshUi(EXEC_CONNECT_ERROR, 1, ticketOf(second));
    QCOMPARE(w->deviceKind, int(DEV_SINGLE));

    // An earlier session's result passes the prologue and stops there.
    w->connectedSides = 0;
    w->FromThreadRefreshUi(EXEC_CONNECTED, 0, ticketOf(first) - (1u << 16));
    QCOMPARE(w->sidesConnected(), quint8(0));
    // Side 1 never read a role, which the connection's role check takes
    // for a role other than 1P and 2P.
    QCOMPARE(tips.keys(), QStringList({TipKey::Tips_Blank_Conflict}));
    Q_UNUSED(board);
}

QTEST_MAIN(TestWindowConnection)
#include "tst_windowconnection.moc"
