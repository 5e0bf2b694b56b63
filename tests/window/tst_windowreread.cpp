// Edits while a board reads its whole configuration over its record: after
// a restore, and while the second board of a double controller connects.
// The read would overwrite an edit stored meanwhile, and the job would send
// the board's old value: the window is locked for that time and an edit
// that reaches a slot anyway starts no cycle; once the board's read is done
// a job asked of it runs after the window has the read.

#include "controlswindowsupport.h"

#include "devicekind.h"
#include "globalparamindex.h"

#include <QSlider>

#include <functional>

using namespace WindowWidgets;
using namespace ControlsTest;

namespace {

QSlider *brightnessSlider(const QObject *w)
{
    return byName<QSlider>(w, "horizontalSliderButtonBrightness");
}

// A value of the slider's range other than `value`.
int otherValue(const QSlider *slider, int value)
{
    return value == slider->minimum() ? slider->maximum() : slider->minimum();
}

// Runs `act` once, right after the window handled the first result `code`
// of either worker for which `when` holds (connected after the window).
class ActAfter : public QObject
{
public:
    ActAfter(TestWindow *w, quint8 code, std::function<bool(int side)> when, std::function<void(int side)> act)
    {
        for (int side = 0; side < 2; ++side) {
            connect(w->workerOf(quint8(side)), &UsbHandleThread::SendExecuteResult, this,
                    [this, code, when, act, side](quint8 result, quint8, quint32) {
                        if (m_done || result != code || !when(side))
                            return;
                        m_done = true;
                        act(side);
                    });
        }
    }
    bool done() const { return m_done; }

private:
    bool m_done = false;
};

} // namespace

class TestWindowReread : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void editDuringRestoreReadBack();
    void editWhileSecondSideConnects();
};

void TestWindowReread::editDuringRestoreReadBack()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    const int restored = board->defaults().globalParam[e_ButtonBrightness];
    const int before = restored == 80 ? 60 : 80;
    BoardConfig config = board->config();
    config.globalParam[e_ButtonBrightness] = uint16_t(before);
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QWidget *central = byName<QWidget>(w, "centralwidget");
    QSlider *slider = brightnessSlider(w);
    QCOMPARE(slider->value(), before);

    // The read-back's global block comes late, as from a busy board.
    ReplyFault late;
    late.delayMs = 300;
    late.readsOnly = true;
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, late);
    const int reads = recorder(0).count(EXEC_PARAMS_READ);
    bool locked = false;
    bool keyIgnored = false;
    bool cycleStarted = true;
    const ActAfter duringRead(
        w, EXEC_WRITE_OK, [](int) { return true; },
        [&](int) {
            locked = !central->isEnabled() && !slider->isEnabled();
            QTest::keyClick(slider, Qt::Key_PageUp);
            keyIgnored = slider->value() == before;
            // Reached by code anyway, the edit starts no cycle.
            const quint16 restoreCycle = w->writeCycles().lastCycle();
            slider->setValue(otherValue(slider, slider->value()));
            cycleStarted = w->writeCycles().lastCycle() != restoreCycle;
        });
    tips.answer = 1;
    defaultButton(w, 0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(duringRead.done(), kWaitMs);
    QVERIFY(locked);
    QVERIFY(keyIgnored);
    QVERIFY(!cycleStarted);

    // Once read back: unlocked, the slider shows what the board restored,
    // and the edit made meanwhile was neither sent nor said saved: it was
    // told as not saved, and the restore as saved once read back.
    QTRY_COMPARE_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ), reads + 1, kWaitMs);
    QVERIFY(central->isEnabled());
    QCOMPARE(slider->value(), restored);
    QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), restored);
    QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());
    QCOMPARE(tips.keys(), QStringList({TipKey::SetDefault_hint1, TipKey::SetParam_hint1, TipKey::SetParam_hint}));

    // An edit now reaches the board.
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, ReplyFault());
    const int edited = otherValue(slider, restored);
    slider->setValue(edited);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), edited);
}

void TestWindowReread::editWhileSecondSideConnects()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.globalParam[e_ButtonBrightness] = 80;
        board->setConfig(config);
        ReplyFault late;
        late.delayMs = 300;
        late.readsOnly = true;
        board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, late);
    }
    TestWindow *w = openWindow();
    QWidget *central = byName<QWidget>(w, "centralwidget");
    QSlider *slider = brightnessSlider(w);
    const auto otherConnected = [w](int side) { return (w->sidesConnected() & (1 << (1 - side))) != 0; };

    // The second side has opened its board and reads it over its record;
    // the first one's controls are on. A key on the slider does nothing.
    bool lockedWhileRead = false;
    int valueAfterKey = -1;
    const ActAfter opened(w, EXEC_RECONNECT_OPENED, otherConnected, [&](int) {
        lockedWhileRead = !central->isEnabled() && !slider->isEnabled();
        QTest::keyClick(slider, Qt::Key_PageUp);
        valueAfterKey = slider->value();
    });
    // Its read is done, the window has not handled it yet: an edit now is
    // sent to the first board at once and to the second after its read.
    bool cycleAtConnection = false;
    int secondWritesAtConnection = -1;
    const ActAfter connected(w, EXEC_CONNECTED, otherConnected, [&](int side) {
        slider->setValue(42);
        cycleAtConnection = w->writeTimeoutRunning();
        const BoardPtr &second = boards[sideOf(w, boards[0]) == side ? 0 : 1];
        secondWritesAtConnection = writesOf(second, CMD_SYNC_GLOBAL_PARAM).size();
    });

    QVERIFY(waitConnected());
    QVERIFY(opened.done());
    QVERIFY(connected.done());
    QVERIFY(lockedWhileRead);
    QCOMPARE(valueAfterKey, 80);
    QVERIFY(cycleAtConnection);
    QCOMPARE(secondWritesAtConnection, 0);
    QVERIFY(central->isEnabled());

    // The held edit reached the second board after its read: both hold it,
    // the slider shows it, and one tip says so.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(slider->value(), 42);
    for (const BoardPtr &board : boards) {
        QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), 42);
        QCOMPARE(writesOf(board, CMD_SYNC_GLOBAL_PARAM).size(), 1);
    }
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint}));
}

QTEST_MAIN(TestWindowReread)
#include "tst_windowreread.moc"
