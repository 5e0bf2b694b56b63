// The editing controls through the real window, its workers and the
// simulated boards: which records each control writes for each set of
// boards and that its job reaches every connected board, and the drag rule
// of the global sliders.

#include "colourpickertestsupport.h"
#include "controlswindowsupport.h"
#include "screenshotsupport.h"

#include "devicekind.h"
#include "elatoggleswitch.h"
#include "globalparamindex.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>

using namespace WindowWidgets;

using namespace ControlsTest;

namespace {

using Field = std::function<QByteArray(const UsbHandleThread &worker)>;

// The value becomes decimal text, 61 giving "61", because the result is only ever compared with an
// earlier reading of the same field. It isn't the form a value has on the wire.
QByteArray u16Bytes(quint16 value)
{
    return QByteArray::number(value);
}

// Gives a colour the same QByteArray type as the numeric fields, so recordRouting can compare
// either kind with one operator.
QByteArray colourBytes(const HsvColor &colour)
{
    // The buffer needs its full size before toWire, which writes through a raw pointer and cannot
    // make the array grow.
    QByteArray bytes(HsvColor::kWireSize, '\0');
    colour.toWire(reinterpret_cast<uint8_t *>(bytes.data()));
    return bytes;
}

// Picks the row of turntableColor that the colour controls edit. A stored style outside 0 to
// kLightStyleCount - 1 gives row 0, so the result can always be used as an index.
int styleOf(const UsbHandleThread &worker)
{
    const int style = worker.globalParam[e_TurntableLightStyle];
    return style >= 0 && style < kLightStyleCount ? style : 0;
}

// One editing control: what it changes in a record, how the test works
// it, and the write command its cycle sends.
struct Control
{
    const char *name;
    // Reads from a worker's record the one value the control edits. It is called through underLock
    // before and after the act, and a difference between the two readings marks that side as
    // changed.
    Field field;
    // Must leave the control at a value other than the present one, since an unchanged widget
    // emits no change signal and the record would then look untouched.
    std::function<void(TestWindow *)> act;
    uint8_t command;
    bool needsBoard;  // without its board it opens no dialog and starts no cycle
};

// The order is a contract with recordRouting_data: entry n is judged by the n-th mask of every
// row, so a control added here needs a mask at the same place in each row. The per-mode entries
// work widgets 0 and 6, mode 0 of the 1P and 2P columns, while their fields read the running mode.
// They therefore fit only boards that run mode 0.
QList<Control> controls()
{
    return {
        {"global slider",
         [](const UsbHandleThread &w) { return u16Bytes(w.globalParam[e_ButtonBrightness]); },
         [](TestWindow *w) {
             QSlider *s = byName<QSlider>(w, "horizontalSliderButtonBrightness");
             // Setting a slider to the value it already has emits nothing, so the target switches:
             // 61 goes to 62, and anything else goes to 61.
             s->setValue(s->value() == 61 ? 62 : 61);
         },
         CMD_SYNC_GLOBAL_PARAM, false},
        {"global combo",
         [](const UsbHandleThread &w) { return u16Bytes(w.globalParam[e_TurntableDeadZone]); },
         [](TestWindow *w) {
             QComboBox *c = byName<QComboBox>(w, "ComboBoxTurntableDeadZone");
             // Stepping with a wrap always lands on a valid item: with 10 items, index 9 goes to
             // 2. The step must not be a multiple of the item count, or the index would stay where
             // it is.
             c->setCurrentIndex((c->currentIndex() + 3) % c->count());
         },
         CMD_SYNC_GLOBAL_PARAM, false},
        {"sleep",
         [](const UsbHandleThread &w) { return u16Bytes(w.SleepUint); },
         [](TestWindow *w) {
             QComboBox *c = byName<QComboBox>(w, "comboBoxSleep");
             c->setCurrentIndex((c->currentIndex() + 1) % c->count());
         },
         CMD_SYNC_SLEEP, false},
        {"1P per-mode combo",
         [](const UsbHandleThread &w) { return u16Bytes(w.modeParam[w.run_mod][e_TurntableDeadZone]); },
         [](TestWindow *w) { deadZoneCombo(w, 0)->setCurrentIndex((deadZoneCombo(w, 0)->currentIndex() + 2) % 10); },
         CMD_SYNC_GBLOBAL_MODE_PARAM, false},
        {"2P per-mode combo",
         [](const UsbHandleThread &w) { return u16Bytes(w.modeParam[w.run_mod][e_TurntableDeadZone]); },
         [](TestWindow *w) { deadZoneCombo(w, 6)->setCurrentIndex((deadZoneCombo(w, 6)->currentIndex() + 4) % 10); },
         CMD_SYNC_GBLOBAL_MODE_PARAM, false},
        {"per-mode resolution",
         [](const UsbHandleThread &w) { return u16Bytes(w.modeParam[w.run_mod][e_TurntableResolution]); },
         [](TestWindow *w) { resolutionCombo(w, 0)->setCurrentIndex((resolutionCombo(w, 0)->currentIndex() + 1) % 4); },
         CMD_SYNC_GBLOBAL_MODE_PARAM, false},
        {"1P colour",
         [](const UsbHandleThread &w) { return colourBytes(w.turntableColor[styleOf(w)][0]); },
         [](TestWindow *w) { Q_EMIT byName<QPushButton>(w, "Btn1pLeftColor")->clicked(); },
         CMD_SET_RGB, true},
        {"2P colour",
         [](const UsbHandleThread &w) { return colourBytes(w.turntableColor[styleOf(w)][1]); },
         [](TestWindow *w) { Q_EMIT byName<QPushButton>(w, "Btn2pRightColor")->clicked(); },
         CMD_SET_RGB, true},
        {"1P light style",
         [](const UsbHandleThread &w) { return u16Bytes(w.globalParam[e_TurntableLightStyle]); },
         [](TestWindow *w) {
             QComboBox *c = byName<QComboBox>(w, "ComboBox1PTurntableLightStyle");
             c->setCurrentIndex((c->currentIndex() + 2) % c->count());
         },
         CMD_SYNC_GLOBAL_PARAM, false},
        {"light power",
         [](const UsbHandleThread &w) { return u16Bytes(w.buttonLightPower); },
         [](TestWindow *w) { buttonLightPowerSwitch(w)->setToggled(!buttonLightPowerSwitch(w)->isToggled()); },
         CMD_SYNC_SLEEP, false},
    };
}

// A global slider's per-mode family, by the index both edit.
struct PerModeSliders
{
    // The helpers take a per-mode index: 0 to 5 are the modes of the 1P column, and 6 to 11 the
    // same modes of the 2P column.
    QSlider *(*slider)(const QObject *, int);
    QLabel *(*label)(const QObject *, int);
    QCheckBox *(*check)(const QObject *, int);
};

// Any index without a branch of its own gets the resistance hold time family, so a new row in
// globalSliderDrag_data with another index needs a branch here too.
PerModeSliders perModeSlidersOf(int index)
{
    if (index == e_TurntablReverseTimeInterval)
        return {reverseTimeSlider, reverseTimeLabel, reverseTimeCheck};
    if (index == e_TurntableHoldTime)
        return {holdTimeSlider, holdTimeLabel, holdTimeCheck};
    return {resisHoldTimeSlider, resisHoldTimeLabel, resisHoldTimeCheck};
}

} // namespace

// Qt Test runs a slot once for each row of the function named after it with _data. The tests share
// one pattern: boards are added and configured first, then the window is opened, then the
// connection is awaited, and only after that is a control worked.
class TestWindowControls : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void recordRouting_data();
    void recordRouting();
    void globalSliderDrag_data();
    void singleBoardAtRole1_data();
    void singleBoardAtRole1();
    void changeNoBoardTakes_data();
    void changeNoBoardTakes();
    void globalSliderDrag();
    void keyboardStepsSentAtOnce_data();
    void keyboardStepsSentAtOnce();
    void normalStopReleaseLogs();
    void screenshotsWhenAsked();

private:
    // The boards of a set of recordRouting; the first board of a double
    // controller is served by side 0.
    QList<BoardPtr> addBoardSet(const QString &set);
    // The boards of the set are connected and their configuration read.
    bool waitBoardsRead(quint8 sides);
};

// Bit n of sides stands for side n, so 3 waits for both sides and 1 for side 0 alone. Returns
// false when kWaitMs passes first, which is why callers wrap it in QVERIFY.
bool TestWindowControls::waitBoardsRead(quint8 sides)
{
    TestWindow *w = window();
    return QTest::qWaitFor(
        [&] {
            for (int side = 0; side < 2; ++side) {
                if (!(sides & (1 << side)))
                    continue;
                // One reading at any time since the recorder began counting is enough here. A test
                // that needs a fresh reading has to note the count beforehand, as
                // singleBoardAtRole1 does.
                if (w->workerOf(side)->isConnected == 0 || recorder(side).count(EXEC_PARAMS_READ) < 1)
                    return false;
            }
            // An open write cycle also holds the wait back, so that a test doesn't take an earlier
            // cycle for the one its own change should start.
            return !w->writeCycles().isOpen();
        },
        kWaitMs);
}

// A name that matches no branch is not refused: it gives a double controller with roles 0 and 1.
// "side 0 only" relies on this, as its second board is unplugged later by the test itself.
QList<BoardPtr> TestWindowControls::addBoardSet(const QString &set)
{
    if (set == QLatin1String("single 2P"))
        return {addBoard(DEV_SINGLE, 1)};
    if (set == QLatin1String("single"))
        return {addBoard(DEV_SINGLE)};
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    const bool swapped = set == QLatin1String("swapped");
    // The roles in board order are 1, 0 for "swapped", 0, 0 for "both 1P", and 0, 1 for every
    // other double set.
    const uint8_t roles[2] = {uint8_t(swapped ? 1 : 0), uint8_t(swapped || set == QLatin1String("both 1P") ? 0 : 1)};
    for (int i = 0; i < 2; ++i) {
        // The configuration is edited as a copy and has no effect on the board until setConfig.
        // Callers do this before openWindow, so the first reading already finds the role and mode.
        BoardConfig config = boards[i]->config();
        config.runRole = roles[i];
        // Both boards get the same mode, which leaves the controls of the other modes without a
        // board to serve.
        if (set == QLatin1String("mode 2"))
            config.runMode = 2;
        boards[i]->setConfig(config);
    }
    return boards;
}

// Board sets: "swapped" 1P on side 1 and 2P on side 0; "both 1P" two boards
// of role 0; "single 2P" a single board reporting role 1, which the 1P
// controls serve; "side 0 only" a double controller whose side 1 was
// stopped. Each mask (bit = side) is the records a control must change, in
// the order of controls(); a control that changes none starts no cycle.
void TestWindowControls::recordRouting_data()
{
    QTest::addColumn<QString>("set");
    // In the "swapped" row the 1P combo has mask 2, side 1 alone, and the 2P combo mask 1, side 0
    // alone, while 3 means both records change.
    QTest::addColumn<QList<int>>("masks");
    //                                     slider combo sleep 1P  2P  res  1Pc 2Pc style power
    QTest::newRow("swapped") << "swapped" << QList<int>{3, 3, 3, 2, 1, 3, 2, 1, 2, 3};
    // No board has role 1, so the 2P controls change nothing. The 1P combo changes both records,
    // but the 1P colour and light style change only that of side 0.
    QTest::newRow("both 1P") << "both 1P" << QList<int>{3, 3, 3, 3, 0, 3, 1, 0, 1, 3};
    // The slider has mask 3 although only side 0 has a board, because it changes both records,
    // connected or not. The 2P controls reach the single board's record as well.
    QTest::newRow("single 2P") << "single 2P" << QList<int>{3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The masks of the controls tied to the 2P role drop to 0 once side 1 is stopped, yet the
    // global slider still changes the record that side keeps.
    QTest::newRow("side 0 only") << "side 0 only" << QList<int>{3, 1, 1, 1, 0, 1, 1, 0, 1, 1};
}

void TestWindowControls::recordRouting()
{
    QFETCH(QString, set);
    QFETCH(QList<int>, masks);

    const QList<BoardPtr> boards = addBoardSet(set);
    TestWindow *w = openWindow();
    QVERIFY(waitBoardsRead(boards.size() == 2 ? 3 : 1));
    // The boards in side order; a stopped side keeps its record.
    QList<BoardPtr> bySide{nullptr, nullptr};
    // sideOf is used directly as an index here, so each board must already be served by a side.
    // The wait above ensures that.
    for (const BoardPtr &board : boards)
        bySide[sideOf(w, board)] = board;
    QCOMPARE(bySide[0], boards.first());  // the masks are written for this order
    if (set == QLatin1String("side 0 only")) {
        // The 2P board unplugged: the pass that follows finds the 1P board
        // alone and connects side 0 only; side 1 keeps its stopped record.
        const int listed = passes->listed;
        // The pass count was noted before the unplugging, so the wait below can only be met by a
        // pass listed after it.
        SimulatedBus::instance().unplug(bySide[1]);
        QVERIFY(waitPassesListed(listed + 1));
        QVERIFY(waitConnected());
        QVERIFY(waitBoardsRead(1));
        QVERIFY(w->workerOf(0)->isConnected == 1 && w->workerOf(1)->isConnected == 0);
        QCOMPARE(w->workerOf(0)->devicePath, pathOf(bySide[0]));
    }
    // Taken after any unplugging, this mask decides which boards must receive writes and whether a
    // change starts a cycle at all. For "side 0 only" it is 1.
    const quint8 connected = quint8((w->workerOf(0)->isConnected ? 1 : 0) | (w->workerOf(1)->isConnected ? 2 : 0));

    // Answers the colour dialog in place of a user, so it has to exist before the first colour
    // control is worked.
    ScriptedColourPicker picker;
    const QList<Control> table = controls();
    // A control added without its mask, or the reverse, stops the test here, before the loop could
    // read past the end of the masks.
    QCOMPARE(table.size(), masks.size());
    for (int c = 0; c < table.size(); ++c) {
        const Control &control = table[c];
        QByteArray before[2];
        QList<int> writesBefore;
        for (int side = 0; side < 2; ++side) {
            before[side] = underLock(w->workerOf(side), control.field);
            // A side that is stopped or has no board gets -1 as a placeholder, which keeps
            // position and side equal in the two lists handed to waitWrites.
            const bool takesPart = (connected & (1 << side)) && bySide[side];
            writesBefore << (takesPart ? writesOf(bySide[side], control.command).size() : -1);
        }
        // The last control's cycle has ended: a cycle of this one runs its time-out.
        QTRY_VERIFY(!w->writeTimeoutRunning());
        // The count of dialogs so far, against which the check below tells exactly one new dialog
        // from none.
        const int asked = picker.asked().size();
        if (control.needsBoard)
            picker.pick(QColor(10, 200, 30));

        control.act(w);
        // An answer nobody asked for is dropped, as when the 2P colour button finds no 2P board.
        // Left in place, it would be there for a later control's dialog.
        picker.clearAnswers();

        // The records are compared straight after the act with no event loop in between, so a
        // control has to change them within its own signal handler.
        int changed = 0;
        for (int side = 0; side < 2; ++side) {
            if (underLock(w->workerOf(side), control.field) != before[side])
                changed |= 1 << side;
        }
        // The masks must be equal, so a record changed by mistake fails as surely as one left out:
        // 3 where 2 is expected means side 0 was changed too.
        QVERIFY2(changed == masks[c], qPrintable(QStringLiteral("%1: records %2, expected %3")
                                                    .arg(QLatin1String(control.name)).arg(changed).arg(masks[c])));
        // A change that reaches no board starts no cycle.
        const bool cycle = (masks[c] & connected) != 0;
        // The slider of "single 2P" has 3 & 1 = 1 and must start a cycle. The 2P combo of "both
        // 1P" has 0 & 3 = 0 and must not.
        QVERIFY2(w->writeTimeoutRunning() == cycle, control.name);
        if (control.needsBoard)
            QCOMPARE(picker.asked().size(), asked + (cycle ? 1 : 0));
        if (!cycle)
            continue;
        // The job reaches every connected board, the unchanged ones too.
        QVERIFY2(waitWrites(w, QList<BoardPtr>{bySide[0], bySide[1]}, control.command, writesBefore), control.name);
    }
    for (const BoardPtr &board : boards) {
        if (sideOf(w, board) < 0)
            QCOMPARE(writesOf(board, CMD_SYNC_GLOBAL_PARAM).size(), 0);
    }
    // Checked once at the end, this covers the cycles of all the controls worked above.
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

void TestWindowControls::globalSliderDrag_data()
{
    // The three global sliders whose per-mode sliders follow them while a
    // mode's "Use Globe setting" box is ticked.
    QTest::addColumn<QString>("sliderName");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<int>("index");
    QTest::newRow("reverse time") << "horizontalSliderTurntableReverseTime" << "labelTurntableReverseTime"
                                  << int(e_TurntablReverseTimeInterval);
    QTest::newRow("hold time") << "horizontalSliderTurntableHoldTime" << "labelTurntableHoldTime"
                               << int(e_TurntableHoldTime);
    // Despite its object name, this slider edits e_TurntableResistanceHoldTime, and its label
    // shows milliseconds.
    QTest::newRow("resistance hold time") << "horizontalSliderLightBarBrightness" << "labelLightBarBrightness"
                                          << int(e_TurntableResistanceHoldTime);
}

void TestWindowControls::singleBoardAtRole1_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("KESTRELVOX+") << int(DEV_KESTRELVOX_PLUS);
    QTest::newRow("KESTRELVOX Entry") << int(DEV_KESTRELVOX_ENTRY);
    QTest::newRow("single") << int(DEV_SINGLE);
}

// The window serves a single board through the 1P controls whatever role
// it reports: a per-mode combo and box and a key of the 1P column reach it.
void TestWindowControls::singleBoardAtRole1()
{
    QFETCH(int, kind);
    // In the keyboard mode, whose key map the key's cycle sends.
    const BoardPtr board = addBoard(DeviceKind(kind), 1);
    BoardConfig config = board->config();
    config.runMode = 4;
    // Gives the first key a value other than 0, so that clearing it further down is a real change
    // that has to be sent.
    config.modeKeyMap[4][0] = 0x1C;
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitBoardsRead(1));
    const UsbHandleThread *worker = w->workerOf(0);
    const int mode = worker->run_mod;
    QComboBox *combo = deadZoneCombo(w, mode);
    // Takes an index the combo doesn't show yet, since setting the current one would emit nothing:
    // 5 becomes 4, and anything else becomes 5.
    const int index = combo->currentIndex() == 5 ? 4 : 5;
    // The combo counts from 0 while the record holds the real value, so the reported minimum is
    // added. With a minimum of 1, index 5 is stored as 6.
    const uint16_t stored = uint16_t(index + underLock(worker, [](const UsbHandleThread &r) {
                                         return r.globalParamMin[e_TurntableDeadZone];
                                     }));

    combo->setCurrentIndex(index);
    // The tip count grows by one with each finished cycle, so waiting for 1, 2 and then 3 also
    // keeps the next change from starting while the last is still under way.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(board->config().modeParam[mode][e_TurntableDeadZone], stored);
    QCheckBox *box = deadZoneCheck(w, mode);
    const bool checked = !box->isChecked();
    box->setChecked(checked);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    // The mask holds 1 for a ticked box, when the mode follows the global value, and 0 when the
    // mode uses its own.
    QCOMPARE(board->config().modeParamMask[mode][e_TurntableDeadZone], uint8_t(checked ? 1 : 0));
    clearButton(w, 0, 0)->click();
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 3);
    QCOMPARE(keyEdit(w, 0, 0)->text(), QStringLiteral("none"));
    // Exactly one, as the combo and the box before it must not have sent the key map along with
    // their own changes.
    QCOMPARE(writesOf(board, CMD_SYNC_KEY_MAP).size(), 1);
    QCOMPARE(int(board->config().modeKeyMap[4][0]), 0);

    // Read again, the board's own values come back into the 1P column.
    if (checked)
        box->setChecked(false);
    // If the box was ticked above, clearing it is a fourth cycle with its own tip. Otherwise
    // nothing was changed and the count stays at 3.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), checked ? 4 : 3);
    const int reads = recorder(0).count(EXEC_PARAMS_READ);
    w->UsbPlugIn(QString());
    // Waiting for one reading more than before ensures that the combo is checked against values
    // read anew, not against what the test itself had set.
    QTRY_COMPARE_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ), reads + 1, kWaitMs);
    QVERIFY(waitConnected());
    QCOMPARE(deadZoneCombo(w, mode)->currentIndex(), index);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);

    const QString dir = Screenshots::askedPictureDir("VELTRIX_SCREENSHOT_DIR");
    // All rows would save under the same file name, so only the DEV_SINGLE row takes the picture.
    if (!dir.isEmpty() && kind == DEV_SINGLE) {
        byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(1);
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(dir).filePath(QStringLiteral("single-board-role-1-dead-zone.png"))));
    }
}

namespace {

// A change that no board takes, and what its control shows.
struct Untaken
{
    const char *name;
    const char *set;
    // Puts the visible state into text, so that combos, boxes, radios and line edits can all be
    // compared in the same way before and after the act.
    std::function<QString(TestWindow *)> shown;
    std::function<void(TestWindow *)> act;
};

QString indexText(const QComboBox *combo)
{
    return QString::number(combo->currentIndex());
}

// The entries capture by value because they outlive this function: the helper lambdas below are
// locals, and a reference to them would dangle by the time the test calls shown or act.
QList<Untaken> untakenChanges()
{
    // Side 0 speaks for both sides, as addBoardSet gives the boards of a set the same mode.
    const auto mode = [](TestWindow *w) { return int(w->workerOf(0)->run_mod); };
    // Only the pointer to the name is kept, so callers must pass a string literal or something
    // that lives as long.
    const auto combo = [](const char *name) { return [name](TestWindow *w) { return byName<QComboBox>(w, name); }; };
    const auto nextItem = [](QComboBox *c, int step) { c->setCurrentIndex((c->currentIndex() + step) % c->count()); };
    const auto controllerRadios = [](TestWindow *w) {
        return qMakePair(byName<QRadioButton>(w, "radioButton1Panalogs"), byName<QRadioButton>(w, "radioButton1PBtn"));
    };
    return {
        {"2P per-mode combo, no 2P board", "both 1P",
         [=](TestWindow *w) { return indexText(deadZoneCombo(w, 6 + mode(w))); },
         [=](TestWindow *w) { nextItem(deadZoneCombo(w, 6 + mode(w)), 3); }},
        {"2P per-mode box, no 2P board", "both 1P",
         [=](TestWindow *w) {
             // Both the box and the enabled state of its combo have to come back: "1 0" is a
             // ticked box with a disabled combo. isEnabledTo leaves out whether the window itself
             // is enabled.
             return QStringLiteral("%1 %2").arg(deadZoneCheck(w, 6 + mode(w))->isChecked())
                 .arg(deadZoneCombo(w, 6 + mode(w))->isEnabledTo(w));
         },
         [=](TestWindow *w) { deadZoneCheck(w, 6 + mode(w))->toggle(); }},
        {"2P light style, no 2P board", "both 1P",
         [=](TestWindow *w) { return indexText(combo("ComboBox2PTurntableLightStyle")(w)); },
         [=](TestWindow *w) { nextItem(combo("ComboBox2PTurntableLightStyle")(w), 2); }},
        {"2P mode option, no 2P board", "both 1P",
         [](TestWindow *w) { return QString::number(byName<QCheckBox>(w, "checkBoxLR2Turntable2")->isChecked()); },
         [](TestWindow *w) { byName<QCheckBox>(w, "checkBoxLR2Turntable2")->toggle(); }},
        {"FN1 of a mode no board runs", "mode 2",
         [](TestWindow *w) { return byName<QLineEdit>(w, "LineEditEAC2dxHidModeFn1")->text(); },
         [](TestWindow *w) { byName<QPushButton>(w, "BtnEAC2dxHidModeFn1Clear")->click(); }},
        {"1P radio of a mode no board runs", "mode 2",
         [=](TestWindow *w) { return QString::number(controllerRadios(w).first->isChecked()); },
         [=](TestWindow *w) {
             // Clicking a radio button that is already checked changes nothing, so the other one
             // of the pair is clicked.
             const auto pair = controllerRadios(w);
             (pair.first->isChecked() ? pair.second : pair.first)->click();
         }},
        {"2P button map of a single board", "single",
         [=](TestWindow *w) { return indexText(combo("comboBoxBtnMap2P_1")(w)); },
         [=](TestWindow *w) { nextItem(combo("comboBoxBtnMap2P_1")(w), 3); }},
    };
}

// Joins four blocks of a record as raw bytes, so a change anywhere in them shows up. sizeof gives
// their full size because they are arrays, not pointers. Colours and sleep settings are not
// covered, so an entry that edits those needs its block added here.
QByteArray editedBlocks(const UsbHandleThread &r)
{
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char *>(r.globalParam), sizeof r.globalParam);
    bytes.append(reinterpret_cast<const char *>(r.modeParam), sizeof r.modeParam);
    bytes.append(reinterpret_cast<const char *>(r.modeParamMask), sizeof r.modeParamMask);
    bytes.append(reinterpret_cast<const char *>(r.modeKeyMap), sizeof r.modeKeyMap);
    return bytes;
}

// Counts the frames whose payload starts with byte 1. Input polls are left out whatever they
// carry, so that polling between two counts doesn't alter the result.
int writeFrames(const BoardPtr &board)
{
    int n = 0;
    for (const LoggedFrame &frame : board->frameLog())
        n += frame.command() != CMD_POLL_INPUT && frame.payload().startsWith('\x01') ? 1 : 0;
    return n;
}

} // namespace

void TestWindowControls::changeNoBoardTakes_data()
{
    // A row carries only its index, and the test builds the table again to find its entry, so
    // untakenChanges must return the same order on every call.
    QTest::addColumn<int>("row");
    const QList<Untaken> table = untakenChanges();
    for (int i = 0; i < table.size(); ++i)
        QTest::newRow(table[i].name) << i;
}

// Nothing stored, no cycle, no tip, and the control shows again what it showed.
void TestWindowControls::changeNoBoardTakes()
{
    QFETCH(int, row);
    const Untaken change = untakenChanges().at(row);
    const QList<BoardPtr> boards = addBoardSet(QLatin1String(change.set));
    TestWindow *w = openWindow();
    QVERIFY(waitBoardsRead(boards.size() == 2 ? 3 : 1));
    // A cycle left from the connection would make the check after the act fail for the wrong
    // reason, so it is waited out first.
    QTRY_VERIFY(!w->writeTimeoutRunning());
    // Two 1P boards are told of their conflict at the connection.
    const QStringList tipsBefore = tips.keys();
    const QString shown = change.shown(w);
    // Both workers are recorded even for a single board, which also catches a change that lands in
    // the record of the side without one.
    const QByteArray records[2] = {underLock(w->workerOf(0), editedBlocks), underLock(w->workerOf(1), editedBlocks)};
    QList<int> writes;
    for (const BoardPtr &board : boards)
        writes << writeFrames(board);

    change.act(w);
    QVERIFY(!w->writeTimeoutRunning());
    // No events are processed between the act and this check, so the control has to be put back
    // within its own handler.
    QCOMPARE(change.shown(w), shown);
    for (int side = 0; side < 2; ++side)
        QCOMPARE(underLock(w->workerOf(side), editedBlocks), records[side]);
    for (int i = 0; i < boards.size(); ++i)
        QCOMPARE(writeFrames(boards[i]), writes[i]);
    QCOMPARE(tips.keys(), tipsBefore);
}

void TestWindowControls::globalSliderDrag()
{
    QFETCH(QString, sliderName);
    QFETCH(QString, labelName);
    QFETCH(int, index);
    const PerModeSliders perMode = perModeSlidersOf(index);
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const int mode = w->workerOf(0)->run_mod;
    // The factory boards use the global value in every mode but the
    // user's last: that one keeps its own slider.
    const int other = (mode + 1) % 6;
    for (int k = 0; k < 6; ++k)
        QVERIFY(perMode.check(w, k)->isChecked());
    {
        // With its signals blocked, the box is cleared in the window only. Otherwise the clearing
        // could start a cycle of its own and upset the checks that none is running.
        const QSignalBlocker blocker(perMode.check(w, other));
        perMode.check(w, other)->setChecked(false);
    }
    const int otherValue = perMode.slider(w, other)->value();
    const quint16 modeValue[2] = {w->workerOf(0)->modeParam[mode][index], w->workerOf(1)->modeParam[mode][index]};
    QList<int> writesBefore;
    for (const BoardPtr &board : boards)
        writesBefore << writesOf(board, CMD_SYNC_GLOBAL_PARAM).size();

    QSlider *slider = byName<QSlider>(w, sliderName);
    QVERIFY(!w->writeTimeoutRunning());
    // Stands for a mouse button held on the handle: values still change and are reported, but the
    // slider counts as being dragged until it is set up again.
    slider->setSliderDown(true);
    for (int value = 100; value <= 120; value += 5) {
        slider->setValue(value);
        QCOMPARE(byName<QLabel>(w, labelName)->text(), QStringLiteral("%1ms").arg(value));
        // Mirrored into every mode that uses the global value.
        for (int k = 0; k < 6; ++k) {
            // With mode 0 running, other is 1: at 105 the sliders of modes 0 and 2 to 5 show 105,
            // while that of mode 1 keeps otherValue.
            const int shown = k == other ? otherValue : value;
            QCOMPARE(perMode.slider(w, k)->value(), shown);
            QCOMPARE(perMode.label(w, k)->text(), QStringLiteral("%1ms").arg(shown));
        }
        // The records follow each step of the drag, and only the sending waits for the release.
        for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
            QCOMPARE(int(worker->globalParam[index]), value);
    }
    QVERIFY(!w->writeTimeoutRunning());
    slider->setSliderDown(false);
    QVERIFY(w->writeTimeoutRunning());
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GLOBAL_PARAM, writesBefore));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    for (int i = 0; i < boards.size(); ++i) {
        const QList<QByteArray> writes = writesOf(boards[i], CMD_SYNC_GLOBAL_PARAM);
        // Five values were set, from 100 to 120, yet each board gets a single write that carries
        // the last one.
        QCOMPARE(writes.size(), writesBefore[i] + 1);
        QCOMPARE(globalValueAt(writes.last(), index), quint16(120));
        QCOMPARE(boards[i]->config().globalParam[size_t(index)], uint16_t(120));
    }
    // Mirroring shows the global value; the mode's own value stays.
    for (int side = 0; side < 2; ++side)
        QCOMPARE(w->workerOf(side)->modeParam[mode][index], modeValue[side]);
}

void TestWindowControls::keyboardStepsSentAtOnce_data()
{
    QTest::addColumn<QString>("sliderName");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<int>("index");
    // The label text with %1 for the value: "%1%" turns 55 into "55%", as the last percent sign is
    // not a placeholder.
    QTest::addColumn<QString>("format");
    QTest::newRow("button brightness") << "horizontalSliderButtonBrightness" << "labelButtonBrightness"
                                       << int(e_ButtonBrightness) << "%1%";
    QTest::newRow("resistance hold time") << "horizontalSliderLightBarBrightness" << "labelLightBarBrightness"
                                          << int(e_TurntableResistanceHoldTime) << "%1ms";
}

void TestWindowControls::keyboardStepsSentAtOnce()
{
    QFETCH(QString, sliderName);
    QFETCH(QString, labelName);
    QFETCH(int, index);
    QFETCH(QString, format);
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    auto *slider = w->findChild<QSlider *>(sliderName);
    auto *label = w->findChild<QLabel *>(labelName);
    // findChild returns null when no widget has the name, and a disabled slider would ignore the
    // key, so both are ruled out before the first step.
    QVERIFY(slider && label && slider->isEnabled());

    for (int step = 1; step <= 2; ++step) {
        QList<int> writesBefore;
        for (const BoardPtr &board : boards)
            writesBefore << writesOf(board, CMD_SYNC_GLOBAL_PARAM).size();
        // The expected value stops at the maximum. A slider already there would not move and would
        // open no cycle, so the starting value must leave room for both steps.
        const int value = qMin(slider->value() + slider->singleStep(), slider->maximum());
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(slider->value(), value);
        QCOMPARE(label->text(), format.arg(value));
        for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
            QCOMPARE(int(worker->globalParam[index]), value);
        // Each step is its own cycle, sent at once.
        QVERIFY(w->writeCycles().isOpen());
        QVERIFY(waitWrites(w, boards, CMD_SYNC_GLOBAL_PARAM, writesBefore));
        for (const BoardPtr &board : boards)
            QCOMPARE(int(globalValueAt(writesOf(board, CMD_SYNC_GLOBAL_PARAM).last(), index)), value);
        // Waiting for this step's tip lets its cycle finish, so the next key press starts one of
        // its own.
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), step);
    }
}

void TestWindowControls::normalStopReleaseLogs()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QSlider *slider = byName<QSlider>(w, "horizontalSliderTurntablePWMStopNormalTime");
    QList<int> writesBefore;
    for (const BoardPtr &board : boards)
        writesBefore << writesOf(board, CMD_SYNC_GLOBAL_PARAM).size();
    // Alternates between 40 and 41 so that the slider really moves, whatever value the board came
    // with.
    const int value = slider->value() == 40 ? 41 : 40;

    slider->setSliderDown(true);
    slider->setValue(value);
    QCOMPARE(byName<QLabel>(w, "labelTurntablePWMStopNormalTime")->text(), QStringLiteral("%1ms").arg(value));
    QVERIFY(!w->writeCycles().isOpen());
    QCOMPARE(MessageLog::count(QStringLiteral("e_PWMReserveStopNormalTime: 18")), 0);
    slider->setSliderDown(false);
    // The line must appear once, at the release, and not for values passed during the drag. Its
    // text is matched here and above, so a reworded message has to be changed in both places.
    QCOMPARE(MessageLog::count(QStringLiteral("e_PWMReserveStopNormalTime: 18")), 1);
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GLOBAL_PARAM, writesBefore));
    for (const BoardPtr &board : boards)
        QCOMPARE(int(globalValueAt(writesOf(board, CMD_SYNC_GLOBAL_PARAM).last(), e_PWMReserveStopNormalTime)), value);
}

// With VELTRIX_SCREENSHOT_DIR set: a double controller's mode page as the
// factory boards come (every box checked), then with boxes of both columns
// cleared and values edited, and the global turntable page.
void TestWindowControls::screenshotsWhenAsked()
{
    const QString dir = Screenshots::askedPictureDir("VELTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_SCREENSHOT_DIR not set");
    // A failed QVERIFY returns from this lambda only: the test is marked as failed but goes on to
    // its next step.
    const auto save = [&dir](TestWindow *w, const QString &name) {
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };

    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        // Mode 1 is the reason for the indexes below: 1 is its place in the 1P column and 7, which
        // is 6 + 1, its place in the 2P column.
        config.runMode = 1;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(1);
    save(w, QStringLiteral("mode-page-boxes-checked"));

    int shownTips = 0;
    // Each change has to finish its cycle before the next one, so that every edit brings its own
    // tip and shownTips stays in step.
    const auto waitTip = [&] {
        ++shownTips;
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), shownTips);
    };
    deadZoneCheck(w, 1)->setChecked(false);
    waitTip();
    // The box was cleared first because a mode takes its own value only while it doesn't follow
    // the global one.
    deadZoneCombo(w, 1)->setCurrentIndex(6);
    waitTip();
    rotationCheck(w, 7)->setChecked(false);
    waitTip();
    reserveDeadZoneCheck(w, 7)->setChecked(false);
    waitTip();
    reverseTimeCheck(w, 1)->setChecked(false);
    waitTip();
    reverseTimeSlider(w, 1)->setValue(40);
    waitTip();
    resolutionCheck(w, 1)->setChecked(false);
    waitTip();
    // The hold time box of mode 1 is still ticked, so its per-mode slider follows this global one
    // in the picture.
    byName<QSlider>(w, "horizontalSliderTurntableHoldTime")->setValue(260);
    waitTip();
    save(w, QStringLiteral("mode-page-boxes-mixed"));
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestWindowControls)
#include "tst_windowcontrols.moc"
