// The game-mode switch through the real window, its workers and the
// simulated boards, which restart in the new mode and come back: the
// button's rule, the confirmation at the read-backs, the lock-out while it
// runs, and the deadline's end when a board does not come back in time.

#include "modeswitchwindowsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "elatoggleswitch.h"
#include "globalparamindex.h"
#include "loadingform.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <optional>

using namespace WindowWidgets;
using namespace ModeSwitchTest;

namespace {

// From its next version read on, the board names no model.
void refuseModelFromNextVersionRead(const BoardPtr &board)
{
    BoardFaults faults;
    faults.versionChangeFrom = board->receivedCommands().count(CMD_SYNC_VERSION) + 1;
    faults.changedVersion = QStringLiteral("QM410_UNKNOWN_V01");
    board->setFaults(faults);
}

// The board is listed by no further pass and no worker opens it.
void failOpen(const BoardPtr &board)
{
    BoardFaults faults;
    faults.failOpen = true;
    board->setFaults(faults);
}

// The run-mode writes a board received, as their mode bytes.
QList<int> modeWrites(const BoardPtr &board)
{
    QList<int> modes;
    for (const LoggedFrame &frame : board->frameLog()) {
        const QByteArray payload = frame.payload();
        if (frame.command() == CMD_SYNC_RUN_MODE && payload.size() >= 2 && payload.at(0) == 1)
            modes << int(uint8_t(payload.at(1)));
    }
    return modes;
}

} // namespace

class TestWindowModeSwitch : public ModeSwitchWindowTest
{
    Q_OBJECT

private slots:
    void buttonFollowsTheBoardsMode();
    void doubleNeedsBothReadBacks();
    void singleBoard();
    void oneOfTwoConnected();
    void oldModeThenNew();
    void refusedModeReadIsNoConfirmation();
    void noReturnConnectsTheFirstEntry();
    void scansAndTriesExtendTheDeadline();
    void heldOpenEndsAtTheCap();
    void oneInterfaceSwitchedThenSynced_data();
    void oneInterfaceSwitchedThenSynced();
    void swappedReturnIsFoundByEitherInterface();
    void firstRestartDoesNotCutOffTheOther();
    void switchHeldBehindALateWrite_data();
    void switchHeldBehindALateWrite();
    void noSwitchWithoutAnEntry();
    void boardLeftDuringTheSwitchKeepsTheOverlay();
    void factoryBoardBackDuringTheSwitchKeepsTheOverlay();
    void switchKeepsTheOptionsLocks_data();
    void switchKeepsTheOptionsLocks();

private:
    // The longest time the window was locked with neither the overlay nor
    // a tip showing, until `done` holds; -1 when it never does.
    qint64 longestUnseenLockUntil(const std::function<bool()> &done);
};

void TestWindowModeSwitch::buttonFollowsTheBoardsMode()
{
    connectInOldMode(DEV_SINGLE);
    TestWindow *w = window();
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), kOldMode);
    QVERIFY(!byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(kNewMode);
    QVERIFY(byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(kOldMode);
    QVERIFY(!byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
}

void TestWindowModeSwitch::doubleNeedsBothReadBacks()
{
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    TestWindow *w = window();
    // The tips shown when each read-back after the switch has been handled.
    bool clicked = false;
    QList<int> tipsAtReadBacks;
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)}) {
        connect(worker, &UsbHandleThread::SendExecuteResult, this, [&](quint8 code) {
            if (clicked && code == EXEC_PARAMS_READ)
                tipsAtReadBacks << tips.count(TipKey::SwitchModeSuccess_hint);
        });
    }
    clicked = true;
    clickSwitch();
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    QCOMPARE(w->modeSwitchExpectation(0), quint8(1));
    QCOMPARE(w->modeSwitchExpectation(1), quint8(1));
    QVERIFY(w->flowBusy());
    QVERIFY(!byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(!dpiSwitch(w)->isEnabled());
    QVERIFY(w->awaitedDeadlines().isRunning(AwaitedOperation::ModeSwitch));
    QVERIFY(loadingForm(w)->isVisible());
    QCOMPARE(MessageLog::count(QStringLiteral("on_BtnChangeModeBtn_clicked: 0")), 1);
    QCOMPARE(MessageLog::count(QStringLiteral("on_BtnChangeModeBtn_clicked: 1")), 1);

    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    // A later pass may read the boards once more; the first read alone
    // never shows the tip.
    QVERIFY(tipsAtReadBacks.size() >= 2);
    QCOMPARE(tipsAtReadBacks.first(), 0);
    QCOMPARE(tipsAtReadBacks.last(), 1);
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
    QCOMPARE(tips.shown.first().button, tipText(LanguageRecord(), TipKey::SwitchModeSuccess_hint_btn));
    QVERIFY(tips.shown.first().popup);
    // Each board was asked for the chosen mode, once.
    for (const BoardPtr &board : boards) {
        QCOMPARE(modeWrites(board), QList<int>{kNewMode});
        QCOMPARE(board->restartCount(), 1);
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
    }
    QVERIFY(!w->flowBusy());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::ModeSwitch));
    QVERIFY(loadingForm(w)->isHidden());
    // The new mode's page, and the button waits for another choice.
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->currentIndex(), kNewMode);
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), kNewMode);
    QVERIFY(!byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
}

void TestWindowModeSwitch::singleBoard()
{
    const QList<BoardPtr> boards = connectInOldMode(DEV_SINGLE);
    TestWindow *w = window();
    clickSwitch();
    QCOMPARE(w->modeSwitchExpectation(0), quint8(1));
    QCOMPARE(w->modeSwitchExpectation(1), quint8(0));
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
    QCOMPARE(boards.first()->config().runMode, uint8_t(kNewMode));
    QVERIFY(!w->flowBusy());
}

void TestWindowModeSwitch::oneOfTwoConnected()
{
    // The 2P interface never opens: only side 0 is switched and its
    // read-back alone confirms.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        setRunMode(board, kOldMode);
        board->setRestartDelayMs(30);
    }
    BoardFaults faults;
    faults.failOpen = true;
    boards.at(1)->setFaults(faults);
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesRefreshed() == 1, kWaitMs);
    tips.clear();
    clickSwitch();
    QCOMPARE(w->modeSwitchExpectation(0), quint8(1));
    QCOMPARE(w->modeSwitchExpectation(1), quint8(0));
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    QCOMPARE(modeWrites(boards.at(0)), QList<int>{kNewMode});
    QVERIFY(modeWrites(boards.at(1)).isEmpty());
    QCOMPARE(boards.at(1)->config().runMode, uint8_t(kOldMode));
}

void TestWindowModeSwitch::oldModeThenNew()
{
    // The board comes back in its old mode: nothing at once. A later read
    // in the new mode, still within the deadline, confirms.
    const QList<BoardPtr> boards = connectInOldMode(DEV_SINGLE);
    const BoardPtr board = boards.first();
    TestWindow *w = window();
    const int listener = SimulatedBus::instance().addListener([board](const QString &, bool arrived) {
        if (arrived)
            setRunMode(board, kOldMode);
    });
    clickSwitch();
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    SimulatedBus::instance().removeListener(listener);
    QCOMPARE(w->modeSwitchReadsAwaited(), 0);
    QCOMPARE(w->modeSwitchExpectation(0), quint8(1));
    QVERIFY(tips.keys().isEmpty());
    QVERIFY(w->flowBusy());
    QVERIFY(w->awaitedDeadlines().isRunning(AwaitedOperation::ModeSwitch));

    // The board gets there; another device's arrival has the window scan
    // and read it again.
    setRunMode(board, kNewMode);
    const int reads = recorder(0).count(EXEC_PARAMS_READ);
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    QVERIFY(recorder(0).count(EXEC_PARAMS_READ) > reads);
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
    QVERIFY(!w->flowBusy());
    QCOMPARE(modeWrites(board), QList<int>{kNewMode});
}

void TestWindowModeSwitch::refusedModeReadIsNoConfirmation()
{
    // The board takes the mode, restarts and then refuses to say its mode:
    // the record holds the mode the window wrote, which proves nothing.
    const QList<BoardPtr> boards = connectInOldMode(DEV_SINGLE, 20);
    TestWindow *w = window();
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    boards.first()->setReplyFault(CMD_SYNC_RUN_MODE, refused);
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeFailure_hint) == 1, kWaitMs);
    QCOMPARE(boards.first()->config().runMode, uint8_t(kNewMode));
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 0);
    QVERIFY(!w->flowBusy());
    QCOMPARE(w->modeSwitchExpectation(0), quint8(0));
}

void TestWindowModeSwitch::noReturnConnectsTheFirstEntry()
{
    // Two double controllers; the first one is switched and pulled out
    // while it restarts. At the deadline the second one is served, both
    // of its interfaces.
    const QList<BoardPtr> switched = addBoards(DEV_DOUBLE);
    const QList<BoardPtr> other = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : switched) {
        setRunMode(board, kOldMode);
        board->setRestartDelayMs(200);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Shortened once connected, so that a slow first connection cannot
    // give its own time-out tip.
    w->timing().setDivisor(20);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(switched.at(0)));
    const int listener = SimulatedBus::instance().addListener([&switched](const QString &, bool arrived) {
        if (!arrived) {
            for (const BoardPtr &board : switched)
                SimulatedBus::instance().unplug(board);
        }
    });
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeFailure_hint) == 1, kWaitMs);
    SimulatedBus::instance().removeListener(listener);
    QVERIFY(waitConnected());

    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeFailure_hint});
    QCOMPARE(w->modeSwitchReadsAwaited(), 0);
    QCOMPARE(w->modeSwitchExpectation(0), quint8(0));
    QCOMPARE(w->modeSwitchExpectation(1), quint8(0));
    QVERIFY(!w->flowBusy());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 0);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(other.at(0)));
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(other.at(1)));
    QVERIFY(w->workerOf(0)->isConnected && w->workerOf(1)->isConnected);
}

void TestWindowModeSwitch::scansAndTriesExtendTheDeadline()
{
    // The switch's deadline (2500 ms here) is 500 ms away when the board is
    // back; the scan start and the reconnect try give it a grace at least.
    const QList<BoardPtr> boards = connectInOldMode(DEV_SINGLE, 8);
    TestWindow *w = window();
    const int switchMs = w->timing().ms(WindowTiming::kModeSwitchMs);
    boards.first()->setRestartDelayMs(switchMs - 500);
    int remainingAtTry = -1;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, this, [&](quint8 code) {
        if (code == EXEC_RECONNECT_BEGIN && remainingAtTry < 0 && w->modeSwitchReadsAwaited() == 0)
            remainingAtTry = w->awaitedDeadlines().remainingMs(AwaitedOperation::ModeSwitch);
    });
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
    QVERIFY2(remainingAtTry >= w->timing().ms(WindowTiming::kReconnectGraceMs) - 100,
             qPrintable(QString::number(remainingAtTry)));
}

void TestWindowModeSwitch::heldOpenEndsAtTheCap()
{
    // The switched board is listed again, but no worker can open it: each
    // try lasts about 3 s and gives the switch a grace longer than that, so
    // the switch's own end never comes. Its cap ends it the way its own
    // deadline does, and the lock ends with it.
    const QList<BoardPtr> boards = connectInOldMode(DEV_SINGLE);
    TestWindow *w = window();
    const int switchMs = w->timing().ms(WindowTiming::kModeSwitchMs);
    const int capMs = DeadlineOwner::capOf(switchMs);
    QVERIFY(w->timing().ms(WindowTiming::kReconnectGraceMs) > 3500);
    std::optional<HeldDeviceOpen> held(std::in_place);
    const int begins = recorder(0).count(EXEC_RECONNECT_BEGIN);
    QElapsedTimer sinceClick;
    sinceClick.start();
    clickSwitch();
    QVERIFY(w->flowBusy());
    QTRY_VERIFY_WITH_TIMEOUT(w->modeSwitchReadsAwaited() == 0 && recorder(0).count(EXEC_RECONNECT_BEGIN) > begins,
                             kWaitMs);
    QVERIFY(w->flowBusy());

    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeFailure_hint) == 1, capMs + 5000);
    const qint64 failedAt = sinceClick.elapsed();
    // Extended past its own end, ended at its cap.
    QVERIFY2(failedAt > switchMs + 2000, qPrintable(QString::number(failedAt)));
    QVERIFY2(failedAt <= capMs + 1000, qPrintable(QString::number(failedAt)));
    QVERIFY(w->awaitedDeadlines().isRunning(AwaitedOperation::ModeSwitch) == false);
    QCOMPARE(w->modeSwitchExpectation(0), quint8(0));
    QVERIFY(!w->flowBusy());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(dpiSwitch(w)->isEnabled());
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 0);

    // The window stays usable: once the board can be opened it is served
    // and shown, in the mode it took; nothing more is said of the switch.
    held.reset();
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(boards.first()));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), 0);
    QCOMPARE(boards.first()->config().runMode, uint8_t(kNewMode));
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), kNewMode);
    QCOMPARE(tips.count(TipKey::SwitchModeFailure_hint), 1);
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 0);
}

void TestWindowModeSwitch::oneInterfaceSwitchedThenSynced_data()
{
    QTest::addColumn<int>("answer");      // the sync question's answer: 1 keeps the 1P board's values, 0 the 2P's
    QTest::addColumn<int>("finalMode");   // what the sync leaves on both boards
    QTest::addColumn<QString>("tip");     // the switch's one answer
    QTest::newRow("the switched 2P board kept") << 0 << kNewMode << QString(TipKey::SwitchModeSuccess_hint);
    QTest::newRow("the unswitched 1P board kept") << 1 << kOldMode << QString(TipKey::SwitchModeFailure_hint);
}

void TestWindowModeSwitch::oneInterfaceSwitchedThenSynced()
{
    QFETCH(int, answer);
    QFETCH(int, finalMode);
    QFETCH(QString, tip);

    // A double controller whose 1P interface could not be opened at the
    // click: only the 2P board is switched. After its restart the 1P
    // interface connects too, in the old mode, and is read first; at the
    // 2P board's read the two differ in their run mode, and the comparison
    // asks which board to keep and copies it. Keeping the switched board
    // confirms the switch; keeping the other one writes the old mode back
    // to both, and the switch is told as not done, at once.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        setRunMode(board, kOldMode);
        board->setRestartDelayMs(30);
    }
    TestWindow *w = nullptr;
    {
        HeldDeviceOpen held;
        w = openWindow();
        QVERIFY(waitPassesListed(1));
        failOpen(boards.at(0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesRefreshed() == 2, kWaitMs);
    tips.clear();
    tips.answer = answer;

    std::optional<HeldDeviceOpen> held(std::in_place);
    boards.at(0)->clearFaults();
    clickSwitch();
    QCOMPARE(w->modeSwitchExpectation(0), quint8(0));
    QCOMPARE(w->modeSwitchExpectation(1), quint8(1));
    // The switched board's read comes last.
    ReplyFault slowLevels;
    slowLevels.delayMs = 300;
    slowLevels.readsOnly = true;
    boards.at(1)->setReplyFault(CMD_SYC_TURNTABLE_LEVEL, slowLevels);
    QTRY_VERIFY_WITH_TIMEOUT(w->modeSwitchReadsAwaited() == 0, kWaitMs);
    held.reset();

    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) + tips.count(TipKey::SwitchModeFailure_hint) == 1,
                             kWaitMs);
    QCOMPARE(tips.choices, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy(), kWaitMs);
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::ModeSwitch));

    // The copy reaches both boards; the switch's answer says what they run.
    for (const BoardPtr &board : boards)
        QTRY_COMPARE_WITH_TIMEOUT(board->config().runMode, uint8_t(finalMode), kWaitMs);
    QVERIFY(waitConnected());
    QCOMPARE(tips.count(tip), 1);
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint) + tips.count(TipKey::SwitchModeFailure_hint), 1);
}

void TestWindowModeSwitch::swappedReturnIsFoundByEitherInterface()
{
    // The 1P board restarts slower, and a returning board is listed last:
    // the controller comes back with the 2P interface first.
    struct Reset { ~Reset() { SimulatedBus::instance().setReturnAtEnd(false); } } reset;
    SimulatedBus::instance().setReturnAtEnd(true);
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    boards.at(0)->setRestartDelayMs(120);
    TestWindow *w = window();
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(boards.at(1)));
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards.at(0)));
    for (const BoardPtr &board : boards)
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
}

void TestWindowModeSwitch::firstRestartDoesNotCutOffTheOther()
{
    // The 2P board answers its polls late, so its worker is mid-poll when
    // the 1P board restarts and the scan stops both workers: the mode
    // selected on it still goes out first.
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    ReplyFault slowPoll;
    slowPoll.delayMs = 200;
    boards.at(1)->setReplyFault(CMD_POLL_INPUT, slowPoll);
    QTRY_VERIFY(boards.at(1)->receivedCommands().count(CMD_POLL_INPUT) >= 2);
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
    for (const BoardPtr &board : boards) {
        QCOMPARE(modeWrites(board), QList<int>{kNewMode});
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
    }
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeSuccess_hint});
}

void TestWindowModeSwitch::switchHeldBehindALateWrite_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("150 ms late") << 150;
    QTest::newRow("300 ms late") << 300;
    QTest::newRow("450 ms late") << 450;
}

void TestWindowModeSwitch::switchHeldBehindALateWrite()
{
    // A dead-zone step, then the switch while the 2P board's write reply is
    // late: the mode waits behind that write on the 2P worker, while the 1P
    // board takes it at once, restarts, and its scan stops both workers. The
    // mode still reaches the 2P board; the step and the switch each get
    // their own answer, and nothing else is said or asked. A question
    // would be answered with the 2P board, which would undo the switch.
    QFETCH(int, lateMs);
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    TestWindow *w = window();
    tips.answer = 0;
    ReplyFault late;
    late.delayMs = lateMs;
    boards.at(1)->setReplyFault(CMD_SYNC_GLOBAL_PARAM, late);
    QComboBox *deadZone = byName<QComboBox>(w, "ComboBoxTurntableDeadZone");
    const int step = (deadZone->currentIndex() + 1) % deadZone->count();
    deadZone->setCurrentIndex(step);
    clickSwitch();

    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) + tips.count(TipKey::SwitchModeFailure_hint) == 1,
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy() && !w->scanPassRunning() && !w->writeTimeoutRunning(), kWaitMs);
    for (const BoardPtr &board : boards) {
        QCOMPARE(modeWrites(board), QList<int>{kNewMode});
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
        QCOMPARE(int(board->config().globalParam[e_TurntableDeadZone]),
                 step + int(board->config().globalParamMin[e_TurntableDeadZone]));
    }
    QCOMPARE(tips.questions + tips.choices, 0);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
    QCOMPARE(tips.count(TipKey::SwitchModeFailure_hint), 0);
    QVERIFY(tips.count(TipKey::SetParam_hint) <= 1);
    QCOMPARE(tips.shown.size(), 1 + tips.count(TipKey::SetParam_hint));
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), kNewMode);
    QCOMPARE(deadZone->currentIndex(), step);
}

void TestWindowModeSwitch::noSwitchWithoutAnEntry()
{
    // During a pass the user picks the second board, which connects; then
    // the pass lists no board, as neither names its model to it any more.
    // Nothing listed is served: the picked board is let go, and the switch
    // has nothing to send to.
    const QList<BoardPtr> boards = {addBoard(DEV_SINGLE), addBoard(DEV_SINGLE)};
    for (const BoardPtr &board : boards)
        setRunMode(board, kOldMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    refuseModelFromNextVersionRead(boards.at(0));

    const int started = passes->started;
    const int listed = passes->listed;
    // The pass enumerates once the pick has connected.
    HeldExchange held(HeldExchange::Transfer);
    QVERIFY(held.held());
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(passes->started, started + 1, kWaitMs);
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    QVERIFY(waitConnected());
    QCOMPARE(passes->listed, listed);
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(boards.at(1)));
    refuseModelFromNextVersionRead(boards.at(1));
    held.release();
    QVERIFY(waitPassesListed(listed + 1));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QCOMPARE(w->sidesConnected(), quint8(0));
    QVERIFY(!w->workerOf(0)->isRunning());

    byName<QComboBox>(w, "comboBox")->setCurrentIndex(kNewMode);
    QVERIFY(!byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    QCOMPARE(w->modeSwitchReadsAwaited(), 0);
    QCOMPARE(w->modeSwitchExpectation(0), quint8(0));
    QVERIFY(!w->flowBusy());
    for (const BoardPtr &board : boards)
        QVERIFY(modeWrites(board).isEmpty());
}

qint64 TestWindowModeSwitch::longestUnseenLockUntil(const std::function<bool()> &done)
{
    // The overlay counts down in ticks and may end one tick early.
    TestWindow *w = window();
    QElapsedTimer unseen;
    qint64 longestMs = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        const bool locked = w->flowBusy() && !byName<QWidget>(w, "centralwidget")->isEnabled();
        if (!locked || loadingForm(w)->isVisible() || tips.openNow > 0) {
            unseen.invalidate();
            return;
        }
        if (!unseen.isValid())
            unseen.start();
        longestMs = std::max(longestMs, unseen.elapsed());
    });
    poll.start(10);
    if (!QTest::qWaitFor(done, kWaitMs))
        return -1;
    return longestMs;
}

void TestWindowModeSwitch::boardLeftDuringTheSwitchKeepsTheOverlay()
{
    // The 1P board is pulled out while the 2P board restarts into the new
    // mode: the switched controller is not listed again, and the window
    // stays locked until the switch's deadline. The scan's own overlay is
    // shorter than that wait; the window must not sit locked with nothing
    // on screen saying why.
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    TestWindow *w = window();
    w->timing().setDivisor(20);
    bool pulled = false;
    const int listener = SimulatedBus::instance().addListener([&](const QString &, bool arrived) {
        if (!arrived && !pulled) {
            pulled = true;
            SimulatedBus::instance().unplug(boards.at(0));
        }
    });
    clickSwitch();
    const qint64 unseenMs = longestUnseenLockUntil([&] { return tips.count(TipKey::SwitchModeFailure_hint) == 1; });
    SimulatedBus::instance().removeListener(listener);

    QVERIFY(pulled);
    QVERIFY2(unseenMs >= 0 && unseenMs < 300, qPrintable(QString::number(unseenMs)));
    QVERIFY(!w->flowBusy());
}

void TestWindowModeSwitch::factoryBoardBackDuringTheSwitchKeepsTheOverlay()
{
    // A factory board's configuration is never read, so its return does not
    // confirm the switch: the window stays locked until the deadline, and
    // its connection must not take the overlay away meanwhile.
    const QList<BoardPtr> boards = connectInOldMode(DEV_FACTORY);
    TestWindow *w = window();
    w->timing().setDivisor(10);
    clickSwitch();
    QVERIFY(w->flowBusy());
    SimulatedBus::instance().unplug(boards.first());
    SimulatedBus::instance().plug(boards.first());
    const qint64 unseenMs = longestUnseenLockUntil([&] { return !w->flowBusy(); });

    QVERIFY2(unseenMs >= 0 && unseenMs < 300, qPrintable(QString::number(unseenMs)));
    QCOMPARE(tips.keys(), QStringList{TipKey::SwitchModeFailure_hint});
}

void TestWindowModeSwitch::switchKeepsTheOptionsLocks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("byte");          // of that mode's key map
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("locked"); // what the option locks
    // The DS4 map sends buttons: its analog axis and its reversal are locked.
    QTest::newRow("DS4 buttons") << 5 << 24 << 1 << QStringList{"comboBoxBtnMap_11", "checkBoxTurntableReserve1p"};
    // The DS4 map sends the analog axis: the turntable's button pair is locked.
    QTest::newRow("DS4 analog") << 5 << 24 << 0 << QStringList{"comboBoxBtnMap_12", "comboBoxBtnMap_13"};
    // The keyboard turntable acts as a mouse: its keys are locked.
    QTest::newRow("keyboard as mouse") << 4 << 23 << 0
                                       << QStringList{"btnTruntableKeyboardBind1PCCW", "btnTruntableKeyboardBind1PCW"};
}

void TestWindowModeSwitch::switchKeepsTheOptionsLocks()
{
    QFETCH(int, mode);
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QStringList, locked);

    // The switch ends by restyling the window as connected: the options the
    // read-back just locked stay locked.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = kOldMode;
        config.modeKeyMap[size_t(mode)][size_t(byte)] = uint8_t(value);
        board->setConfig(config);
        board->setRestartDelayMs(30);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(mode);
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy(), kWaitMs);

    for (const QString &name : locked)
        QVERIFY2(byName<QWidget>(w, name)->testAttribute(Qt::WA_ForceDisabled), qPrintable(name));
}

QTEST_MAIN(TestWindowModeSwitch)
#include "tst_windowmodeswitch.moc"
