// The mode switch that meets a write still on its way, through the real
// window, its workers and the simulated boards: the edit lands in the
// block of the mode it was made in, and while the switch waits for that
// write the window goes on answering.

#include "connectedwindowfixture.h"
#include "controlswindowsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using namespace WindowWidgets;
using namespace ControlsTest;

namespace {

constexpr int kOldMode = 2;
constexpr int kNewMode = 4;

void setRunMode(const BoardPtr &board, int mode)
{
    BoardConfig config = board->config();
    config.runMode = uint8_t(mode);
    board->setConfig(config);
}

// An edit on the page of the board's mode: the hold time's "Use Globe
// setting" box (the mode block), or the LR2 turntable option (the key map).
enum class Edit { ModeBox, KeyMapOption };

QCheckBox *editedBox(const QObject *w, Edit edit)
{
    return edit == Edit::ModeBox ? holdTimeCheck(w, kOldMode) : byName<QCheckBox>(w, "checkBoxLR2Turntable1");
}

uint8_t commandOf(Edit edit)
{
    return edit == Edit::ModeBox ? CMD_SYNC_GBLOBAL_MODE_PARAM : CMD_SYNC_KEY_MAP;
}

// What the board holds for the edit in `mode`'s block.
int held(const BoardPtr &board, Edit edit, int mode)
{
    const BoardConfig config = board->config();
    return edit == Edit::ModeBox ? config.modeParamMask[size_t(mode)][e_TurntableHoldTime]
                                 : config.modeKeyMap[size_t(mode)][8];
}

// The mode bytes of the board's writes of `command`, in order.
QList<int> blockWrites(const BoardPtr &board, uint8_t command)
{
    QList<int> modes;
    for (const QByteArray &write : writesOf(board, command))
        modes << int(uint8_t(write.at(1)));
    return modes;
}

// The run-mode writes a board received, as their mode bytes.
QList<int> runModeWrites(const BoardPtr &board)
{
    QList<int> modes;
    for (const QByteArray &write : writesOf(board, CMD_SYNC_RUN_MODE))
        modes << int(uint8_t(write.at(1)));
    return modes;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestWindowModeSwitchHeld : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void editThenSwitch_data();
    void editThenSwitch();
    void switchWaitsForALateWriteAnswering();

private:
    QList<BoardPtr> connectInOldMode(DeviceKind kind);
    void clickSwitch();
};

QList<BoardPtr> TestWindowModeSwitchHeld::connectInOldMode(DeviceKind kind)
{
    const QList<BoardPtr> boards = kind == DEV_DOUBLE ? addBoards(DEV_DOUBLE) : QList<BoardPtr>{addBoard(kind)};
    for (const BoardPtr &board : boards) {
        setRunMode(board, kOldMode);
        board->setRestartDelayMs(30);
    }
    openWindow();
    if (!waitConnected())
        qWarning("TestWindowModeSwitchHeld: not connected");
    return boards;
}

void TestWindowModeSwitchHeld::clickSwitch()
{
    TestWindow *w = window();
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(kNewMode);
    QVERIFY(byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
}

void TestWindowModeSwitchHeld::editThenSwitch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Edit>("edit");
    QTest::newRow("single board, a mode's box") << int(DEV_SINGLE) << Edit::ModeBox;
    QTest::newRow("double controller, a mode's box") << int(DEV_DOUBLE) << Edit::ModeBox;
    QTest::newRow("single board, a key-map option") << int(DEV_SINGLE) << Edit::KeyMapOption;
}

void TestWindowModeSwitchHeld::editThenSwitch()
{
    QFETCH(int, kind);
    QFETCH(Edit, edit);

    // A setting of the board's mode is changed, and the switch clicked before the edit's
    // write has gone out (the boards answer their polls late, so each
    // worker is mid-poll): the write sends the block of the mode the edit
    // was made in, then the switch goes out; the mode it leaves holds the
    // edit, the mode it enters keeps its own values.
    const QList<BoardPtr> boards = connectInOldMode(DeviceKind(kind));
    TestWindow *w = window();
    QCheckBox *box = editedBox(w, edit);
    const bool checked = box->isChecked();
    const int kept = held(boards.first(), edit, kNewMode);
    ReplyFault slowPoll;
    slowPoll.delayMs = 200;
    for (const BoardPtr &board : boards) {
        QCOMPARE(held(board, edit, kOldMode), checked ? 1 : 0);
        board->setReplyFault(CMD_POLL_INPUT, slowPoll);
    }
    for (const BoardPtr &board : boards)
        QTRY_VERIFY(board->receivedCommands().count(CMD_POLL_INPUT) >= 2);

    box->setChecked(!checked);
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) + tips.count(TipKey::SwitchModeFailure_hint) == 1,
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy() && !w->scanPassRunning() && !w->writeTimeoutRunning(), kWaitMs);

    for (const BoardPtr &board : boards) {
        QCOMPARE(blockWrites(board, commandOf(edit)), QList<int>{kOldMode});
        QCOMPARE(runModeWrites(board), QList<int>{kNewMode});
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
        QCOMPARE(held(board, edit, kOldMode), checked ? 0 : 1);
        QCOMPARE(held(board, edit, kNewMode), kept);
    }
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 1);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
    QCOMPARE(tips.questions + tips.choices, 0);
}

void TestWindowModeSwitchHeld::switchWaitsForALateWriteAnswering()
{
    // A mode's box, then the switch, while the 2P board answers each frame
    // of its write late: the 1P board takes the mode at once, restarts, and
    // its scan pass stops the workers, the 2P one once the mode has gone out
    // after that write. Meanwhile the window goes on handling events, with
    // the busy overlay up.
    const QList<BoardPtr> boards = connectInOldMode(DEV_DOUBLE);
    TestWindow *w = window();
    ReplyFault late;
    late.delayMs = 450;
    for (const uint8_t command : {CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SAVE_PARAM})
        boards.at(1)->setReplyFault(command, late);
    bool answeredWhileHeld = false;
    bool overlayShown = true;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // The pass has begun to stop the workers, and the 2P board's mode
        // has not gone out yet.
        if (w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect) && w->modeSwitchExpectation(1) &&
            runModeWrites(boards.at(1)).isEmpty()) {
            answeredWhileHeld = true;
            overlayShown = overlayShown && !loadingForm(w)->isHidden();
        }
    });
    watch.start(5);

    holdTimeCheck(w, kOldMode)->setChecked(false);
    clickSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) + tips.count(TipKey::SwitchModeFailure_hint) == 1,
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy() && !w->scanPassRunning() && !w->writeTimeoutRunning(), kWaitMs);
    watch.stop();

    QVERIFY(answeredWhileHeld);
    QVERIFY(overlayShown);
    for (const BoardPtr &board : boards) {
        QCOMPARE(runModeWrites(board), QList<int>{kNewMode});
        QCOMPARE(board->config().runMode, uint8_t(kNewMode));
        QCOMPARE(int(board->config().modeParamMask[kOldMode][e_TurntableHoldTime]), 0);
    }
    QCOMPARE(tips.count(TipKey::SwitchModeSuccess_hint), 1);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
    QCOMPARE(tips.questions + tips.choices, 0);
}

QTEST_MAIN(TestWindowModeSwitchHeld)
#include "tst_windowmodeswitchheld.moc"
