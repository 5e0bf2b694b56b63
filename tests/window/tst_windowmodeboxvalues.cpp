// What a per-mode turntable control shows when its "Use Globe setting" box
// is cleared, through the real window, its workers and the simulated
// boards: the value the board keeps for the mode and uses from then on, for
// every family and column, the same after the board is read again.

#include "controlswindowsupport.h"

#include "devicekind.h"
#include "globalparamindex.h"
#include "messageboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

using namespace WindowWidgets;

using namespace ControlsTest;

namespace {

// The run mode of both boards.
constexpr int kSharedMode = 2;

// A per-mode family's control and box of one column on the page of `mode`.
struct ModeControl
{
    QWidget *control;
    QLabel *label; // a slider's value label
    QCheckBox *box;
};

ModeControl modeControlOf(TestWindow *w, int index, int role, int mode)
{
    const int entry = role * 6 + mode;
    switch (index) {
    case e_TurntablReverseTimeInterval:
        return {reverseTimeSlider(w, mode), reverseTimeLabel(w, mode), reverseTimeCheck(w, mode)};
    case e_TurntableHoldTime:
        return {holdTimeSlider(w, mode), holdTimeLabel(w, mode), holdTimeCheck(w, mode)};
    case e_TurntableResistanceHoldTime:
        return {resisHoldTimeSlider(w, mode), resisHoldTimeLabel(w, mode), resisHoldTimeCheck(w, mode)};
    case e_TurntableResolution:
        return {resolutionCombo(w, mode), nullptr, resolutionCheck(w, mode)};
    case e_TurntableDeadZone:
        return {deadZoneCombo(w, entry), nullptr, deadZoneCheck(w, entry)};
    case e_TurntableResDeadZone:
        return {resDeadZoneCombo(w, entry), nullptr, resDeadZoneCheck(w, entry)};
    case e_TurnTableRotation:
        return {rotationCombo(w, entry), nullptr, rotationCheck(w, entry)};
    default:
        return {reserveDeadZoneCombo(w, entry), nullptr, reserveDeadZoneCheck(w, entry)};
    }
}

// What the control shows, as the record holds it: a slider's value, a
// combo's item plus the board's minimum.
int shownValue(const ModeControl &mode, int minimum)
{
    if (const auto *slider = qobject_cast<const QSlider *>(mode.control))
        return slider->value();
    return qobject_cast<const QComboBox *>(mode.control)->currentIndex() + minimum;
}

} // namespace

class TestWindowModeBoxValues : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void clearedBoxShowsTheBoardsOwnValue_data();
    void clearedBoxShowsTheBoardsOwnValue();
};

void TestWindowModeBoxValues::clearedBoxShowsTheBoardsOwnValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role"); // the column; the families of every board have the 1P one only
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("global");
    QTest::newRow("reverse time") << int(e_TurntablReverseTimeInterval) << 0 << 80 << 300;
    QTest::newRow("hold time") << int(e_TurntableHoldTime) << 0 << 80 << 600;
    QTest::newRow("resistance hold time") << int(e_TurntableResistanceHoldTime) << 0 << 80 << 600;
    QTest::newRow("resolution") << int(e_TurntableResolution) << 0 << 1 << 3;
    for (int index :
         {int(e_TurntableDeadZone), int(e_TurntableResDeadZone), int(e_TurnTableRotation), int(e_TurntableReserveDeadZone)}) {
        for (int role = 0; role < 2; ++role)
            QTest::addRow("index %d, %dP", index, role + 1) << index << role << 7 << 3;
    }
}

void TestWindowModeBoxValues::clearedBoxShowsTheBoardsOwnValue()
{
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(int, own);
    QFETCH(int, global);
    // Both boards use the global value in the shared mode, and keep a value
    // of their own there.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = kSharedMode;
        config.globalParam[index] = uint16_t(global);
        config.modeParam[kSharedMode][index] = uint16_t(own);
        config.modeParamMask[kSharedMode][index] = 1;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardPtr board = boards[role];
    const UsbHandleThread *worker = w->workerOf(sideOf(w, board));
    const int minimum = underLock(worker, [&](const UsbHandleThread &r) { return int(r.globalParamMin[index]); });
    const ModeControl mode = modeControlOf(w, index, role, kSharedMode);
    QVERIFY(mode.box->isChecked());
    QVERIFY(!mode.control->isEnabled());
    QCOMPARE(shownValue(mode, minimum), global);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    const int saved = tips.count(TipKey::SetParam_hint);
    QList<int> before;
    for (const BoardPtr &b : boards)
        before << writesOf(b, CMD_SYNC_GBLOBAL_MODE_PARAM).size();

    // Cleared, the board goes back to the value its block holds: the control
    // shows that one at once, not the global value.
    mode.box->setChecked(false);
    QVERIFY(mode.control->isEnabled());
    const int kept = underLock(worker, [&](const UsbHandleThread &r) { return int(r.modeParam[kSharedMode][index]); });
    QCOMPARE(shownValue(mode, minimum), kept);
    if (mode.label)
        QCOMPARE(mode.label->text(), QStringLiteral("%1ms").arg(kept));
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GBLOBAL_MODE_PARAM, before));
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint), saved + 1, kWaitMs);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
    QCOMPARE(int(board->config().modeParamMask[kSharedMode][size_t(index)]), 0);
    QCOMPARE(int(board->config().modeParam[kSharedMode][size_t(index)]), kept);

    // Read again: the control keeps what it shows.
    const int reads[2] = {recorder(0).count(EXEC_PARAMS_READ), recorder(1).count(EXEC_PARAMS_READ)};
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ) > reads[0] && recorder(1).count(EXEC_PARAMS_READ) > reads[1],
                             kWaitMs);
    QVERIFY(waitConnected());
    QVERIFY(!mode.box->isChecked());
    QVERIFY(mode.control->isEnabled());
    QCOMPARE(shownValue(mode, minimum), kept);
    if (mode.label)
        QCOMPARE(mode.label->text(), QStringLiteral("%1ms").arg(kept));
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

QTEST_MAIN(TestWindowModeBoxValues)
#include "tst_windowmodeboxvalues.moc"
