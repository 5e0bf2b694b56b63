// Key bindings and mode options through the real window, its workers and
// the simulated boards: the key dialog answered with native key events,
// the boards each control reaches, the bytes the boards then hold, and the
// enabling that follows the turntable choices.

#include "connectedwindowfixture.h"
#include "keybindingtestsupport.h"

#include "devicekind.h"
#include "keycodes.h"
#include "messageboxes.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace WindowWidgets;

namespace {

// Works the binding buttons, combos and check boxes of a connected window and follows each change
// from the widget to the worker's record, then to the simulated board and the success tip. The
// record changes while the control's signal is handled, so it is compared at once. The board's
// bytes come later through the worker, so the tests first wait for the tip and only then read the
// board. Tips are counted from the start of a test, which is why the expected number rises with
// each edit. Old values are saved before an edit to show which boards it left alone.
constexpr quint8 kUsageY = 0x1C;
constexpr quint8 kUsageZ = 0x1D;

// Adds up both sides, because either worker may confirm its write first.
int writeOks(ResultRecorder &a, ResultRecorder &b)
{
    return a.count(EXEC_WRITE_OK) + b.count(EXEC_WRITE_OK);
}

// Every frame the board received but the idle poll's.
int framesBesidesPolls(const BoardPtr &board)
{
    int count = 0;
    // Idle polls arrive at their own pace; counting them would make two totals differ although
    // nothing was sent.
    for (uint8_t command : board->receivedCommands())
        count += command == CMD_POLL_INPUT ? 0 : 1;
    return count;
}

} // namespace

// Side 0 is the first board's worker and side 1 the second's, in recorder, workerOf and the lists
// of boards alike. Key maps are addressed by mode and byte, and a byte means different things in
// different modes, so checks name both.
class TestWindowBindings : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void fnKeyReachesFirstRoleZeroBoard();
    void keyButtonsReachTheirBoards_data();
    void keyButtonsReachTheirBoards();
    void singleBoardE3E4();
    void clearShowsNoneThenNoValue();
    void cancelledDialogStartsNothing();
    void keyWithoutUsageStoresNothing();
    void enablingRules_data();
    void enablingRules();
    void pageByteOnlyIntoItsMode_data();
    void pageByteOnlyIntoItsMode();
    void checkBoxStoresItsStateAndLogs();
    void buttonMapStoresItsRule();
};

// An Fn key goes to one board only, yet both boards are written. The test therefore checks three
// things apart: whose byte changes, how many writes go out, and when the tip appears.
void TestWindowBindings::fnKeyReachesFirstRoleZeroBoard()
{
    const QList<BoardPtr> boards = doubleController(kHidMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const QByteArray secondBefore = keyMapOf(boards[1], kHidMode);

    int oksAtTip = -1;
    // Returns true at once, so the tip is not kept waiting. The callback only notes how many OKs
    // the recorders had when the tip came.
    tips.holdNextUntil([&] {
        oksAtTip = writeOks(recorder(0), recorder(1));
        return true;
    });
    // Has to exist before the click: the dialog runs inside the click handler, so click() returns
    // only after the dialog has been answered.
    KeyDialogAnswer answer([](KeyMapDialog &dialog) { typeKey(dialog, Qt::Key_A, kNativeKeyA); });
    byName<QPushButton>(w, "BtnEAC2dxHidModeFn1Bind")->click();
    QVERIFY(answer.answered);

    QCOMPARE(byName<QLineEdit>(w, "LineEditEAC2dxHidModeFn1")->text(), QStringLiteral("A"));
    // Read without waiting, since the record is already changed when the click returns. The board
    // itself is checked further down, after the writes are confirmed.
    QCOMPARE(int(recordByte(w->workerOf(0), kHidMode, 0)), kUsageA);
    QCOMPARE(recordKeyMap(w->workerOf(1), kHidMode), secondBefore);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // The tip came with the second OK (the window handles it first).
    QCOMPARE(oksAtTip, 1);
    // The tip was shown with one OK recorded, so the second one may still be on its way and has to
    // be waited for.
    QTRY_COMPARE(writeOks(recorder(0), recorder(1)), 2);
    for (const BoardPtr &board : boards) {
        const QList<QByteArray> writes = keyMapWrites(*board);
        QCOMPARE(writes.size(), 1);
        // Two bytes come before the key map, and the second of them is the mode.
        QCOMPARE(writes[0].size(), 2 + kKeyMapSize);
        QCOMPARE(int(writes[0].at(1)), kHidMode);
    }
    QCOMPARE(int(boards[0]->config().modeKeyMap[kHidMode][0]), kUsageA);
    // The second board was written too, but with the bytes it already had.
    QCOMPARE(keyMapOf(boards[1], kHidMode), secondBefore);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

void TestWindowBindings::keyButtonsReachTheirBoards_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("secondRole");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("byte");
    // A bit for each board that takes the key: 1 is the first, 2 the second, 3 both, 0 neither.
    QTest::addColumn<int>("sides");

    QTest::newRow("1P key, roles 0 and 1") << kKeyboardMode << 1 << "btnKeyboardBind1p_1" << "lineEditKeyboardMap_1"
                                           << 0 << 1;
    // With two role 0 boards a 1P key has two takers, hence 3. The FN1 row with the same roles
    // stops at the first board, hence 1.
    QTest::newRow("1P key, both role 0") << kKeyboardMode << 0 << "btnKeyboardBind1p_1" << "lineEditKeyboardMap_1"
                                         << 0 << 3;
    // Key 3 of the 2P side is byte 2, counted from 0, and belongs to the role 1 board.
    QTest::newRow("2P key, roles 0 and 1") << kKeyboardMode << 1 << "btnKeyboardBind2p_3" << "lineEditKeyboardMap2p_3"
                                           << 2 << 2;
    // No role-1 board: nothing stored, the edit unchanged, no cycle.
    QTest::newRow("2P key, both role 0") << kKeyboardMode << 0 << "btnKeyboardBind2p_3" << "lineEditKeyboardMap2p_3"
                                         << 2 << 0;
    QTest::newRow("FN1, both role 0") << kHidMode << 0 << "BtnEAC2dxHidModeFn1Bind" << "LineEditEAC2dxHidModeFn1"
                                      << 0 << 1;
    // An Fn key no board takes, likewise.
    QTest::newRow("FN2, both role 0") << kHidMode << 0 << "BtnEAC2dxHidModeFn2Bind" << "LineEditEAC2dxHidModeFn2"
                                      << 1 << 0;
    QTest::newRow("FN1 of the LR2 page") << 2 << 1 << "BtnLR2ModeFn1Bind" << "LineEditLR2ModeFn1" << 0 << 1;
    // FN2 goes to byte 1 of the second board, as FN1 goes to byte 0 of the first.
    QTest::newRow("FN2 of the controller page") << kControllerMode << 1 << "BtnConytrollerModeFn2Bind"
                                                << "lineEditConytrollerModeFn2" << 1 << 2;
}

// Presses one binding button with the key A and compares edit, records and boards with the row's
// side mask. Rows without a taker end early, because no tip will come to wait for.
void TestWindowBindings::keyButtonsReachTheirBoards()
{
    QFETCH(int, mode);
    QFETCH(int, secondRole);
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(int, byte);
    QFETCH(int, sides);

    const QList<BoardPtr> boards = doubleController(mode, quint8(secondRole));
    TestWindow *w = openWindow();
    // The two kinds of rows wait differently: with a role conflict the usual wait for a refreshed
    // window would not fit, so the connection mask and the first read of each side are used.
    if (secondRole == 0) {
        // Two 1P boards: the role check flags the conflict at the second
        // connection, and while it stands no read refreshes the controls.
        QTRY_VERIFY_WITH_TIMEOUT(w->sidesConnected() == 3 && recorder(0).count(EXEC_PARAMS_READ) == 1
                                     && recorder(1).count(EXEC_PARAMS_READ) == 1,
                                 kWaitMs);
        QCOMPARE(tips.count(TipKey::Tips_1P_Conflict), 1);
    } else {
        QVERIFY(waitConnected());
    }
    // The name comes from the data row, so a misspelt one gives null here; the check below stops
    // the test before it is used.
    QPushButton *bind = w->findChild<QPushButton *>(button);
    QLineEdit *keyEdit = w->findChild<QLineEdit *>(edit);
    QVERIFY(bind && keyEdit);
    const QString editBefore = keyEdit->text();
    // A side that is not reached must keep its own old byte, which need not be the same on both
    // boards.
    quint8 before[2];
    for (int side = 0; side < 2; ++side)
        before[side] = recordByte(w->workerOf(side), mode, byte);

    KeyDialogAnswer answer([](KeyMapDialog &dialog) { typeKey(dialog, Qt::Key_A, kNativeKeyA); });
    // Through the button's signal: a 2P button is disabled while no board
    // reports role 1, yet its slot must still behave.
    emit bind->clicked();
    QVERIFY(answer.answered);

    QCOMPARE(keyEdit->text(), sides != 0 ? QStringLiteral("A") : editBefore);
    for (int side = 0; side < 2; ++side) {
        // With sides = 2, side 0 gives 2 & 1 = 0 and expects its old byte, while side 1 gives 2 &
        // 2 = 2 and expects kUsageA.
        const int expected = (sides & (1 << side)) ? kUsageA : before[side];
        QCOMPARE(int(recordByte(w->workerOf(side), mode, byte)), expected);
    }
    if (sides == 0) {
        // Nothing is sent, nothing said saved.
        QVERIFY(!w->writeTimeoutRunning());
        for (const BoardPtr &board : boards)
            QCOMPARE(keyMapWrites(*board).size(), 0);
        QCOMPARE(tips.count(TipKey::SetParam_hint), 0);
        return;
    }
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    for (int side = 0; side < 2; ++side) {
        // Both boards are written once, even when only one took the key. The number of writes
        // therefore says nothing about the target; the byte below does.
        QCOMPARE(keyMapWrites(*boards[side]).size(), 1);
        const int expected = (sides & (1 << side)) ? kUsageA : before[side];
        QCOMPARE(int(boards[side]->config().modeKeyMap[size_t(mode)][size_t(byte)]), expected);
    }
}

// Takes the four E3 and E4 controls of a single board in turn, two in the keyboard mode and two in
// the DS4 mode. Each edit waits for its own tip, 1 to 4, before the next begins, so a missing or
// doubled tip shows at the edit that caused it.
void TestWindowBindings::singleBoardE3E4()
{
    // E3 and E4 on keys and buttons that neither the form nor a board
    // shows by default.
    const BoardPtr board = addBoard(DEV_SINGLE);
    BoardConfig config = board->config();
    config.runMode = kKeyboardMode;
    // E3 and E4 are bytes 12 and 13 here but 11 and 12 in the DS4 map. All four get different
    // values, so a swapped byte or mode would show in the widgets.
    config.modeKeyMap[kKeyboardMode][12] = kUsageY;
    config.modeKeyMap[kKeyboardMode][13] = kUsageZ;
    config.modeKeyMap[kDs4Mode][11] = 2;
    config.modeKeyMap[kDs4Mode][12] = 3;
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const UsbHandleThread *worker = w->workerOf(0);
    // Taken for a single board, whose E3 and E4 sit on the 2P widgets: they
    // show its bytes.
    QCOMPARE(byName<QLineEdit>(w, "lineEditKeyboardMapE3")->text(), KeyNameFromUsage(kUsageY));
    QCOMPARE(byName<QLineEdit>(w, "lineEditKeyboardMapE4")->text(), KeyNameFromUsage(kUsageZ));
    QCOMPARE(byName<QComboBox>(w, "comboBoxBtnMap2P_8")->currentIndex(), 2);
    QCOMPARE(byName<QComboBox>(w, "comboBoxBtnMap2P_9")->currentIndex(), 3);

    KeyDialogAnswer answer([](KeyMapDialog &dialog) { typeKey(dialog, Qt::Key_A, kNativeKeyA); });
    // Sent as a signal because click() does nothing on a disabled button, and 2P buttons are
    // disabled while no board has role 1.
    emit byName<QPushButton>(w, "btnKeyboardBindE3")->clicked();
    QVERIFY(answer.answered);
    QCOMPARE(byName<QLineEdit>(w, "lineEditKeyboardMapE3")->text(), QStringLiteral("A"));
    QCOMPARE(int(recordByte(worker, kKeyboardMode, 12)), kUsageA);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(int(board->config().modeKeyMap[kKeyboardMode][12]), kUsageA);

    // Were the byte already 0, the clear below would prove nothing.
    QVERIFY(board->config().modeKeyMap[kKeyboardMode][13] != 0);
    emit byName<QPushButton>(w, "btnKeyboardClearE4")->clicked();
    QCOMPARE(byName<QLineEdit>(w, "lineEditKeyboardMapE4")->text(), QStringLiteral("none"));
    QCOMPARE(int(recordByte(worker, kKeyboardMode, 13)), 0);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    QCOMPARE(int(board->config().modeKeyMap[kKeyboardMode][13]), 0);

    // The DS4 E3 and E4 combos: bytes 11 and 12 of mode 5, each with a
    // cycle, on the board once it runs the DS4 mode.
    config = board->config();
    // The configuration was fetched again just before this. The copy from the start lacks the two
    // keyboard edits and would put the old bytes back on the board.
    config.runMode = kDs4Mode;
    board->setConfig(config);
    // Taken before the rescan, so the wait is for a new read and is not satisfied by the one made
    // at the first connection.
    const int reads = recorder(0).count(EXEC_PARAMS_READ);
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ), reads + 1, kWaitMs);
    QVERIFY(waitConnected());
    // The combo stood at 2, so choosing 5 is a real change and sends the signal; setting the
    // current index again would not. The same goes for 3 and 6 below.
    byName<QComboBox>(w, "comboBoxBtnMap2P_8")->setCurrentIndex(5);
    QCOMPARE(int(recordByte(worker, kDs4Mode, 11)), 5);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 3);
    QCOMPARE(int(board->config().modeKeyMap[kDs4Mode][11]), 5);
    byName<QComboBox>(w, "comboBoxBtnMap2P_9")->setCurrentIndex(6);
    QCOMPARE(int(recordByte(worker, kDs4Mode, 12)), 6);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 4);
    QCOMPARE(int(board->config().modeKeyMap[kDs4Mode][12]), 6);

    // Any other 2P combo has no board: nothing stored, no job.
    const QByteArray ds4Before = recordKeyMap(worker, kDs4Mode);
    // Makes sure that no earlier job is still open, so the same check after the change speaks for
    // that change alone.
    QVERIFY(!w->writeTimeoutRunning());
    const int writes = keyMapWrites(*board).size();
    byName<QComboBox>(w, "comboBoxBtnMap2P_1")->setCurrentIndex(3);
    QCOMPARE(recordKeyMap(worker, kDs4Mode), ds4Before);
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(keyMapWrites(*board).size(), writes);
    // One write for each of the four edits above, and none for the combo without a board.
    QCOMPARE(keyMapWrites(*board).size(), 4);
}

// The same stored 0 is shown in two ways: as "none" right after the clear button, and as "No
// value..." once the window has read it back from the board.
void TestWindowBindings::clearShowsNoneThenNoValue()
{
    const QList<BoardPtr> boards = doubleController(kKeyboardMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // The key must start with a value, or the clear would change nothing and the last comparison
    // would hold from the beginning.
    QVERIFY(keyEdit(w, 0, 0)->text() != QStringLiteral("No value..."));

    clearButton(w, 0, 0)->click();
    QCOMPARE(keyEdit(w, 0, 0)->text(), QStringLiteral("none"));
    QCOMPARE(int(recordByte(w->workerOf(0), kKeyboardMode, 0)), 0);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // Checked before the rescan, so the text shown afterwards comes from a board that really holds
    // 0.
    QCOMPARE(int(boards[0]->config().modeKeyMap[kKeyboardMode][0]), 0);

    // The board's own value, read back after a rescan, is shown by its name.
    const int reads = recorder(0).count(EXEC_PARAMS_READ);
    // Makes the window read the board again; until then the edit keeps the text set by the clear
    // button.
    w->UsbPlugIn(QString());
    QTRY_COMPARE(recorder(0).count(EXEC_PARAMS_READ), reads + 1);
    QVERIFY(waitConnected());
    QCOMPARE(keyEdit(w, 0, 0)->text(), QStringLiteral("No value..."));
}

// Leaving the dialog with Cancel must have no effect on the edit, the record, the write timer, the
// boards or the tips.
void TestWindowBindings::cancelledDialogStartsNothing()
{
    const QList<BoardPtr> boards = doubleController(kKeyboardMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const QString editBefore = keyEdit(w, 0, 2)->text();
    const QByteArray recordBefore = recordKeyMap(w->workerOf(0), kKeyboardMode);
    // Counts every frame except polls, not just key map writes, so a read or other request started
    // by the cancelled dialog would be noticed too.
    const int frames = framesBesidesPolls(boards[0]) + framesBesidesPolls(boards[1]);
    QVERIFY(!w->writeTimeoutRunning());

    KeyDialogAnswer answer(pressCancel);
    bindButton(w, 0, 2)->click();
    QVERIFY(answer.answered);

    QCOMPARE(keyEdit(w, 0, 2)->text(), editBefore);
    QCOMPARE(recordKeyMap(w->workerOf(0), kKeyboardMode), recordBefore);
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(framesBesidesPolls(boards[0]) + framesBesidesPolls(boards[1]), frames);
    // Looks at the whole list, so a tip of another kind, such as an error, fails the test as well.
    QVERIFY(tips.shown.isEmpty());
}

// The dialog is accepted here, unlike in the cancelled case, but its key has no usage to store.
// The window must say so and otherwise leave everything as it was.
void TestWindowBindings::keyWithoutUsageStoresNothing()
{
    const QList<BoardPtr> boards = doubleController(kKeyboardMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const QString editBefore = keyEdit(w, 0, 0)->text();
    const QByteArray recordBefore = recordKeyMap(w->workerOf(0), kKeyboardMode);
    QVERIFY(!w->writeTimeoutRunning());

    KeyDialogAnswer answer([](KeyMapDialog &dialog) { typeKey(dialog, Qt::Key_Print, kNativePrintScreen); });
    bindButton(w, 0, 0)->click();
    QVERIFY(answer.answered);

    // Compared without waiting: the error is shown while the click is handled, not after an answer
    // from a board.
    QCOMPARE(tips.shown.size(), 1);
    const Tip &tip = tips.shown.first();
    // This tip carries its text directly and has no key, so counting by key would not find it.
    QVERIFY(tip.key.isEmpty());
    QCOMPARE(tip.message, QStringLiteral("Invalid parameter"));
    QCOMPARE(tip.button, QStringLiteral("error"));
    QVERIFY(tip.popup);
    QCOMPARE(keyEdit(w, 0, 0)->text(), editBefore);
    QCOMPARE(recordKeyMap(w->workerOf(0), kKeyboardMode), recordBefore);
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(keyMapWrites(*boards[0]).size(), 0);
}

void TestWindowBindings::enablingRules_data()
{
    // An edit is stored only on boards that run the page's mode, and the test ends by waiting for
    // the tip of that write.
    QTest::addColumn<int>("mode");   // the boards run it, so the choice reaches them
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    // The controller choice governs one group for each side, so the other list stays empty. The
    // keyboard and DS4 choices swap two groups: what one row enables, its partner row disables.
    const QStringList axis1P{"comboBoxControllerXY1P", "checkBoxControllerXYReserve1P"};
    const QStringList axis2P{"comboBoxControllerXY2P", "checkBoxControllerXYReserve2P"};
    QTest::newRow("controller 1P buttons") << kControllerMode << "radioButton1PBtn" << QStringList() << axis1P;
    QTest::newRow("controller 1P analogs") << kControllerMode << "radioButton1Panalogs" << axis1P << QStringList();
    QTest::newRow("controller 2P buttons") << kControllerMode << "radioButton2PBtn" << QStringList() << axis2P;
    QTest::newRow("controller 2P analogs") << kControllerMode << "radioButton2Panalogs" << axis2P << QStringList();

    const QStringList keys1P{"btnTruntableKeyboardBind1PCCW", "btnTruntableKeyboardClear1PCCW",
                             "btnTruntableKeyboardBind1PCW", "btnTruntableKeyboardClear1PCW"};
    const QStringList mouse1P{"comboBoxKnobAnalogOutput1Pxy", "checkBoxKeyboardTurntableReserve1p"};
    const QStringList keys2P{"btnTruntableKeyboardBind2PCCW", "btnTruntableKeyboardClear2PCCW",
                             "btnTruntableKeyboardBind2PCW", "btnTruntableKeyboardClear2PCW"};
    const QStringList mouse2P{"comboBoxKnobAnalogOutput2Pxy", "checkBoxKeyboardTurntableReserve2p"};
    QTest::newRow("keyboard 1P as mouse") << kKeyboardMode << "RadioTruntableAsMouse1pAsMouse" << mouse1P << keys1P;
    QTest::newRow("keyboard 1P as keys") << kKeyboardMode << "RadioTruntableAsMouse1pAsKeyboard" << keys1P << mouse1P;
    QTest::newRow("keyboard 2P as mouse") << kKeyboardMode << "RadioTruntableAsMouse2pAsMouse" << mouse2P << keys2P;
    QTest::newRow("keyboard 2P as keys") << kKeyboardMode << "RadioTruntableAsMouse2pAsKeyboard" << keys2P << mouse2P;

    const QStringList analogs1P{"comboBoxBtnMap_11", "checkBoxTurntableReserve1p"};
    const QStringList buttons1P{"comboBoxBtnMap_12", "comboBoxBtnMap_13"};
    const QStringList analogs2P{"comboBoxBtnMap2P_11", "checkBoxTurntableReserve2p"};
    const QStringList buttons2P{"comboBoxBtnMap2P_12", "comboBoxBtnMap2P_13"};
    QTest::newRow("DS4 1P buttons") << kDs4Mode << "radioBtnButtons1p" << buttons1P << analogs1P;
    QTest::newRow("DS4 1P analogs") << kDs4Mode << "radioBtnAnalogs1p" << analogs1P << buttons1P;
    QTest::newRow("DS4 2P buttons") << kDs4Mode << "radioBtnButtons2p" << buttons2P << analogs2P;
    QTest::newRow("DS4 2P analogs") << kDs4Mode << "radioBtnAnalogs2p" << analogs2P << buttons2P;
}

// Puts the widgets into the opposite state, clicks the choice and checks both lists, so a rule
// that does nothing cannot pass because the page happened to start right.
void TestWindowBindings::enablingRules()
{
    QFETCH(int, mode);
    QFETCH(QString, radio);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    doubleController(mode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QRadioButton *button = w->findChild<QRadioButton *>(radio);
    QVERIFY(button);
    // The other choice first, so that the click changes each widget.
    for (const QString &name : enabled)
        w->findChild<QWidget *>(name)->setEnabled(false);
    for (const QString &name : disabled)
        w->findChild<QWidget *>(name)->setEnabled(true);

    // A click on a disabled button is ignored, and the failure would then seem to lie in the
    // rules.
    QVERIFY(button->isEnabled());
    // The choice may already be the current one. A click still sends clicked() then, whereas
    // setChecked(true) would send nothing.
    button->click();
    QVERIFY(button->isChecked());
    // isEnabledTo looks at the widget and its parents below the window, not at the window itself.
    // isEnabled would also be false if the whole window were disabled while the write runs.
    for (const QString &name : enabled)
        QVERIFY2(w->findChild<QWidget *>(name)->isEnabledTo(w), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!w->findChild<QWidget *>(name)->isEnabledTo(w), qPrintable(name));
    // The choice is stored as well as shown. Waiting for its tip also keeps the write from running
    // on into the cleanup.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
}

// A double controller whose 2P board was switched to the keyboard mode
// after connecting, with the EAC2dx page shown: the page's byte reaches
// only the board running that mode, and the other board's keyboard keys
// stay as they were.
void TestWindowBindings::pageByteOnlyIntoItsMode_data()
{
    QTest::addColumn<bool>("secondSwitched");
    QTest::newRow("2P board in mode 4") << true;
    QTest::newRow("both in mode 1") << false;
}

// Sets the same check box with both boards in its mode and with one board moved away. The second
// board takes the byte only in the first case, but it is written in both.
void TestWindowBindings::pageByteOnlyIntoItsMode()
{
    QFETCH(bool, secondSwitched);

    const QList<BoardPtr> boards = doubleController(kHidMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    if (secondSwitched) {
        BoardConfig config = boards[1]->config();
        config.runMode = kKeyboardMode;
        boards[1]->setConfig(config);
        // The boards now differ in their run mode: the reads after a rescan
        // ask which side to keep. Left without an answer, nothing is synced.
        tips.answer = kNoAnswer;
        const int reads = recorder(1).count(EXEC_PARAMS_READ);
        w->UsbPlugIn(QString());
        QTRY_COMPARE(recorder(1).count(EXEC_PARAMS_READ), reads + 1);
        QVERIFY(waitConnected());
        // Shows that the difference was noticed and the question asked; otherwise the boards could
        // have stayed apart for another reason.
        QVERIFY(tips.choices >= 1);
        // The worker's run mode is what decides whether the page's byte reaches it, so the click
        // must not come before the new mode has arrived.
        QTRY_COMPARE(int(w->workerOf(1)->run_mod), kKeyboardMode);
        // The tab's index is the mode's number. The page is chosen again here because the reads
        // after the rescan may have moved the window to another one.
        byName<QTabWidget>(w, "tabWidget")->setCurrentIndex(kHidMode);
    }
    const QByteArray keyboardBefore = keyMapOf(boards[1], kKeyboardMode);
    // Both the board's map and the worker's record are kept, since a byte put in the wrong mode
    // could stay in the record without showing on the board.
    const QByteArray keyboardRecordBefore = recordKeyMap(w->workerOf(1), kKeyboardMode);
    QCheckBox *box = byName<QCheckBox>(w, "checkBoxHIDturntableResistance");
    // The click toggles, so it stores 1 only if the box starts unchecked.
    QVERIFY(!box->isChecked());

    box->click();
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(int(recordByte(w->workerOf(0), kHidMode, 4)), 1);
    // A board in mode 4 keeps 0 in its mode 1 map too: the byte is neither redirected to the
    // keyboard map nor stored for later.
    QCOMPARE(int(recordByte(w->workerOf(1), kHidMode, 4)), secondSwitched ? 0 : 1);
    QCOMPARE(int(boards[0]->config().modeKeyMap[kHidMode][4]), 1);
    QCOMPARE(int(boards[1]->config().modeKeyMap[kHidMode][4]), secondSwitched ? 0 : 1);
    QCOMPARE(recordKeyMap(w->workerOf(1), kKeyboardMode), keyboardRecordBefore);
    QCOMPARE(keyMapOf(boards[1], kKeyboardMode), keyboardBefore);
    // Every connected board still sends the key map of its own mode.
    const QList<QByteArray> writes = keyMapWrites(*boards[1]);
    QCOMPARE(writes.size(), 1);
    // The write names the mode the board runs, not the mode of the page that was clicked.
    QCOMPARE(int(writes[0].at(1)), secondSwitched ? kKeyboardMode : kHidMode);
}

// Covers two details of the EAC2dx page: the value a check box stores, and the two lines that are
// logged for the box when the axis combo beside it changes.
void TestWindowBindings::checkBoxStoresItsStateAndLogs()
{
    doubleController(kHidMode);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const quint8 secondAxis = recordByte(w->workerOf(1), kHidMode, 2);

    QCheckBox *reverse = byName<QCheckBox>(w, "checkBoxEAC2x1PXYReserve");
    QVERIFY(!reverse->isChecked());
    reverse->click();
    // The box's own 1, not the signal's 2 (Qt::Checked).
    QCOMPARE(int(recordByte(w->workerOf(0), kHidMode, 3)), 1);
    QCOMPARE(int(recordByte(w->workerOf(1), kHidMode, 3)), 0);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);

    // The box is now checked but disabled, so its two states differ and the logged lines, true and
    // then false, can be told apart. Had both been true, a swapped order would pass.
    reverse->setEnabled(false);
    // Drops what the first click logged, so the lines compared below come from the axis change
    // alone.
    MessageLog::clear();
    QComboBox *axis = byName<QComboBox>(w, "comboBoxEAC2x1PXY");
    // Turns 0 into 1 and 1 into 0, so the index changes from either start and the signal is sent.
    axis->setCurrentIndex(1 - axis->currentIndex());
    QCOMPARE(int(recordByte(w->workerOf(0), kHidMode, 2)), axis->currentIndex());
    // The 1P axis choice must not reach the second board, although that board runs the same mode.
    QCOMPARE(recordByte(w->workerOf(1), kHidMode, 2), secondAxis);
    const QStringList lines = MessageLog::lines().filter(QStringLiteral("checkBoxEAC2x1PXYReserve:"));
    QCOMPARE(lines, QStringList({QStringLiteral("checkBoxEAC2x1PXYReserve: true"),
                                 QStringLiteral("checkBoxEAC2x1PXYReserve: false")}));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
}

// Checks how a combo's index becomes the stored byte: axis lists add an offset, button lists do
// not. Each part also checks that the other board is left out.
void TestWindowBindings::buttonMapStoresItsRule()
{
    const QList<BoardPtr> boards = doubleController(5);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    // The axis list continues the button list: its items are 31 to 37.
    QComboBox *axis = btnMapCombo(w, 0, 10);
    // Index 6 is stored as 31 + 6 = 37 and index 0 as 31 + 0 = 31. Storing the bare index would
    // give 6 and 0, which belong to the button list.
    axis->setCurrentIndex(6);
    QCOMPARE(int(recordByte(w->workerOf(0), 5, 21)), 37);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // Coming from index 6, this is sure to be a change, whatever the combo showed after
    // connecting.
    axis->setCurrentIndex(0);
    QCOMPARE(int(recordByte(w->workerOf(0), 5, 21)), 31);
    // The second board was not edited, so its record must still hold the default it started with.
    QCOMPARE(int(recordByte(w->workerOf(1), 5, 21)), int(boards[1]->defaults().modeKeyMap[5][21]));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    QCOMPARE(int(boards[0]->config().modeKeyMap[5][21]), 31);

    // A button list stores its index as it is, so 17 stays 17. Position 11 is byte 22, next to the
    // axis list at position 10 and byte 21.
    btnMapCombo(w, 1, 11)->setCurrentIndex(17);
    QCOMPARE(int(recordByte(w->workerOf(1), 5, 22)), 17);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 3);
    QCOMPARE(int(boards[1]->config().modeKeyMap[5][22]), 17);
    // The first board runs the same mode, so this shows that the 2P combo did not reach it.
    QVERIFY(boards[0]->config().modeKeyMap[5][22] != 17);
}

QTEST_MAIN(TestWindowBindings)
#include "tst_windowbindings.moc"
