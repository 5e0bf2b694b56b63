// The lock-out while a two-board flow or a transfer runs, on a window with
// no boards: what is disabled, what the switches do, and a close that ends
// a waiting flow.

#include "mainwindowtestsupport.h"

#include "elatoggleswitch.h"
#include "flowactivity.h"
#include "ui_veltrixoptions.h"
#include "waitloop.h"

#include <QSettings>
#include <QtTest>

using namespace WindowWidgets;

namespace {

using LockWindow = TestWindow;

// Each value stands for one piece of window state that must lock the window by itself. The test
// turns them on one at a time, so a cause that fails to lock cannot hide behind another.
enum class Cause { RoleProcedure, SwitchPending, SwitchExpected1, SwitchExpected0 };

// Writes the window's state directly and applies nothing: the widgets follow only once the caller
// runs applyFlowLock(). Passing false puts back the idle value of that one cause.
void setCause(LockWindow &window, Cause cause, bool on)
{
    switch (cause) {
    case Cause::RoleProcedure:
        window.roleProcedureRunning = on;
        break;
    case Cause::SwitchPending:
        window.modeSwitchPending = on ? 1 : 0;
        break;
    case Cause::SwitchExpected1:
        window.modeSwitchExpected[1] = on ? 1 : 0;
        break;
    case Cause::SwitchExpected0:
        window.modeSwitchExpected[0] = on ? 1 : 0;
        break;
    }
}

// Asks only whether the key exists, not what it holds, so switching DPI use either way counts as
// stored. A new QSettings object is made for each call.
bool useDpiStored()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"))
        .contains(QStringLiteral("UseDpi"));
}

} // namespace

// Lets Cause travel through the QVariant behind addColumn() and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Cause)

class TestFlowLock : public QObject
{
    Q_OBJECT

private slots:
    void activity_data();
    void activity();
    void lockFollowsEachCause_data();
    void lockFollowsEachCause();
    void switchesGoBackWhileLocked();
    void closeEndsAWaitingFlow();
};

// Besides idle and all, each row sets a single flag, so leaving any one of the four out of busy()
// fails exactly one row.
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

void TestFlowLock::lockFollowsEachCause_data()
{
    QTest::addColumn<Cause>("cause");
    QTest::newRow("role procedure") << Cause::RoleProcedure;
    QTest::newRow("switch pending") << Cause::SwitchPending;
    QTest::newRow("2P side expected") << Cause::SwitchExpected1;
    QTest::newRow("1P side expected") << Cause::SwitchExpected0;
}

// Runs one cause through the whole cycle: idle, locked, idle again. flowBusy() is asked before
// applyFlowLock(), so its answer has to come from the state just set and not from widgets already
// disabled.
void TestFlowLock::lockFollowsEachCause()
{
    QFETCH(Cause, cause);
    LockWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.flowBusy());
    QVERIFY(byName<QWidget>(&window, "centralwidget")->isEnabled());

    setCause(window, cause, true);
    QVERIFY(window.flowBusy());
    window.applyFlowLock();
    QVERIFY(!byName<QWidget>(&window, "centralwidget")->isEnabled());
    QVERIFY(!dpiSwitch(&window)->isEnabled());
    // Everything the user edits is inside the central widget.
    for (QWidget *inside : std::initializer_list<QWidget *>{
             byName<QComboBox>(&window, "comboBox_3"), byName<QPushButton>(&window, "BtnChangeModeBtn"), byName<QPushButton>(&window, "BtnSet1p2P"), byName<QPushButton>(&window, "BtnSet1P"),
             byName<QPushButton>(&window, "BtnStartUpdate"), byName<QPushButton>(&window, "BtnSelectFile"), buttonLightPowerSwitch(&window),
             turntableLightPowerSwitch(&window), reverseTimeSlider(&window, 0)})
        QVERIFY2(!inside->isEnabled(), qPrintable(inside->objectName()));

    // Clearing the cause must be enough to unlock. A lock that left a widget disabled would show
    // here.
    setCause(window, cause, false);
    window.applyFlowLock();
    QVERIFY(byName<QWidget>(&window, "centralwidget")->isEnabled());
    QVERIFY(dpiSwitch(&window)->isEnabled());
    QVERIFY(byName<QComboBox>(&window, "comboBox_3")->isEnabled());
}

// Setting toggles from code gets past the disabled state, which stops only user input, so this
// covers the handlers themselves. The second half repeats the click unlocked, which proves that
// the click does reach the switch.
void TestFlowLock::switchesGoBackWhileLocked()
{
    RecordingRestarter restarter(true);
    LockWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.modeSwitchPending = 1;
    window.applyFlowLock();

    // Toggled from code, as a queued or stray event would: each goes back.
    for (ElaToggleSwitch *toggle :
         {dpiSwitch(&window), buttonLightPowerSwitch(&window), turntableLightPowerSwitch(&window)}) {
        // The starting state is read, not assumed, so the check works for switches that start on
        // as well as off.
        const bool before = toggle->isToggled();
        // One signal is the one caused by setToggled(). A count of 2 would mean that putting the
        // switch back emitted toggled again and could run the handlers a second time.
        QSignalSpy toggled(toggle, &ElaToggleSwitch::toggled);
        toggle->setToggled(!before);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggle->isToggled(), before);
    }
    // A click on the disabled DPI switch does nothing either. The setting
    // is written before the restart is timed, so its absence shows that
    // no restart was asked for.
    QTest::mouseClick(dpiSwitch(&window), Qt::LeftButton);
    QVERIFY(!useDpiStored());
    QCOMPARE(restarter.requests, 0);

    window.modeSwitchPending = 0;
    window.applyFlowLock();
    QTest::mouseClick(dpiSwitch(&window), Qt::LeftButton);
    // The restart is asked for from a timer, so the count is polled while events run; a plain
    // comparison right after the click could come too early.
    QTRY_COMPARE(restarter.requests, 1);
    QVERIFY(useDpiStored());
}

// The condition never turns false, so the wait cannot end through it, and the Interrupted result
// has to come from the close.
void TestFlowLock::closeEndsAWaitingFlow()
{
    LockWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Queued before the wait starts and fired by the event loop that runs inside it. With the
    // window as context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(20, &window, [&window] { window.close(); });
    QCOMPARE(WaitLoop::waitWhile([] { return true; }), WaitLoop::Interrupted);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestFlowLock)
#include "tst_flowlock.moc"
