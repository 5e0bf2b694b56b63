// The 1P/2P roles through the real window, its workers and the simulated
// boards: the guided procedure driven by key presses on the boards, its
// ends (done, a failed or unconfirmed write, no key, a board gone, the
// window closed), the role check at a connection and the single board's
// role buttons.
//
// The procedure runs inside the click's slot, in nested event loops, so a
// test clicks and lets a FlowStepDriver act from inside those loops.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "confirmdialog.h"
#include "devicekind.h"
#include "elatoggleswitch.h"
#include "loadingform.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"
#include "waitloop.h"

#include <QLabel>
#include <QPushButton>

using namespace WindowWidgets;

namespace {

// The role writes a board received, as their role bytes.
QList<int> roleWrites(const BoardPtr &board)
{
    QList<int> roles;
    for (const LoggedFrame &frame : board->frameLog()) {
        const QByteArray payload = frame.payload();
        if (frame.command() == CMD_SYNC_RUN_ROLE && payload.size() >= 2 && payload.at(0) == 1)
            roles << int(uint8_t(payload.at(1)));
    }
    return roles;
}

// The role in the worker's record, read under its lock.
uint8_t recordedRole(const UsbHandleThread *worker)
{
    QMutexLocker lock(&worker->ioMutex);
    return worker->runRole;
}

// The lock-out as the user meets it: nothing to edit, no DPI restart.
bool locked(TestWindow *w)
{
    return w->flowBusy() && !byName<QWidget>(w, "centralwidget")->isEnabled() && !dpiSwitch(w)->isEnabled();
}

void press(const BoardPtr &board, int byte)
{
    board->setKey(byte, true);
}

// Waits for `condition` without handling any event, so no result a worker
// sent meanwhile reaches the window.
bool waitWithoutEvents(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

QString singleItemText(int role)
{
    return QStringLiteral("%1P :Prime Series Single - QXV").arg(role + 1);
}

} // namespace

class TestWindowRole : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void happyPath();
    void inputTheStepsIgnore();
    void escapeThenAKey();
    void unconfirmedStepsFail_data();
    void unconfirmedStepsFail();
    void failedWriteRestoresTheRole();
    void boardsGoneDuringThePrompt_data();
    void boardsGoneDuringThePrompt();
    void closeEndsTheProcedure_data();
    void closeEndsTheProcedure();
    void notBothLinked();
    void slotsRefuseDuringTheProcedure();
    void conflictAtConnection_data();
    void conflictAtConnection();
    void boardLeavingDuringItsReadAll();
    void singleBoardButtons();
    void singleBoardClicksInARow_data();
    void singleBoardClicksInARow();

private:
    TestWindow *connectDouble(int timingDivisor = kTimingDivisor);
    // The step of `role` (0 the 1P step, 1 the 2P step) waits for a key
    // with its prompt showing.
    bool prompting(int role) const { return rolePromptShown(window(), role); }
    QList<BoardPtr> m_boards;
};

TestWindow *TestWindowRole::connectDouble(int timingDivisor)
{
    m_boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow(kScanDivisor, timingDivisor);
    if (!waitConnected())
        qWarning("TestWindowRole: not connected");
    return w;
}

void TestWindowRole::happyPath()
{
    // The 2P board becomes 1P, then the 1P board becomes 2P.
    TestWindow *w = connectDouble();
    const LanguageRecord &texts = LanguageRecord();
    bool lockedInStep = false;
    QString firstPrompt;
    QString secondPrompt;
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        firstPrompt = rolePromptText(w);
        press(m_boards.at(1), 0);
    });
    driver.then([&] { return prompting(1); }, [&] {
        secondPrompt = rolePromptText(w);
        lockedInStep = locked(w);
        press(m_boards.at(0), 3);
    });
    QVERIFY(byName<QPushButton>(w, "BtnSet1p2P")->isEnabled());
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QCOMPARE(firstPrompt, tipText(texts, TipKey::SetBoardRole_hint1));
    QCOMPARE(secondPrompt, tipText(texts, TipKey::SetBoardRole_hint6));
    QVERIFY(lockedInStep);
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint3});
    QCOMPARE(tips.shown.first().button, tipText(texts, TipKey::Upgrade_hint5_btn));
    QVERIFY(tips.shown.first().popup);
    QCOMPARE(roleWrites(m_boards.at(1)), QList<int>{0});
    QCOMPARE(roleWrites(m_boards.at(0)), QList<int>{1});
    QCOMPARE(m_boards.at(1)->config().runRole, uint8_t(0));
    QCOMPARE(m_boards.at(0)->config().runRole, uint8_t(1));
    QCOMPARE(recordedRole(w->workerOf(1)), uint8_t(0));
    QCOMPARE(recordedRole(w->workerOf(0)), uint8_t(1));
    // Board 1 took 1P, so the 2P step took board 0's key (a key on board 1
    // is ignored there: inputTheStepsIgnore).
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QCOMPARE(w->roleStepState(1), int(RoleIdle));
    QVERIFY(w->findChildren<confirmDialog *>().isEmpty());
    QVERIFY(!w->flowBusy());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(dpiSwitch(w)->isEnabled());
    QVERIFY(loadingForm(w)->isHidden());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::RoleStep));
}

void TestWindowRole::inputTheStepsIgnore()
{
    // 1P step: the turntable alone picks nothing. 2P step: the board that
    // became 1P is ignored, released key or new one. The input reports
    // handled meanwhile leave the window locked.
    TestWindow *w = connectDouble();
    int inputsBefore = 0;
    int inputsWhileIgnored = 0;
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        inputsBefore = recorder(0).count(EXEC_INPUT_CHANGED);
        m_boards.at(0)->setTurntable(2, 40);
    });
    driver.then([&] { return recorder(0).count(EXEC_INPUT_CHANGED) > inputsBefore; }, [&] {
        QVERIFY(prompting(0));
        QVERIFY(locked(w));
        press(m_boards.at(1), 5);
    });
    driver.then([&] { return prompting(1); }, [&] {
        inputsWhileIgnored = recorder(1).count(EXEC_INPUT_CHANGED);
        m_boards.at(1)->setKey(5, false);
    });
    driver.then([&] { return recorder(1).count(EXEC_INPUT_CHANGED) > inputsWhileIgnored; }, [&] {
        ++inputsWhileIgnored;
        press(m_boards.at(1), 6);
    });
    driver.then([&] { return recorder(1).count(EXEC_INPUT_CHANGED) > inputsWhileIgnored; }, [&] {
        QVERIFY(prompting(1));
        QVERIFY(locked(w));
        press(m_boards.at(0), 1);
    });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint3});
    QCOMPARE(roleWrites(m_boards.at(0)), QList<int>{1});
    QCOMPARE(roleWrites(m_boards.at(1)), QList<int>{0});
}

void TestWindowRole::escapeThenAKey()
{
    // The dismissed prompt leaves the step waiting under its deadline; a
    // key still picks a board.
    TestWindow *w = connectDouble();
    bool waitingAfterEscape = false;
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); },
                [&] { QTest::keyClick(rolePrompt(w), Qt::Key_Escape); });
    driver.then([&] { return w->awaitedDeadlines().isRunning(AwaitedOperation::RoleStep); }, [&] {
        waitingAfterEscape = w->roleStepState(0) == RoleWaitKey && loadingForm(w)->isVisible();
        press(m_boards.at(0), 2);
    });
    driver.then([&] { return prompting(1); }, [&] { press(m_boards.at(1), 2); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QVERIFY(waitingAfterEscape);
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint3});
    QCOMPARE(roleWrites(m_boards.at(0)), QList<int>{0});
    QCOMPARE(roleWrites(m_boards.at(1)), QList<int>{1});
}

void TestWindowRole::unconfirmedStepsFail_data()
{
    QTest::addColumn<bool>("refusedReadBack");
    QTest::newRow("refused read-back") << true;
    QTest::newRow("no key") << false;
}

void TestWindowRole::unconfirmedStepsFail()
{
    // The step's deadline ends it with boards connected; one failure tip,
    // from the procedure.
    QFETCH(bool, refusedReadBack);
    TestWindow *w = connectDouble(10);
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    if (refusedReadBack)
        m_boards.at(1)->setReplyFault(CMD_SYNC_RUN_ROLE, refused);
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        if (refusedReadBack)
            press(m_boards.at(1), 0);
        else
            QTest::keyClick(rolePrompt(w), Qt::Key_Escape);
    });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QCOMPARE(tips.count(TipKey::SetBoardRole_hint7), 1);
    QCOMPARE(tips.count(TipKey::SetBoardRole_hint3), 0);
    QCOMPARE(tips.count(TipKey::SetParam_hint), 0);
    // The refused read is one the main road reports as incomplete.
    QCOMPARE(tips.shown.size(), refusedReadBack ? 2 : 1);
    QCOMPARE(roleWrites(m_boards.at(1)), refusedReadBack ? QList<int>{0} : QList<int>());
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QVERIFY(!w->flowBusy());
    QVERIFY(loadingForm(w)->isHidden());
}

void TestWindowRole::failedWriteRestoresTheRole()
{
    // The 2P board refuses the role write: the step fails and the record
    // keeps the board's real role.
    TestWindow *w = connectDouble();
    ReplyFault refused;
    refused.noReply = true;
    m_boards.at(1)->setReplyFault(CMD_SYNC_RUN_ROLE, refused);
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] { press(m_boards.at(1), 0); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    // The procedure ends on the window's handling of the failure; the
    // recorder's copy of the same result may still be queued behind it.
    QTRY_COMPARE(recorder(1).count(EXEC_ROLE_FAIL), 1);
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint7});
    QCOMPARE(recordedRole(w->workerOf(1)), uint8_t(1));
    QCOMPARE(m_boards.at(1)->config().runRole, uint8_t(1));
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QCOMPARE(w->roleStepState(1), int(RoleIdle));
}

void TestWindowRole::boardsGoneDuringThePrompt_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("a board unplugged") << true;
    QTest::newRow("a scan starts") << false;
}

void TestWindowRole::boardsGoneDuringThePrompt()
{
    QFETCH(bool, unplug);
    TestWindow *w = connectDouble();
    bool promptClosed = false;
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        if (unplug)
            SimulatedBus::instance().unplug(m_boards.at(1));
        else
            w->UsbPlugIn(QString());
    });
    driver.then([&] { return !rolePrompt(w) || !rolePrompt(w)->isVisible(); }, [&] { promptClosed = true; });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QVERIFY(promptClosed);
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint7});
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QCOMPARE(w->roleStepState(1), int(RoleIdle));
    QVERIFY(!w->flowBusy());
    QVERIFY(roleWrites(m_boards.at(0)).isEmpty());
    QVERIFY(roleWrites(m_boards.at(1)).isEmpty());
    // The window connects again to what is listed.
    QVERIFY(waitConnected());
    QCOMPARE(w->sidesStarted(), quint8(unplug ? 1 : 3));
}

void TestWindowRole::closeEndsTheProcedure_data()
{
    QTest::addColumn<bool>("inPrompt");
    QTest::newRow("while the prompt is open") << true;
    QTest::newRow("while the step waits") << false;
}

void TestWindowRole::closeEndsTheProcedure()
{
    // No further prompt, wait or tip; the slot returns.
    QFETCH(bool, inPrompt);
    TestWindow *w = connectDouble();
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        if (inPrompt)
            w->close();
        else
            QTest::keyClick(rolePrompt(w), Qt::Key_Escape);
    });
    if (!inPrompt)
        driver.then([&] { return w->awaitedDeadlines().isRunning(AwaitedOperation::RoleStep); }, [&] { w->close(); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QVERIFY(!w->isVisible());
    QVERIFY(tips.keys().isEmpty());
    QVERIFY(w->findChildren<confirmDialog *>().isEmpty());
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QCOMPARE(w->roleStepState(1), int(RoleIdle));
    QVERIFY(!w->flowBusy());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::RoleStep));
}

void TestWindowRole::notBothLinked()
{
    m_boards = addBoards(DEV_DOUBLE);
    BoardFaults faults;
    faults.failOpen = true;
    m_boards.at(1)->setFaults(faults);
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesRefreshed() == 1, kWaitMs);
    tips.clear();
    // The button is disabled; the slot itself still refuses.
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet1p2P_clicked"));
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint2});
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QVERIFY(!w->flowBusy());
}

void TestWindowRole::slotsRefuseDuringTheProcedure()
{
    // Reached from code, as a queued event would: the device choice, the
    // mode switch, the single-board buttons, a second procedure and the
    // DPI switch all do nothing while the prompt is open.
    TestWindow *w = connectDouble();
    RecordingRestarter restarter(true);
    bool connectedThroughout = false;
    bool dpiBack = false;
    FlowStepDriver driver;
    driver.then([&] { return prompting(0); }, [&] {
        byName<QComboBox>(w, "comboBox")->setCurrentIndex(5);
        QMetaObject::invokeMethod(w, "on_comboBox_3_currentIndexChanged", Q_ARG(int, 0));
        QMetaObject::invokeMethod(w, "on_BtnChangeModeBtn_clicked");
        QMetaObject::invokeMethod(w, "on_BtnSet2P_clicked");
        QMetaObject::invokeMethod(w, "on_BtnSet1p2P_clicked");
        const bool before = dpiSwitch(w)->isToggled();
        dpiSwitch(w)->setToggled(!before);
        dpiBack = dpiSwitch(w)->isToggled() == before;
        connectedThroughout = w->sidesConnected() == 3 && w->workerOf(0)->isRunning() && w->workerOf(1)->isRunning();
        QTest::keyClick(rolePrompt(w), Qt::Key_Escape);
    });
    driver.then([&] { return w->awaitedDeadlines().isRunning(AwaitedOperation::RoleStep); }, [&] { w->close(); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();

    QVERIFY(driver.done());
    QVERIFY(connectedThroughout);
    QVERIFY(dpiBack);
    QCOMPARE(restarter.requests, 0);
    QCOMPARE(w->modeSwitchReadsAwaited(), 0);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("on_BtnChangeModeBtn_clicked:")), 0);
    for (const BoardPtr &board : m_boards)
        QVERIFY(roleWrites(board).isEmpty());
    QVERIFY(tips.keys().isEmpty());
}

void TestWindowRole::conflictAtConnection_data()
{
    QTest::addColumn<int>("role0");
    QTest::addColumn<int>("role1");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("line");
    QTest::newRow("both 1P") << 0 << 0 << TipKey::Tips_1P_Conflict << TipKey::Tips_1P_2P_Conflict_Btn << "1p two: true";
    QTest::newRow("both 2P") << 1 << 1 << TipKey::Tips_2P_Conflict << TipKey::Tips_1P_2P_Conflict_Btn << "2p two: true";
    QTest::newRow("role 7") << 7 << 1 << TipKey::Tips_Blank_Conflict << TipKey::Tisp_1P_2P_Conflict_Btn
                            << "NeedReset1P2P : false";
}

void TestWindowRole::conflictAtConnection()
{
    // One framed tip per connection; the next disconnection clears the
    // conflict, so the next connection shows it again.
    QFETCH(int, role0);
    QFETCH(int, role1);
    QFETCH(QString, tip);
    QFETCH(QString, button);
    QFETCH(QString, line);
    m_boards = addBoards(DEV_DOUBLE);
    const int roles[2] = {role0, role1};
    for (int side = 0; side < 2; ++side) {
        BoardConfig config = m_boards.at(side)->config();
        config.runRole = uint8_t(roles[side]);
        m_boards.at(side)->setConfig(config);
    }
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesConnected() == 3 && recorder(1).count(EXEC_PARAMS_READ) == 1, kWaitMs);
    QCOMPARE(tips.keys(), QStringList{tip});
    QCOMPARE(tips.shown.first().button, tipText(LanguageRecord(), button));
    QVERIFY(!tips.shown.first().popup);
    QCOMPARE(MessageLog::count(line), 1);
    // The conflict stands: reads after it are not shown.
    QVERIFY(w->sidesRefreshed() != 3);

    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(2));
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesConnected() == 3 && recorder(1).count(EXEC_PARAMS_READ) == 2, kWaitMs);
    QCOMPARE(tips.keys(), (QStringList{tip, tip}));
    QCOMPARE(MessageLog::count(line), 2);
}

void TestWindowRole::boardLeavingDuringItsReadAll()
{
    // One board leaves when its read-all asks for the first mode block, so
    // its role is never read: no role conflict. The failed read is told
    // once, unless the board's removal is handled before the read's result
    // (the removal comes from the device monitor, the result from a worker
    // still failing the rest of its read-all): then the read is of a session
    // that ended and the board is simply shown as gone.
    m_boards = addBoards(DEV_DOUBLE);
    BoardFaults faults;
    faults.disconnectOnCommand = CMD_SYNC_GBLOBAL_MODE_PARAM;
    m_boards.at(1)->setFaults(faults);
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(recorder(1).count(EXEC_PARAMS_READ) == 1, kWaitMs);
    // The other board stays and is shown.
    QTRY_VERIFY_WITH_TIMEOUT(w->sidesConnected() != 0 && w->sidesConnected() != 3
                                 && w->sidesRefreshed() == w->sidesConnected(),
                             kWaitMs);
    QVERIFY(tips.count(TipKey::SetParam_hint1) <= 1);
    if (!tips.shown.isEmpty())
        QCOMPARE(tips.keys().first(), QString::fromLatin1(TipKey::ReadParam_hint1));
    QCOMPARE(tips.count(TipKey::Tips_Blank_Conflict), 0);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("NeedReset1P2P")), 0);
}

void TestWindowRole::singleBoardButtons()
{
    const BoardPtr board = addBoard(DEV_SINGLE, 0);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->itemText(0), QStringLiteral("1P :Prime Series Single - QXV"));

    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet2P_clicked"));
    // The selector's entry takes the role the board confirmed.
    QTRY_COMPARE(byName<QComboBox>(w, "comboBox_3")->itemText(0), QStringLiteral("2P :Prime Series Single - QXV"));
    QCOMPARE(board->config().runRole, uint8_t(1));
    QCOMPARE(roleWrites(board), QList<int>{1});

    // A refused write: the failure tip, and the record keeps role 1.
    ReplyFault refused;
    refused.noReply = true;
    board->setReplyFault(CMD_SYNC_RUN_ROLE, refused);
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet1P_clicked"));
    QTRY_COMPARE(tips.count(TipKey::SetBoardRole_hint7), 1);
    QVERIFY(tips.shown.last().popup);
    QCOMPARE(recordedRole(w->workerOf(0)), uint8_t(1));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->itemText(0), QStringLiteral("2P :Prime Series Single - QXV"));
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint7});

    // Refused while a flow runs: the record is not even touched. The board
    // swallows a mode switch, so it stays connected and the switch pending
    // (the window closes before its deadline).
    board->clearFaults();
    ReplyFault swallowed;
    swallowed.noReply = true;
    board->setReplyFault(CMD_SYNC_RUN_MODE, swallowed);
    QComboBox *mode = byName<QComboBox>(w, "comboBox");
    mode->setCurrentIndex((mode->currentIndex() + 1) % mode->count());
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    QCOMPARE(int(w->workerOf(0)->isConnected.load()), 1);
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet1P_clicked"));
    QCOMPARE(recordedRole(w->workerOf(0)), uint8_t(1));
    QTRY_VERIFY(board->receivedCommands().contains(CMD_SYNC_RUN_MODE));
    QCOMPARE(board->restartCount(), 0);
    QCOMPARE(board->config().runRole, uint8_t(1));
}

void TestWindowRole::singleBoardClicksInARow_data()
{
    QTest::addColumn<int>("unanswered"); // bit 0: the first write is not answered, bit 1: the second
    QTest::addColumn<int>("finalRole");
    QTest::addColumn<bool>("failureTold");
    QTest::newRow("the first unanswered") << 1 << 1 << false;
    QTest::newRow("the second unanswered") << 2 << 0 << true;
    QTest::newRow("both unanswered") << 3 << 1 << true;
    QTest::newRow("both answered") << 0 << 1 << false;
}

void TestWindowRole::singleBoardClicksInARow()
{
    // A 2P board: 1P is clicked, then 2P while the first write is on its
    // way, so the second waits for the first's result. The board ends in
    // the last click's role, or in the one the answered write left it in;
    // the selector and the record show that role, and a failure tip comes
    // only when the board does not hold the last click's role.
    QFETCH(int, unanswered);
    QFETCH(int, finalRole);
    QFETCH(bool, failureTold);
    const BoardPtr board = addBoard(DEV_SINGLE, 1);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->itemText(0), singleItemText(1));
    ReplyFault swallowed;
    swallowed.noReply = true;
    if (unanswered & 1)
        board->setReplyFault(CMD_SYNC_RUN_ROLE, swallowed);
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet1P_clicked"));
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet2P_clicked"));
    // The second write goes out only once the window has handled the
    // first's result, so its fault is set in time.
    QVERIFY(waitWithoutEvents([&] { return roleWrites(board).size() == 1; }, kWaitMs));
    board->setReplyFault(CMD_SYNC_RUN_ROLE, (unanswered & 2) ? swallowed : ReplyFault());
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_ROLE_OK) + recorder(0).count(EXEC_ROLE_FAIL) == 2, kWaitMs);
    QTRY_COMPARE(tips.shown.size(), failureTold ? 1 : 0);

    QCOMPARE(roleWrites(board), (QList<int>{0, 1}));
    QCOMPARE(board->config().runRole, uint8_t(finalRole));
    QCOMPARE(recordedRole(w->workerOf(0)), uint8_t(finalRole));
    QCOMPARE(selector->itemText(0), singleItemText(finalRole));
    QCOMPARE(tips.keys(), failureTold ? QStringList{TipKey::SetBoardRole_hint7} : QStringList());
}

QTEST_MAIN(TestWindowRole)
#include "tst_windowrole.moc"
