// The lock-out while a two-board flow or a transfer runs, reached through
// the real flows on simulated boards: what is disabled while each cause
// holds and once it has ended, what the switches do meanwhile, and a close
// that ends a waiting flow.

#include "connectedwindowfixture.h"

#include "devicekind.h"
#include "elatoggleswitch.h"
#include "flowactivity.h"
#include "rolesteps.h"
#include "ui_veltrixoptions.h"
#include "waitloop.h"

#include <QPushButton>
#include <QSettings>

using namespace WindowWidgets;

namespace {

// Each cause alone, as the flows set it: the role procedure waiting for a
// key; a mode switch whose board is not listed again yet (the switched
// sides' expectations come with it); the expected mode change of the 2P
// or the 1P side, whose read-back is awaited.
enum class Cause { RoleProcedure, SwitchPending, SwitchExpected1, SwitchExpected0 };

constexpr int kOldMode = 2;
constexpr int kNewMode = 4;

bool useDpiStored()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"))
        .contains(QStringLiteral("UseDpi"));
}

// The controls the lock-out disables that are enabled now. Everything the
// user edits is inside the central widget; the DPI switch sits on the
// window itself.
QStringList enabledLockedControls(const QWidget *w)
{
    QStringList enabled;
    for (QWidget *control : std::initializer_list<QWidget *>{
             byName<QWidget>(w, "centralwidget"), dpiSwitch(w), byName<QComboBox>(w, "comboBox_3"),
             byName<QPushButton>(w, "BtnChangeModeBtn"), byName<QPushButton>(w, "BtnSet1p2P"),
             byName<QPushButton>(w, "BtnSet1P"), byName<QPushButton>(w, "BtnStartUpdate"),
             byName<QPushButton>(w, "BtnSelectFile"), buttonLightPowerSwitch(w), turntableLightPowerSwitch(w),
             reverseTimeSlider(w, 0)}) {
        if (control->isEnabled())
            enabled << control->objectName();
    }
    return enabled;
}

// The board is listed by no further pass and no worker opens it.
void failOpen(const BoardPtr &board)
{
    BoardFaults faults;
    faults.failOpen = true;
    board->setFaults(faults);
}

void press(const BoardPtr &board, int byte)
{
    board->setKey(byte, true);
}

} // namespace

Q_DECLARE_METATYPE(Cause)

class TestFlowLock : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void activity_data();
    void activity();
    void lockFollowsEachCause_data();
    void lockFollowsEachCause();
    void switchesGoBackWhileLocked();
    void closeEndsAWaitingFlow();

private:
    // The boards whose flow sets `cause`, the window connected to them.
    QList<BoardPtr> connectFor(Cause cause);
    // `cause` holds, and no other cause of the lock-out.
    bool holds(Cause cause) const;
    // Runs the flow of `cause`, calls `whileHeld` while the cause holds and
    // lets the flow end.
    void runFlow(Cause cause, const QList<BoardPtr> &boards, const std::function<void()> &whileHeld);
    void runRoleProcedure(const QList<BoardPtr> &boards, const std::function<void()> &whileHeld);
    // Picks kNewMode and clicks the switch button.
    void clickSwitch();
};

void TestFlowLock::activity_data()
{
    QTest::addColumn<bool>("role");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false << false << false << false << false;
    QTest::newRow("role procedure") << true << false << false << false << true;
    QTest::newRow("switch pending") << false << true << false << false << true;
    QTest::newRow("switch expected") << false << false << true << false << true;
    QTest::newRow("transfer") << false << false << false << true << true;
    QTest::newRow("all") << true << true << true << true << true;
}

void TestFlowLock::activity()
{
    QFETCH(bool, role);
    QFETCH(bool, pending);
    QFETCH(bool, expected);
    QFETCH(bool, transfer);
    QFETCH(bool, busy);
    FlowActivity activity;
    activity.roleProcedure = role;
    activity.modeSwitchPending = pending;
    activity.modeSwitchExpected = expected;
    activity.transfer = transfer;
    QCOMPARE(activity.busy(), busy);
}

QList<BoardPtr> TestFlowLock::connectFor(Cause cause)
{
    const QList<BoardPtr> boards = cause == Cause::RoleProcedure || cause == Cause::SwitchExpected1
        ? addBoards(DEV_DOUBLE)
        : QList<BoardPtr>{addBoard(DEV_SINGLE)};
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = kOldMode;
        board->setConfig(config);
        board->setRestartDelayMs(30);
    }
    // For the 2P row the 1P interface is listed, then cannot be opened: the
    // 2P side alone connects, and alone is switched.
    const bool only2P = cause == Cause::SwitchExpected1;
    auto held = only2P ? std::make_unique<HeldDeviceOpen>() : nullptr;
    TestWindow *w = openWindow();
    if (only2P) {
        if (!waitPassesListed(1))
            qWarning("TestFlowLock: no list");
        failOpen(boards.at(0));
        held.reset();
    }
    const quint8 sides = only2P ? 2 : boards.size() == 2 ? 3 : 1;
    if (!QTest::qWaitFor([w, sides] { return w->sidesRefreshed() == sides; }, kWaitMs))
        qWarning("TestFlowLock: not connected");
    return boards;
}

bool TestFlowLock::holds(Cause cause) const
{
    const TestWindow *w = window();
    const bool roleStep = w->roleStepState(0) != RoleIdle || w->roleStepState(1) != RoleIdle;
    const bool pending = w->modeSwitchReadsAwaited() != 0;
    const bool expected0 = w->modeSwitchExpectation(0) != 0;
    const bool expected1 = w->modeSwitchExpectation(1) != 0;
    switch (cause) {
    case Cause::RoleProcedure:
        return roleStep && !pending && !expected0 && !expected1;
    case Cause::SwitchPending:
        return !roleStep && pending;
    case Cause::SwitchExpected1:
        return !roleStep && !pending && !expected0 && expected1;
    case Cause::SwitchExpected0:
        return !roleStep && !pending && expected0 && !expected1;
    }
    return false;
}

void TestFlowLock::clickSwitch()
{
    byName<QComboBox>(window(), "comboBox")->setCurrentIndex(kNewMode);
    byName<QPushButton>(window(), "BtnChangeModeBtn")->click();
}

void TestFlowLock::runRoleProcedure(const QList<BoardPtr> &boards, const std::function<void()> &whileHeld)
{
    // The procedure runs inside the click: the driver acts from the
    // prompts' loops. The 2P board becomes 1P, then the 1P board 2P.
    TestWindow *w = window();
    FlowStepDriver driver;
    driver.then([w] { return rolePromptShown(w, 0); }, [&] {
        whileHeld();
        press(boards.at(1), 0);
    });
    driver.then([w] { return rolePromptShown(w, 1); }, [&] { press(boards.at(0), 3); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();
    QVERIFY(driver.done());
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint3});
}

void TestFlowLock::runFlow(Cause cause, const QList<BoardPtr> &boards, const std::function<void()> &whileHeld)
{
    switch (cause) {
    case Cause::RoleProcedure:
        runRoleProcedure(boards, whileHeld);
        return;
    case Cause::SwitchPending:
        // Only a list handled in the event loop can end it.
        clickSwitch();
        whileHeld();
        break;
    case Cause::SwitchExpected1: {
        // The 1P interface is listed with the switched one, then fails to
        // open again: a read of it would be compared with the other board's
        // and not confirm the switch.
        HeldDeviceOpen held;
        boards.at(0)->clearFaults();
        clickSwitch();
        QTRY_VERIFY_WITH_TIMEOUT(holds(cause), kWaitMs);
        failOpen(boards.at(0));
        whileHeld();
        break;
    }
    case Cause::SwitchExpected0: {
        // The switched board is listed again but cannot be opened, so its
        // read-back is awaited.
        HeldDeviceOpen held;
        clickSwitch();
        QTRY_VERIFY_WITH_TIMEOUT(holds(cause), kWaitMs);
        whileHeld();
        break;
    }
    }
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint), 1, kWaitMs);
}

void TestFlowLock::lockFollowsEachCause_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::newRow("role procedure") << Cause::RoleProcedure;
    QTest::newRow("switch pending") << Cause::SwitchPending;
    QTest::newRow("2P side expected") << Cause::SwitchExpected1;
    QTest::newRow("1P side expected") << Cause::SwitchExpected0;
}

void TestFlowLock::lockFollowsEachCause()
{
    QFETCH(Cause, cause);
    const QList<BoardPtr> boards = connectFor(cause);
    TestWindow *w = window();
    QVERIFY(!w->flowBusy());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());

    bool held = false;
    bool busy = false;
    QStringList enabledWhileHeld{QStringLiteral("(not seen)")};
    runFlow(cause, boards, [&] {
        held = holds(cause);
        busy = w->flowBusy();
        enabledWhileHeld = enabledLockedControls(w);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(held);
    QVERIFY(busy);
    QCOMPARE(enabledWhileHeld, QStringList());

    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy(), kWaitMs);
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(dpiSwitch(w)->isEnabled());
    QVERIFY(byName<QComboBox>(w, "comboBox_3")->isEnabled());
}

void TestFlowLock::switchesGoBackWhileLocked()
{
    RecordingRestarter restarter(true);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"))
        .remove(QStringLiteral("UseDpi"));
    connectFor(Cause::SwitchExpected0);
    TestWindow *w = window();
    // The switched board's read-back is awaited while no worker can open it.
    HeldDeviceOpen held;
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(holds(Cause::SwitchExpected0), kWaitMs);

    // Toggled from code, as a queued or stray event would: each goes back.
    for (ElaToggleSwitch *toggle : {dpiSwitch(w), buttonLightPowerSwitch(w), turntableLightPowerSwitch(w)}) {
        const bool before = toggle->isToggled();
        QSignalSpy toggled(toggle, &ElaToggleSwitch::toggled);
        toggle->setToggled(!before);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggle->isToggled(), before);
    }
    // A click on the disabled DPI switch does nothing either. The setting
    // is written before the restart is timed, so its absence shows that
    // no restart was asked for.
    QTest::mouseClick(dpiSwitch(w), Qt::LeftButton);
    QVERIFY(!useDpiStored());
    QCOMPARE(restarter.requests, 0);

    held.release();
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint), 1, kWaitMs);
    QVERIFY(!w->flowBusy());
    QTest::mouseClick(dpiSwitch(w), Qt::LeftButton);
    QTRY_COMPARE(restarter.requests, 1);
    QVERIFY(useDpiStored());
}

void TestFlowLock::closeEndsAWaitingFlow()
{
    TestWindow *w = openWindow();
    QTimer::singleShot(20, w, [w] { w->close(); });
    QCOMPARE(WaitLoop::waitWhile([] { return true; }), WaitLoop::Interrupted);
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestFlowLock)
#include "tst_windowflowlock.moc"
