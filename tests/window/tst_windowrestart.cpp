// The DPI switch's restart against the flows it must not cut off, through
// the real window on the simulated bus with a restarter that only records:
// a mode switch or a role procedure begun within the restart's delay waits
// it out, and the switch is locked while an upgraded board restarts or the
// sync question is open. In each, no restart while the flow runs, its tip
// shown, then exactly one restart. A dialog opened within the delay (the key
// dialog, the colour picker) is waited for too, and its edit reaches the board.

#include "firmwarewindowfixture.h"

#include "colourpickertestsupport.h"
#include "keybindingtestsupport.h"

#include "elatoggleswitch.h"
#include "globalparamindex.h"
#include "loadingform.h"
#include "tiptext.h"
#include "usedpisetting.h"

#include <QSettings>

using namespace WindowWidgets;

using namespace FirmwareTest;

namespace {

constexpr int kOldMode = 2;
constexpr int kNewMode = 4;
// The restart's delay after the switch.
constexpr int kRestartDelayMs = 500;

const QString kEntryVersion = QStringLiteral("QM410_KESTRELVOX-Entry-Model_V106_20250519");

enum class Flow { ModeSwitch, RoleProcedure, RebootPlus, RebootEntry, SyncQuestion };
enum class Dialog { Key, Colour };

bool useDpiStored()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"))
        .contains(QStringLiteral("UseDpi"));
}

void forgetUseDpi()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions")).remove(QStringLiteral("UseDpi"));
}

// A single shot with the restart's delay and a margin, started when it is
// made: once it has fired, a restart asked for before it was made would
// have been requested.
class PastRestartDelay : public QObject
{
public:
    PastRestartDelay()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_passed = true; });
        m_timer.start(kRestartDelayMs + 100);
    }
    bool passed() const { return m_passed; }

private:
    QTimer m_timer;
    bool m_passed = false;
};

// What had happened when the restart was asked for.
struct AtRequest
{
    bool flowRunning = true;
    QStringList tips;
    int tipsOpen = -1;
};

void setRunMode(const BoardPtr &board, int mode)
{
    BoardConfig config = board->config();
    config.runMode = uint8_t(mode);
    board->setConfig(config);
}

} // namespace

Q_DECLARE_METATYPE(Flow)
Q_DECLARE_METATYPE(Dialog)

class TestWindowRestart : public FirmwareWindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        FirmwareWindowTest::init();
        forgetUseDpi();
        m_heldTip.reset();
    }
    void restartWaitsForAFlowBegunInItsDelay_data();
    void restartWaitsForAFlowBegunInItsDelay();
    void switchLockedWhileAFlowRuns_data();
    void switchLockedWhileAFlowRuns();
    void restartWaitsForADialogOpenedInItsDelay_data();
    void restartWaitsForADialogOpenedInItsDelay();

private:
    // The window connected to the boards `flow` needs.
    QList<BoardPtr> connectFor(Flow flow);
    // The flow runs past the restart's delay from the moment it began, then
    // ends; its tip is held open past the delay as well.
    void runModeSwitch(const QList<BoardPtr> &boards);
    void runRoleProcedure(const QList<BoardPtr> &boards);
    // The tip that ends the flow.
    static QString endTip(Flow flow);
    // Keeps the next tip open past the restart's delay; the restart
    // requests made while it was open go to *requests.
    void holdNextTip(RecordingRestarter *restarter, int *requests);
    // The window is idle and the switch usable: one click, one restart.
    void oneRestartAfterAClick(RecordingRestarter *restarter);

    std::unique_ptr<PastRestartDelay> m_heldTip;
};

QList<BoardPtr> TestWindowRestart::connectFor(Flow flow)
{
    switch (flow) {
    case Flow::ModeSwitch: {
        const BoardPtr board = addBoard(DEV_SINGLE);
        setRunMode(board, kOldMode);
        board->setRestartDelayMs(30);
        openWindow();
        return {board};
    }
    case Flow::RoleProcedure: {
        const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
        openWindow();
        return boards;
    }
    case Flow::RebootPlus:
        return {connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion)};
    case Flow::RebootEntry:
        return {connectAndAccept(DEV_KESTRELVOX_ENTRY, kEntryVersion)};
    case Flow::SyncQuestion: {
        // The 2P board sleeps otherwise: the boards differ at the connection.
        const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
        for (int side = 0; side < 2; ++side) {
            BoardConfig config = boards.at(side)->config();
            config.runRole = uint8_t(side);
            if (side == 1)
                config.sleep = uint8_t((config.sleep + 1) % 4);
            boards.at(side)->setConfig(config);
        }
        openWindow();
        return boards;
    }
    }
    return {};
}

QString TestWindowRestart::endTip(Flow flow)
{
    switch (flow) {
    case Flow::ModeSwitch:
        return QString::fromLatin1(TipKey::SwitchModeSuccess_hint);
    case Flow::RoleProcedure:
        return QString::fromLatin1(TipKey::SetBoardRole_hint3);
    case Flow::RebootPlus:
    case Flow::RebootEntry:
        return QString::fromLatin1(TipKey::Upgrade_hint2);
    case Flow::SyncQuestion:
        return QString::fromLatin1(TipKey::SetParam_hint);
    }
    return QString();
}

void TestWindowRestart::holdNextTip(RecordingRestarter *restarter, int *requests)
{
    tips.holdNextUntil([this, restarter, requests] {
        if (!m_heldTip)
            m_heldTip = std::make_unique<PastRestartDelay>();
        if (!m_heldTip->passed())
            return false;
        *requests = restarter->requests;
        return true;
    });
}

void TestWindowRestart::oneRestartAfterAClick(RecordingRestarter *restarter)
{
    TestWindow *w = window();
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy() && dpiSwitch(w)->isEnabled(), kWaitMs);
    QCOMPARE(restarter->requests, 0);
    dpiSwitch(w)->click();
    QTRY_COMPARE_WITH_TIMEOUT(restarter->requests, 1, kWaitMs);
    const PastRestartDelay past;
    QTRY_VERIFY_WITH_TIMEOUT(past.passed(), kWaitMs);
    QCOMPARE(restarter->requests, 1);
}

void TestWindowRestart::runModeSwitch(const QList<BoardPtr> &)
{
    TestWindow *w = window();
    // The switched board is not opened again until the restart's delay has
    // passed.
    auto held = std::make_unique<HeldDeviceOpen>();
    const PastRestartDelay delay;
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(kNewMode);
    QVERIFY(byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    QVERIFY(w->flowBusy());
    QTRY_VERIFY_WITH_TIMEOUT(delay.passed(), kWaitMs);
    QVERIFY(w->flowBusy());
    held->release();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1 && tips.openNow == 0, kWaitMs);
}

void TestWindowRestart::runRoleProcedure(const QList<BoardPtr> &boards)
{
    TestWindow *w = window();
    const PastRestartDelay delay;
    FlowStepDriver driver;
    driver.then([&] { return rolePromptShown(w, 0) && delay.passed(); }, [&] { boards.at(1)->setKey(0, true); });
    driver.then([&] { return rolePromptShown(w, 1); }, [&] { boards.at(0)->setKey(3, true); });
    byName<QPushButton>(w, "BtnSet1p2P")->click();
    QVERIFY(driver.done());
}

void TestWindowRestart::restartWaitsForAFlowBegunInItsDelay_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::newRow("mode switch") << Flow::ModeSwitch;
    QTest::newRow("role procedure") << Flow::RoleProcedure;
}

void TestWindowRestart::restartWaitsForAFlowBegunInItsDelay()
{
    // The DPI switch, then a flow at once: the restart waits for the flow's
    // end and its tip, then comes once.
    QFETCH(Flow, flow);
    const QList<BoardPtr> boards = connectFor(flow);
    QVERIFY(!boards.isEmpty() && boards.first());
    QVERIFY(waitConnected());
    TestWindow *w = window();
    RecordingRestarter restarter(true);
    AtRequest at;
    restarter.onRequest = [&] {
        at.flowRunning = w->flowBusy() || w->roleStepState(0) != RoleIdle || w->roleStepState(1) != RoleIdle;
        at.tips = tips.keys();
        at.tipsOpen = tips.openNow;
    };
    int requestsWhileTipOpen = -1;
    holdNextTip(&restarter, &requestsWhileTipOpen);

    dpiSwitch(w)->click();
    QVERIFY(useDpiStored());
    if (flow == Flow::ModeSwitch)
        runModeSwitch(boards);
    else
        runRoleProcedure(boards);
    if (QTest::currentTestFailed())
        return;

    QTRY_COMPARE_WITH_TIMEOUT(restarter.requests, 1, kWaitMs);
    QVERIFY(!at.flowRunning);
    QCOMPARE(requestsWhileTipOpen, 0);
    QCOMPARE(at.tips, QStringList{endTip(flow)});
    QCOMPARE(at.tipsOpen, 0);
    const PastRestartDelay past;
    QTRY_VERIFY_WITH_TIMEOUT(past.passed(), kWaitMs);
    QCOMPARE(restarter.requests, 1);
}

void TestWindowRestart::switchLockedWhileAFlowRuns_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::newRow("KESTRELVOX+ restarting after its upgrade") << Flow::RebootPlus;
    QTest::newRow("KESTRELVOX Entry restarting after its upgrade") << Flow::RebootEntry;
    QTest::newRow("the sync question") << Flow::SyncQuestion;
}

void TestWindowRestart::switchLockedWhileAFlowRuns()
{
    // While the flow runs the switch is locked: toggled from code, as a
    // queued or stray event would, it goes back and asks for nothing, past
    // the restart's delay. Then the flow's tip, and the switch works again.
    QFETCH(Flow, flow);
    RecordingRestarter restarter(true);
    bool lockedInFlow = false;
    bool wentBack = false;
    int requestsInFlow = -1;
    std::unique_ptr<PastRestartDelay> delay;
    const auto toggleInFlow = [&] {
        ElaToggleSwitch *dpi = dpiSwitch(window());
        lockedInFlow = !dpi->isEnabled();
        const bool before = dpi->isToggled();
        dpi->setToggled(!before);
        wentBack = dpi->isToggled() == before;
        delay = std::make_unique<PastRestartDelay>();
    };
    const auto pastDelay = [&] {
        if (!delay || !delay->passed())
            return false;
        requestsInFlow = restarter.requests;
        return true;
    };
    if (flow == Flow::SyncQuestion) {
        // The question at the connection stays open while the switch is
        // tried and past the restart's delay.
        tips.holdNextUntil([&] {
            if (!delay)
                toggleInFlow();
            return pastDelay();
        });
    }
    const QList<BoardPtr> boards = connectFor(flow);
    QVERIFY(!boards.isEmpty() && boards.first());
    QVERIFY(waitConnected());
    TestWindow *w = window();

    if (flow == Flow::SyncQuestion) {
        QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint) == 1 && tips.openNow == 0, kWaitMs);
        QCOMPARE(tips.choices, 1);
    } else {
        // The upgraded board is not opened again until the restart's delay
        // has passed.
        std::unique_ptr<HeldDeviceOpen> held;
        QObject context;
        connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
            if (code == EXEC_UPGRADE_OK && !held)
                held = std::make_unique<HeldDeviceOpen>();
        });
        clickStart();
        QVERIFY(waitTransferEnded());
        QTRY_VERIFY_WITH_TIMEOUT(held, kWaitMs);
        QVERIFY(w->awaitsUpgradeReboot());
        toggleInFlow();
        QTRY_VERIFY_WITH_TIMEOUT(pastDelay(), kWaitMs);
        QVERIFY(w->awaitsUpgradeReboot());
        held->release();
        QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::Upgrade_hint2), 1, kWaitMs);
    }
    QVERIFY(lockedInFlow);
    QVERIFY(wentBack);
    QCOMPARE(requestsInFlow, 0);
    QVERIFY(!useDpiStored());
    QCOMPARE(tips.keys().last(), endTip(flow));
    oneRestartAfterAClick(&restarter);
}

void TestWindowRestart::restartWaitsForADialogOpenedInItsDelay_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::newRow("key dialog") << Dialog::Key;
    QTest::newRow("colour picker") << Dialog::Colour;
}

void TestWindowRestart::restartWaitsForADialogOpenedInItsDelay()
{
    // The DPI switch, then a dialog at once, answered only past the
    // restart's delay: the restart would close it unread and drop the edit.
    // It waits for the answer and the edit's write, then comes once.
    QFETCH(Dialog, dialog);
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = uint8_t(kHidMode);
        config.globalParam[e_TurntableLightStyle] = 2; // a style with a colour pair
        board->setConfig(config);
    }
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    RecordingRestarter restarter(true);
    AtRequest at;
    restarter.onRequest = [&] {
        at.flowRunning = w->writeCycles().isOpen() && w->writeTimeoutRunning();
        at.tips = tips.keys();
    };
    ScriptedColourPicker picker;
    std::unique_ptr<PastRestartDelay> delay;
    int requestsWhileOpen = -1;
    const auto answerPastDelay = [&] {
        if (!delay)
            delay = std::make_unique<PastRestartDelay>();
        if (!delay->passed())
            return false;
        requestsWhileOpen = restarter.requests;
        return true;
    };
    std::unique_ptr<KeyDialogAnswer> keyAnswer;
    if (dialog == Dialog::Key) {
        keyAnswer = std::make_unique<KeyDialogAnswer>([&](KeyMapDialog &keys) {
            QTRY_VERIFY_WITH_TIMEOUT(answerPastDelay(), kWaitMs);
            typeKey(keys, Qt::Key_A, kNativeKeyA);
        });
    } else {
        picker.push({QColor(10, 200, 30), answerPastDelay});
    }
    const int colourWrites = boards.at(0)->receivedCommands().count(CMD_SET_RGB);

    dpiSwitch(w)->click();
    QVERIFY(useDpiStored());
    byName<QPushButton>(w, dialog == Dialog::Key ? "BtnEAC2dxHidModeFn1Bind" : "Btn1pLeftColor")->click();

    QTRY_COMPARE_WITH_TIMEOUT(restarter.requests, 1, kWaitMs);
    QCOMPARE(requestsWhileOpen, 0);
    QVERIFY(!at.flowRunning);
    QCOMPARE(at.tips, QStringList{QString::fromLatin1(TipKey::SetParam_hint)});
    if (dialog == Dialog::Key)
        QCOMPARE(int(boards.at(0)->config().modeKeyMap[kHidMode][0]), kUsageA);
    else
        QCOMPARE(boards.at(0)->receivedCommands().count(CMD_SET_RGB), colourWrites + 1);
    const PastRestartDelay past;
    QTRY_VERIFY_WITH_TIMEOUT(past.passed(), kWaitMs);
    QCOMPARE(restarter.requests, 1);
}

QTEST_MAIN(TestWindowRestart)
#include "tst_windowrestart.moc"
