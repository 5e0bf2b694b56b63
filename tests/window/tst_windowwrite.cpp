// The write cycle through the real window, its workers and the simulated
// boards: a per-mode box and slider drag on a double controller, the
// cycle's endings when a board refuses, answers late or belongs to an
// earlier cycle, jobs held while a worker is busy, and boards whose reads
// were refused.

#include "connectedwindowfixture.h"
#include "controlswindowsupport.h"
#include "keybindingtestsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "littleendian.h"
#include "loadingform.h"
#include "readmask.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

using namespace WindowWidgets;

namespace {

using ControlsTest::writesOf;

constexpr int kMode = 4;

// The write commands the board received, in order (saves included).
QList<uint8_t> writeCommands(const BoardPtr &board)
{
    QList<uint8_t> list;
    for (const LoggedFrame &frame : board->frameLog()) {
        if (frame.command() == CMD_SAVE_PARAM || (!frame.payload().isEmpty() && frame.payload().at(0) == 1))
            list << frame.command();
    }
    return list;
}

quint16 valueAt(const QByteArray &modeParamWrite, int index)
{
    // [1, mode, 25 × u16 little-endian]
    const auto *bytes = reinterpret_cast<const uint8_t *>(modeParamWrite.constData()) + 2;
    return LittleEndian::readU16(bytes + 2 * index);
}

// A double controller's board in mode kMode whose reverse time uses the
// global value, with bounds a slider can show.
void prepareDoubleBoard(const BoardPtr &board)
{
    BoardConfig config = board->config();
    config.runMode = kMode;
    config.globalParamMin[e_TurntablReverseTimeInterval] = 1;
    config.globalParamMax[e_TurntablReverseTimeInterval] = 100;
    config.globalParam[e_TurntablReverseTimeInterval] = 25;
    config.modeParam[kMode][e_TurntablReverseTimeInterval] = 10;
    config.modeParamMask[kMode][e_TurntablReverseTimeInterval] = 1;
    board->setConfig(config);
}

int writeOks(ResultRecorder &a, ResultRecorder &b)
{
    return a.count(EXEC_WRITE_OK) + b.count(EXEC_WRITE_OK);
}

// User changes that each start a write cycle of one job on every connected
// board: the hold time box of `mode` toggled (the mode block), a step of
// the button brightness slider (the global block), the mouse reversal of
// the keyboard mode toggled (the key maps).
void toggleModeBox(TestWindow *w, int mode)
{
    holdTimeCheck(w, mode)->toggle();
}

void stepGlobalSlider(TestWindow *w)
{
    QSlider *slider = byName<QSlider>(w, "horizontalSliderButtonBrightness");
    slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
}

// A key-map byte stored by number (mode 4), whatever mode the board runs.
void toggleKeyMapOption(TestWindow *w)
{
    byName<QCheckBox>(w, "checkBoxKeyboardTurntableReserve1p")->toggle();
}

} // namespace

class TestWindowWrite : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void boxDragRelease();
    void cycleEndings_data();
    void cycleEndings();
    void cycleWithoutBoardEndsSilently();
    void heldJobsReachBoardInOrder();
    void stoppedWorkerDropsHeldJobs();
    void identicalTipNotStacked();
    void incompleteReadTipOnce();
    void savedThenAnIncompleteRereadIsNoFailedSave();
};

void TestWindowWrite::boxDragRelease()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards)
        prepareDoubleBoard(board);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    QCheckBox *box = reverseTimeCheck(w, kMode);
    QSlider *slider = reverseTimeSlider(w, kMode);
    QLabel *label = reverseTimeLabel(w, kMode);
    {
        // What the refresh of the read shows.
        const QSignalBlocker boxBlocker(box);
        const QSignalBlocker sliderBlocker(slider);
        box->setChecked(true);
        slider->setRange(1, 100);
        slider->setValue(10);
    }

    // Unchecking: both boards' mask, one cycle on both, one tip.
    box->setChecked(false);
    QVERIFY(slider->isEnabled());
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(worker->modeParamMask[kMode][e_TurntablReverseTimeInterval], uint8_t(0));
    QCOMPARE(w->writeCycles().expectedMask(), quint8(3));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    for (const BoardPtr &board : boards) {
        QCOMPARE(board->config().modeParamMask[kMode][e_TurntablReverseTimeInterval], uint8_t(0));
        QCOMPARE(writesOf(board, CMD_SYNC_GBLOBAL_MODE_PARAM).size(), 1);
    }

    // Dragging 10 to 40: label and both records follow, nothing is sent.
    QVERIFY(!w->writeTimeoutRunning());
    slider->setSliderDown(true);
    for (int value = 11; value <= 40; ++value) {
        slider->setValue(value);
        QCOMPARE(label->text(), QStringLiteral("%1ms").arg(value));
        for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
            QCOMPARE(int(worker->modeParam[kMode][e_TurntablReverseTimeInterval]), value);
    }
    QVERIFY(!w->writeTimeoutRunning());
    QVERIFY(!w->writeCycles().isOpen());

    // Released: the block with 40 and the mask on both boards, then the
    // save; one tip, when the second board has confirmed.
    int oksAtTip = -1;
    tips.holdNextUntil([&] {
        oksAtTip = writeOks(recorder(0), recorder(1));
        return true;
    });
    const int oksBefore = writeOks(recorder(0), recorder(1));
    slider->setSliderDown(false);
    QCOMPARE(w->writeCycles().expectedMask(), quint8(3));
    QVERIFY(w->writeTimeoutRunning());
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    // The window handles each result before the recorder sees it.
    QCOMPARE(oksAtTip, oksBefore + 1);
    QTRY_COMPARE(writeOks(recorder(0), recorder(1)), oksBefore + 2);
    QVERIFY(!w->writeTimeoutRunning());
    for (const BoardPtr &board : boards) {
        const QList<QByteArray> blocks = writesOf(board, CMD_SYNC_GBLOBAL_MODE_PARAM);
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(int(uint8_t(blocks.last().at(1))), kMode);
        QCOMPARE(valueAt(blocks.last(), e_TurntablReverseTimeInterval), quint16(40));
        QCOMPARE(writesOf(board, CMD_SYNC_GBLOBAL_PARAM_MASK).last().at(2 + e_TurntablReverseTimeInterval), char(0));
        QCOMPARE(board->config().modeParam[kMode][e_TurntablReverseTimeInterval], uint16_t(40));
        QCOMPARE(board->saveCount(), 2);
    }
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint, TipKey::SetParam_hint}));
}

void TestWindowWrite::cycleEndings_data()
{
    QTest::addColumn<QString>("boards");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<int>("timingDivisor");
    QTest::addColumn<QStringList>("tipsShown");

    const QString ok = QString::fromLatin1(TipKey::SetParam_hint);
    const QString failed = QString::fromLatin1(TipKey::SetParam_hint1);
    // One side refuses: the failure tip at once; the other side's OK
    // completes nothing.
    QTest::newRow("a refusing board") << "double" << "side 1 refuses" << 1 << kTimingDivisor << QStringList{failed};
    // One failure tip for the cycle, however many of its boards refuse.
    QTest::newRow("both boards refusing") << "double" << "both refuse" << 1 << kTimingDivisor << QStringList{failed};
    // The first cycle's confirmations do not complete the second.
    QTest::newRow("a second cycle before the first's OKs")
        << "double" << "slow" << 2 << kTimingDivisor << QStringList{ok};
    // A failure of an earlier cycle is shown and leaves the current one.
    QTest::newRow("an earlier cycle's FAIL") << "single" << "global refused" << 2 << kTimingDivisor
                                             << QStringList{failed, ok};
    // The time-out's tip, then the late confirmation's.
    QTest::newRow("a time-out shorter than the reply") << "single" << "late" << 1 << 50 << QStringList{failed, ok};
}

void TestWindowWrite::cycleEndings()
{
    QFETCH(QString, boards);
    QFETCH(QString, fault);
    QFETCH(int, cycles);
    QFETCH(int, timingDivisor);
    QFETCH(QStringList, tipsShown);

    QList<BoardPtr> onBus;
    if (boards == QLatin1String("double"))
        onBus = addBoards(DEV_DOUBLE);
    else
        onBus << addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(kScanDivisor, timingDivisor);
    QVERIFY(waitConnected());
    // A short timing lets the connection's own deadline run out too; only
    // the cycles' tips count here.
    tips.clear();

    ReplyFault noReply;
    noReply.noReply = true;
    ReplyFault slow;
    slow.delayMs = 150;
    ReplyFault late;
    late.delayMs = 400;
    if (fault == QLatin1String("side 1 refuses"))
        onBus.at(1)->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, noReply);
    if (fault == QLatin1String("both refuse")) {
        for (const BoardPtr &board : onBus)
            board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, noReply);
    }
    if (fault == QLatin1String("slow")) {
        for (const BoardPtr &board : onBus)
            board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, slow);
    }
    if (fault == QLatin1String("global refused"))
        onBus.first()->setReplyFault(CMD_SYNC_GLOBAL_PARAM, noReply);
    if (fault == QLatin1String("late"))
        onBus.first()->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, late);

    // The boards come in mode 0.
    if (fault == QLatin1String("global refused")) {
        stepGlobalSlider(w);
        toggleModeBox(w, 0);
    } else {
        for (int i = 0; i < cycles; ++i)
            toggleModeBox(w, 0);
    }
    QCOMPARE(w->writeCycles().expectedMask(), quint8(boards == QLatin1String("double") ? 3 : 1));
    QVERIFY(w->writeTimeoutRunning());

    // Every cycle selected has reported.
    const int reports = cycles * onBus.size();
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_WRITE_OK) + recorder(0).count(EXEC_WRITE_FAIL)
                                     + recorder(1).count(EXEC_WRITE_OK) + recorder(1).count(EXEC_WRITE_FAIL)
                                 >= reports
                             && !w->writeTimeoutRunning(),
                             kWaitMs);
    QTRY_COMPARE(tips.keys(), tipsShown);
    QVERIFY(!w->writeTimeoutRunning());
    // A board that failed or answered late is read again, the overlay up meanwhile.
    QTRY_VERIFY(loadingForm(w)->isHidden() && !w->flowBusy());
    QVERIFY(!w->writeCycles().isBusy(0));
    QVERIFY(!w->writeCycles().isBusy(1));
}

void TestWindowWrite::cycleWithoutBoardEndsSilently()
{
    // The only board goes while the key dialog is open; the key typed then
    // reaches no board: no cycle starts and nothing is said.
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(kScanDivisor, 50);
    QVERIFY(waitConnected());
    tips.clear();
    bool gone = false;
    int framesWhenGone = -1;
    KeyDialogAnswer answer([&](KeyMapDialog &dialog) {
        const int listed = passes->listed;
        SimulatedBus::instance().unplug(board);
        gone = QTest::qWaitFor(
            [&] {
                return passes->listed > listed && !w->scanPassRunning() && w->workerOf(0)->isConnected == 0
                    && byName<QComboBox>(w, "comboBox_3")->count() == 0;
            },
            kWaitMs);
        framesWhenGone = board->frameLog().size();
        typeKey(dialog, Qt::Key_A, kNativeKeyA);
    });
    QVERIFY(!w->writeTimeoutRunning());
    const QString editBefore = keyEdit(w, 0, 0)->text();
    bindButton(w, 0, 0)->click();
    QVERIFY(answer.answered);
    QVERIFY(gone);
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(keyEdit(w, 0, 0)->text(), editBefore);
    // The empty pass's overlay ends with its own deadline, silently.
    QTRY_VERIFY_WITH_TIMEOUT(loadingForm(w)->isHidden(), kWaitMs);
    QCOMPARE(tips.keys(), QStringList());
    QVERIFY(!w->writeTimeoutRunning());
    QVERIFY(!w->writeCycles().isBusy(0));
    QVERIFY(!w->writeCycles().isBusy(1));
    QCOMPARE(board->frameLog().size(), framesWhenGone);
}

void TestWindowWrite::heldJobsReachBoardInOrder()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    BoardConfig config = board->config();
    const int mode = 2;
    config.runMode = mode;
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(holdTimeCheck(w, mode)->isChecked());
    QSlider *brightness = byName<QSlider>(w, "horizontalSliderButtonBrightness");
    QVERIFY(brightness->value() != 42);

    // The board answers its mode block slowly: the hold time box unchecked
    // sends it; meanwhile a global change and then a per-mode change are made.
    ReplyFault slow;
    slow.delayMs = 300;
    board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, slow);
    holdTimeCheck(w, mode)->setChecked(false);
    QTRY_COMPARE(writesOf(board, CMD_SYNC_GBLOBAL_MODE_PARAM).size(), 1);
    brightness->setValue(42);
    QVERIFY(holdTimeSlider(w, mode)->isEnabled());
    holdTimeSlider(w, mode)->setValue(333);
    // Both held: nothing of them has reached the board yet.
    QVERIFY(w->writeCycles().isBusy(0));
    QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint), 1, kWaitMs);
    QTRY_COMPARE(recorder(0).count(EXEC_WRITE_OK), 3);
    QCOMPARE(writeCommands(board),
             QList<uint8_t>({CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SAVE_PARAM,
                             CMD_SYNC_GLOBAL_PARAM, CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK,
                             CMD_SAVE_PARAM}));
    QCOMPARE(board->config().globalParam[e_ButtonBrightness], uint16_t(42));
    QCOMPARE(board->config().modeParam[mode][e_TurntableHoldTime], uint16_t(333));
    QCOMPARE(board->config().modeParamMask[mode][e_TurntableHoldTime], uint8_t(0));
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint}));
}

void TestWindowWrite::stoppedWorkerDropsHeldJobs()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());

    // The mode block is answered late enough for the pass below to stop
    // the worker before it.
    ReplyFault slow;
    slow.delayMs = 500;
    board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, slow);
    toggleModeBox(w, 0);
    stepGlobalSlider(w);
    toggleKeyMapOption(w);
    QVERIFY(w->writeCycles().isBusy(0));
    QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());

    // A scan starts: the worker stops, what was held never runs, one failure
    // tip says so. The interrupted write's late failure and the cycle's
    // time-out add none, and none may claim success.
    const int started = passes->started;
    w->UsbPlugIn(QString());
    QTRY_VERIFY(passes->started > started);
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1) >= 1 && !w->writeTimeoutRunning(), kWaitMs);
    QVERIFY(waitConnected());
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint1}));
    QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());
    QVERIFY(writesOf(board, CMD_SYNC_KEY_MAP).isEmpty());
}

void TestWindowWrite::identicalTipNotStacked()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QSlider *slider = byName<QSlider>(w, "horizontalSliderButtonBrightness");

    // The first success tip stays open while a second cycle completes, and
    // then while a third fails: the second one's identical tip is not
    // stacked on it, the failure tip is.
    bool secondCompleted = false;
    int tipsWhileOpen = -1;
    FlowStepDriver driver;
    driver.then([&] { return tips.openNow == 1; }, [&] { stepGlobalSlider(w); });
    driver.then([&] { return recorder(0).count(EXEC_WRITE_OK) == 2 && !w->writeTimeoutRunning(); },
                [&] {
                    secondCompleted = !w->writeCycles().isOpen();
                    ReplyFault noReply;
                    noReply.noReply = true;
                    noReply.writesOnly = true;
                    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, noReply);
                    stepGlobalSlider(w);
                });
    driver.then([&] { return recorder(0).count(EXEC_WRITE_FAIL) == 1 && !w->writeTimeoutRunning(); },
                [&] { tipsWhileOpen = tips.shown.size(); });
    tips.holdNextUntil([&] { return driver.done(); });
    stepGlobalSlider(w);
    QTRY_VERIFY_WITH_TIMEOUT(driver.done() && tips.openNow == 0, kWaitMs);
    QVERIFY(secondCompleted);
    QCOMPARE(tipsWhileOpen, 2);
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint, TipKey::SetParam_hint1}));
    QCOMPARE(writesOf(board, CMD_SYNC_GLOBAL_PARAM).size(), 3);

    // Closed, the same tip shows again for the next cycle, once the board
    // was read again after the failure.
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, ReplyFault());
    QTRY_VERIFY(!w->flowBusy());
    slider->setValue(42);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), 42);
}

void TestWindowWrite::incompleteReadTipOnce()
{
    // The read of one mode block goes unanswered.
    const BoardPtr board = addBoard(DEV_SINGLE);
    HeldDeviceOpen held;
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    BoardFaults faults;
    faults.refuseCommandNumber = board->frameLog().size() + 5 + 3 + 2 + 1;
    board->setFaults(faults);
    held.release();

    QVERIFY(waitConnected());
    QVERIFY(!w->workerOf(0)->readAllComplete.load());
    QVERIFY(!(w->workerOf(0)->readMask.load() & ReadMask::modeParam(2)));
    // Told as a read: nothing was saved.
    QCOMPARE(tips.keys(), QStringList({TipKey::ReadParam_hint1}));
}

void TestWindowWrite::savedThenAnIncompleteRereadIsNoFailedSave()
{
    // An edit is saved; a hot-plug event rescans, and the board's read then
    // misses a block. The user is told the read failed, not that the save
    // just told as done failed.
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QSlider *slider = byName<QSlider>(w, "horizontalSliderButtonBrightness");
    slider->setValue(slider->value() == 42 ? 43 : 42);
    QTRY_COMPARE_WITH_TIMEOUT(tips.keys(), QStringList{TipKey::SetParam_hint}, kWaitMs);
    const int reads = recorder(0).count(EXEC_PARAMS_READ);

    ReplyFault missing;
    missing.noReply = true;
    missing.readsOnly = true;
    missing.count = 1;
    board->setReplyFault(CMD_SYNC_GBLOBAL_PARAM_MASK, missing);
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ) > reads, kWaitMs);
    QVERIFY(waitConnected());

    QCOMPARE(tips.keys(), (QStringList{TipKey::SetParam_hint, TipKey::ReadParam_hint1}));
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

QTEST_MAIN(TestWindowWrite)
#include "tst_windowwrite.moc"
