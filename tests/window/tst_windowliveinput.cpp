// The key-test view and the supply read-outs of the real window, driven by
// simulated boards through the window's own workers and their polls.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "liveinputstyle.h"
#include "rolesteps.h"
#include "supplyvoltage.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <atomic>
#include <cstring>

using namespace WindowWidgets;

using LiveInputView::TurnStyle;

namespace {

// Functions, not constants: the sheets are built in another unit.
QString pressed()
{
    return LiveInputStyle::indicator(true);
}

QString released()
{
    return LiveInputStyle::indicator(false);
}

QString mainStyle(TurnStyle style)
{
    return LiveInputStyle::mainLabel(style);
}

QString modeStyle(TurnStyle style)
{
    return LiveInputStyle::modeLabel(style);
}

// The window's copy of what it showed last, under the worker's lock.
QByteArray shownOf(const UsbHandleThread *worker)
{
    QMutexLocker lock(&worker->ioMutex);
    return QByteArray(reinterpret_cast<const char *>(worker->liveInputShown), 64);
}

uint16_t supplyOf(const UsbHandleThread *worker)
{
    QMutexLocker lock(&worker->ioMutex);
    return worker->supplyReading;
}

// The record's rotation weight of mode m and its global-setting mask.
QPair<int, int> weightOf(const UsbHandleThread *worker, int mode)
{
    QMutexLocker lock(&worker->ioMutex);
    return {worker->modeParam[mode][e_TurnTableRotation], worker->modeParamMask[mode][e_TurnTableRotation]};
}

// The board's live input the window has shown: the report of this input
// has been handled.
bool shows(const UsbHandleThread *worker, const BoardPtr &board)
{
    const auto input = board->liveInput();
    return shownOf(worker).left(32) == QByteArray(reinterpret_cast<const char *>(input.data()), 32);
}

QList<QLabel *> keyColumn(TestWindow *window, int first)
{
    QList<QLabel *> labels;
    for (int k = 0; k < 7; ++k)
        labels.append(keyLabel(window, first + k));
    return labels;
}

void setMode(const BoardPtr &board, int mode)
{
    BoardConfig config = board->config();
    config.runMode = uint8_t(mode);
    board->setConfig(config);
}

} // namespace

class TestLiveInputWindow : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void firstReportRestylesAndNumbers();
    void keyOnThe2PBoard();
    void singleBoardInRole1_data();
    void singleBoardInRole1();
    void code3LightsInTwoSteps();
    void code2TracesOncePerTurn();
    void weightChangedOnTheBoard();
    void reportShowsItsOwnSnapshot();
    void roleStepWaitingForAKey();
    void voltageByRole();
    void voltageBothBoardsRole0();
    void voltageOfASingleBoardAs2P_data();
    void voltageOfASingleBoardAs2P();
    void shortReplyKeepsTheReading();
    void voltageWithoutBoards();
};

void TestLiveInputWindow::firstReportRestylesAndNumbers()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    boards[0]->setTurntable(0, 77);
    boards[0]->setCounter(0x0102);
    boards[1]->setTurntable(0, 99);
    boards[1]->setKey(3, true);   // key 2 of the 2P board
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QWidget *const form = w;
    QTRY_VERIFY(shows(w->workerOf(0), boards[0]) && shows(w->workerOf(1), boards[1]));

    for (QLabel *label : keyColumn(w, 0))
        QCOMPARE(label->styleSheet(), released());
    for (QLabel *label : {byName<QLabel>(form, "labelE1"), byName<QLabel>(form, "labelE2"), byName<QLabel>(form, "labelFN1"), byName<QLabel>(form, "labelE3"), byName<QLabel>(form, "labelE4"), byName<QLabel>(form, "labelFN2")})
        QCOMPARE(label->styleSheet(), released());
    const QList<QLabel *> twoP = keyColumn(w, 7);
    for (int k = 0; k < 7; ++k)
        QCOMPARE(twoP[k]->styleSheet(), k == 1 ? pressed() : released());

    QCOMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Idle));
    QCOMPARE(byName<QLabel>(form, "label1PTurntable")->text(), QStringLiteral("258"));
    for (QLabel *label : {byName<QLabel>(form, "label1PTurntablePS2Mode"), byName<QLabel>(form, "label1PTurntableLR2Mode"), byName<QLabel>(form, "label1PTurntableEAC2xMode"),
                          byName<QLabel>(form, "label1PTurntableControllerMode")}) {
        QCOMPARE(label->text(), QStringLiteral("77"));
        QCOMPARE(label->styleSheet(), modeStyle(TurnStyle::Idle));
    }
    QCOMPARE(byName<QLabel>(form, "label2PTurntablePS2Mode")->text(), QStringLiteral("99"));
    QCOMPARE(byName<QProgressBar>(form, "progressBarPS21P")->value(), 77);
    QCOMPARE(byName<QProgressBar>(form, "progressBarEAC2x2P")->value(), 99);
    // The board's turntable works as keys (mode 4) and buttons (mode 5):
    // those two labels keep their captions.
    QCOMPARE(byName<QLabel>(form, "label1PTurntableKeyboardMode")->text(), QStringLiteral("1P TT"));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableDS4Mode")->text(), QStringLiteral("1P TT"));
}

void TestLiveInputWindow::keyOnThe2PBoard()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QTRY_VERIFY(shows(w->workerOf(1), boards[1]));
    QLabel *b8 = byName<QLabel>(w, "labelB8");
    QLabel *b1 = byName<QLabel>(w, "labelB1");
    QCOMPARE(b8->styleSheet(), released());

    boards[1]->setLiveInputByte(2, 1);
    QTRY_COMPARE(b8->styleSheet(), pressed());
    boards[1]->setLiveInputByte(2, 2);
    QTRY_VERIFY(shows(w->workerOf(1), boards[1]));
    QCOMPARE(b8->styleSheet(), pressed());
    boards[1]->setLiveInputByte(2, 0);
    QTRY_COMPARE(b8->styleSheet(), released());
    QCOMPARE(b1->styleSheet(), released());

    // The 2P board's FN button; its bytes 9 and 11 light nothing.
    boards[1]->setKey(9, true);
    boards[1]->setKey(11, true);
    boards[1]->setKey(10, true);
    QTRY_COMPARE(byName<QLabel>(w, "labelFN2")->styleSheet(), pressed());
    QTRY_VERIFY(shows(w->workerOf(1), boards[1]));
    QCOMPARE(byName<QLabel>(w, "labelE1")->styleSheet(), released());
    QCOMPARE(byName<QLabel>(w, "labelE2")->styleSheet(), released());
    QCOMPARE(byName<QLabel>(w, "labelFN1")->styleSheet(), released());
}

void TestLiveInputWindow::singleBoardInRole1_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS);
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY);
    QTest::newRow("single") << int(DEV_SINGLE);
}

void TestLiveInputWindow::singleBoardInRole1()
{
    QFETCH(int, kind);
    const int mode = 3;
    const BoardPtr board = addBoard(DeviceKind(kind), 1);
    BoardConfig config = board->config();
    config.runMode = mode;
    config.modeKeyMap[4][23] = 0;   // turntable as mouse
    config.modeKeyMap[5][24] = 0;   // turntable as analog
    board->setConfig(config);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QWidget *const form = w;
    QCOMPARE(int(w->workerOf(0)->runRole), 1);
    QTRY_VERIFY(shows(w->workerOf(0), board));
    QCOMPARE(byName<QTabWidget>(form, "tabWidget")->currentIndex(), mode);

    // The layout shows one board, in the 1P widgets: the input goes there.
    board->setKey(2, true);
    board->setTurntable(3, 150);
    QLabel *key1 = byName<QLabel>(form, "labelB1");
    QTRY_COMPARE(key1->styleSheet(), pressed());
    QTRY_VERIFY(shows(w->workerOf(0), board));
    QVERIFY(key1->isVisible());
    QVERIFY(byName<QLabel>(form, "labelB8")->isHidden());
    QVERIFY(byName<QLabel>(form, "labelB8")->styleSheet() != pressed());
    QLabel *turntable = byName<QLabel>(form, "label1PTurntable");
    QVERIFY(turntable->isVisible());
    QCOMPARE(turntable->styleSheet(), mainStyle(TurnStyle::Code3));
    QVERIFY(byName<QLabel>(form, "label2PTurntable")->isHidden());
    QCOMPARE(byName<QLabel>(form, "label1PTurntableControllerMode")->text(), QStringLiteral("150"));
    // The bars and the gated texts of the 1P turntable boxes move; the bar
    // of the run mode's page is on screen.
    QProgressBar *shownBar = byName<QProgressBar>(form, "progressBarController1P");
    QVERIFY(shownBar->isVisible());
    for (const char *bar :
         {"progressBarPS21P", "progressBarEAC2x1P", "progressBarController1P", "progressBarKeyboard1P", "progressBarDS41P"})
        QTRY_COMPARE(byName<QProgressBar>(form, bar)->value(), 150);
    QCOMPARE(byName<QLabel>(form, "label1PTurntableDS4Mode")->text(), QStringLiteral("150"));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableKeyboardMode")->text(), QStringLiteral("150"));
    QVERIFY(byName<QProgressBar>(form, "progressBarController2P")->value() != 150);
    QVERIFY(byName<QLabel>(form, "label2PTurntableDS4Mode")->text() != QStringLiteral("150"));

    // A weight changed on the board lands on the 1P widget of its mode,
    // the one the refresh feeds; model 4 shows it.
    const bool otherChecked = rotationCheck(w, mode + 6)->isChecked();
    const int otherIndex = rotationCombo(w, mode + 6)->currentIndex();
    board->setBoardWeightChange(true, 6);
    QTRY_COMPARE(rotationCombo(w, mode)->currentIndex(), 6);
    QVERIFY(!rotationCheck(w, mode)->isChecked());
    QVERIFY(rotationCombo(w, mode)->isEnabled());
    QCOMPARE(weightOf(w->workerOf(0), mode), qMakePair(6, 0));
    QCOMPARE(rotationCombo(w, mode)->isVisible(), kind == DEV_SINGLE);
    QCOMPARE(rotationCheck(w, mode + 6)->isChecked(), otherChecked);
    QCOMPARE(rotationCombo(w, mode + 6)->currentIndex(), otherIndex);
}

void TestLiveInputWindow::code3LightsInTwoSteps()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QWidget *const form = w;
    QTRY_VERIFY(shows(w->workerOf(0), boards[0]));

    // The first report of the turn: hold count 1.
    boards[0]->setTurntable(3, 10);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Code3));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableLR2Mode")->styleSheet(), modeStyle(TurnStyle::Code3));
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->styleSheet(), modeStyle(TurnStyle::Idle));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableEAC2xMode")->styleSheet(), modeStyle(TurnStyle::Idle));
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->text(), QStringLiteral("10"));
    // The 2P column is left alone.
    QCOMPARE(byName<QLabel>(form, "label2PTurntable")->styleSheet(), mainStyle(TurnStyle::Idle));

    // The turn goes on: the next report is sustained.
    boards[0]->setTurntable(3, 11);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->styleSheet(), modeStyle(TurnStyle::Code3));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableEAC2xMode")->styleSheet(), modeStyle(TurnStyle::Code3));
    QCOMPARE(byName<QLabel>(form, "label1PTurntableDS4Mode")->styleSheet(), modeStyle(TurnStyle::Code3));
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->text(), QStringLiteral("11"));

    boards[0]->setTurntable(0, 11);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Idle));
    for (QLabel *label : {byName<QLabel>(form, "label1PTurntablePS2Mode"), byName<QLabel>(form, "label1PTurntableEAC2xMode"), byName<QLabel>(form, "label1PTurntableLR2Mode"),
                          byName<QLabel>(form, "label1PTurntableControllerMode"), byName<QLabel>(form, "label1PTurntableKeyboardMode"),
                          byName<QLabel>(form, "label1PTurntableDS4Mode")})
        QCOMPARE(label->styleSheet(), modeStyle(TurnStyle::Idle));
}

void TestLiveInputWindow::code2TracesOncePerTurn()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QWidget *const form = w;
    QTRY_VERIFY(shows(w->workerOf(0), boards[0]) && shows(w->workerOf(1), boards[1]));

    // 2P: PS2 and EAC2x light at the first poll of a code-2 turn.
    boards[1]->setTurntable(2, 50);
    QTRY_COMPARE(byName<QLabel>(form, "label2PTurntable")->styleSheet(), mainStyle(TurnStyle::Code2));
    QCOMPARE(byName<QLabel>(form, "label2PTurntablePS2Mode")->styleSheet(), modeStyle(TurnStyle::Code2));
    QCOMPARE(byName<QLabel>(form, "label2PTurntableEAC2xMode")->styleSheet(), modeStyle(TurnStyle::Code2));

    // 1P: one "+" per sustained turn, however many reports it lasts.
    boards[0]->setTurntable(2, 50);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Code2));
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->styleSheet(), modeStyle(TurnStyle::Idle));
    QCOMPARE(debugLabel(w, 0, 0)->text(), QString());
    for (uint8_t position = 49; position > 45; --position) {
        boards[0]->setTurntable(2, position);
        QTRY_VERIFY(shows(w->workerOf(0), boards[0]));
    }
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->styleSheet(), modeStyle(TurnStyle::Code2));
    for (int entry = 0; entry < 3; ++entry)
        QCOMPARE(debugLabel(w, 0, entry)->text(), QStringLiteral("+"));
    boards[0]->setTurntable(0, 45);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Idle));
    boards[0]->setTurntable(2, 44);
    QTRY_VERIFY(shows(w->workerOf(0), boards[0]));
    boards[0]->setTurntable(2, 43);
    QTRY_COMPARE(debugLabel(w, 0, 0)->text(), QStringLiteral("++"));
    QCOMPARE(debugLabel(w, 0, 2)->text(), QStringLiteral("++"));
    for (int entry = 0; entry < 3; ++entry)
        QCOMPARE(debugLabel(w, 1, entry)->text(), QString());
}

void TestLiveInputWindow::weightChangedOnTheBoard()
{
    // One board, so that no comparison of two boards follows the read-back.
    const BoardPtr board = addBoard(DEV_SINGLE, 0);
    const int mode = 2;
    setMode(board, mode);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    const UsbHandleThread *worker = w->workerOf(0);
    QTRY_VERIFY(shows(worker, board));
    QComboBox *combo = rotationCombo(w, mode);
    QCheckBox *useGlobal = rotationCheck(w, mode);
    QVERIFY(useGlobal->isChecked());
    QCOMPARE(weightOf(worker, mode).second, 1);
    const int frames = board->frameLog().size();

    board->setBoardWeightChange(true, 3);
    board->setLiveInputByte(29, 4);
    QTRY_COMPARE(combo->currentIndex(), 3);
    QTRY_VERIFY(shows(worker, board));
    QVERIFY(!useGlobal->isChecked());
    QVERIFY(combo->isEnabled());
    QCOMPARE(weightOf(worker, mode), qMakePair(3, 0));
    // Other modes and the 2P widgets are not touched.
    QCOMPARE(weightOf(worker, mode + 1).second, 1);
    QVERIFY(rotationCheck(w, mode + 6)->isChecked());
    // The board made the change: nothing but polls went out.
    for (uint8_t command : commandsFrom(board, frames))
        QCOMPARE(command, uint8_t(CMD_POLL_INPUT));
    QVERIFY(tips.shown.isEmpty());

    // A read-back agrees: a hot-plug pass connects and reads the board again.
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(recorder(0).count(EXEC_PARAMS_READ), 2, kWaitMs);
    QVERIFY(waitConnected());
    QCOMPARE(weightOf(worker, mode), qMakePair(3, 0));
    QCOMPARE(combo->currentIndex(), 3);
    QVERIFY(!useGlobal->isChecked());

    // Byte 29 staying at 4, then going back to 0, takes nothing over: a
    // take-over would bring level 7 or 5 into the record and the combo.
    QTRY_VERIFY(shows(worker, board));
    board->setLiveInputByte(30, 7);
    QTRY_VERIFY(shows(worker, board));
    QCOMPARE(weightOf(worker, mode), qMakePair(3, 0));
    board->setBoardWeightChange(false, 5);
    QTRY_VERIFY(shows(worker, board));
    QCOMPARE(weightOf(worker, mode), qMakePair(3, 0));
    QCOMPARE(combo->currentIndex(), 3);
}

void TestLiveInputWindow::reportShowsItsOwnSnapshot()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    const int mode = 1;
    setMode(boards[0], mode);
    setMode(boards[1], mode);
    boards[0]->setSupplyReading(2000);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QWidget *const form = w;
    const UsbHandleThread *worker = w->workerOf(0);
    QTRY_VERIFY(shows(worker, boards[0]));
    QTRY_COMPARE(int(supplyOf(worker)), 2000);
    const QPair<int, int> weight = weightOf(worker, mode);
    const QString position = byName<QLabel>(form, "label1PTurntablePS2Mode")->text();

    // Seen in the worker's thread, while the GUI thread handles nothing.
    std::atomic<int> reports{0};
    std::atomic<int> writes{0};
    const QMetaObject::Connection watch = connect(
        worker, &UsbHandleThread::SendExecuteResult, worker,
        [&](quint8 code) {
            if (code == EXEC_INPUT_CHANGED)
                ++reports;
            else if (code == EXEC_WRITE_OK || code == EXEC_WRITE_FAIL)
                ++writes;
        },
        Qt::DirectConnection);
    const auto waitWithoutEvents = [](const std::function<bool()> &condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < kWaitMs)
            QThread::msleep(1);
        return condition();
    };

    boards[0]->setKey(2, true);
    QVERIFY(waitWithoutEvents([&] { return reports.load() == 1; }));
    // The board stops answering polls; a job runs and ends (the sleep
    // choice, sent to both boards); the poll starts again over its 0xFF
    // fill and never gets a reply.
    ReplyFault silent;
    silent.noReply = true;
    boards[0]->setReplyFault(CMD_POLL_INPUT, silent);
    QComboBox *sleep = byName<QComboBox>(form, "comboBoxSleep");
    sleep->setCurrentIndex((sleep->currentIndex() + 1) % sleep->count());
    QVERIFY(waitWithoutEvents([&] { return writes.load() == 1; }));
    QVERIFY(waitWithoutEvents([worker] {
        QMutexLocker lock(&worker->ioMutex);
        return worker->currentJob() == &UsbHandleThread::ThreadDisconnectUsb && worker->liveInput[29] == 0xFF
            && worker->liveInput[2] == 0xFF;
    }));
    disconnect(watch);

    QTRY_COMPARE(byName<QLabel>(form, "labelB1")->styleSheet(), pressed());
    QTRY_VERIFY(shows(worker, boards[0]));
    for (QLabel *label : keyColumn(w, 0).mid(1))
        QCOMPARE(label->styleSheet(), released());
    for (QLabel *label : {byName<QLabel>(form, "labelE1"), byName<QLabel>(form, "labelE2"), byName<QLabel>(form, "labelFN1")})
        QCOMPARE(label->styleSheet(), released());
    QCOMPARE(byName<QLabel>(form, "label1PTurntable")->styleSheet(), mainStyle(TurnStyle::Idle));
    QCOMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->text(), position);
    QCOMPARE(weightOf(worker, mode), weight);
    QVERIFY(rotationCheck(w, mode)->isChecked());
    // The read-out keeps the board's reading, not the fill's 65535.
    QTRY_COMPARE(byName<QLabel>(form, "lineEdit_4")->text(), SupplyVoltage::text(2000));
    QCOMPARE(byName<QLabel>(form, "lineEdit_4")->text(), QStringLiteral("<font color=#FFBF00>10.5V</font>"));
}

void TestLiveInputWindow::roleStepWaitingForAKey()
{
    // The role procedure's 1P step waits for a key; its deadline (750 ms
    // here) ends it once the prompt is dismissed. Shortened only once the
    // boards are in: a loaded machine can take longer than a shortened
    // connection deadline, whose tip would then stand beside the step's.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    w->timing().setDivisor(20);
    QWidget *const form = w;
    const UsbHandleThread *worker = w->workerOf(0);
    QTRY_VERIFY(shows(worker, boards[0]));
    const QString position = byName<QLabel>(form, "label1PTurntablePS2Mode")->text();
    const QString counter = byName<QLabel>(form, "label1PTurntable")->text();

    // The turntable only: a key would be the role step's pick.
    QString mainSheet;
    QString lr2Sheet;
    QString positionShown;
    QString counterShown;
    int bar = -1;
    FlowStepDriver driver;
    driver.then([w] { return rolePromptShown(w, 0); }, [&] {
        boards[0]->setTurntable(3, 33);
        boards[0]->setCounter(999);
    });
    driver.then([&] { return shows(worker, boards[0]); }, [&] {
        mainSheet = byName<QLabel>(form, "label1PTurntable")->styleSheet();
        lr2Sheet = byName<QLabel>(form, "label1PTurntableLR2Mode")->styleSheet();
        positionShown = byName<QLabel>(form, "label1PTurntablePS2Mode")->text();
        counterShown = byName<QLabel>(form, "label1PTurntable")->text();
        bar = byName<QProgressBar>(form, "progressBarPS21P")->value();
        QTest::keyClick(rolePrompt(w), Qt::Key_Escape);
    });
    byName<QPushButton>(form, "BtnSet1p2P")->click();
    QVERIFY(driver.done());
    QCOMPARE(tips.keys(), QStringList{TipKey::SetBoardRole_hint7});
    QCOMPARE(w->roleStepState(0), int(RoleIdle));
    QCOMPARE(mainSheet, mainStyle(TurnStyle::Idle));
    QCOMPARE(lr2Sheet, modeStyle(TurnStyle::Idle));
    QCOMPARE(positionShown, position);
    QCOMPARE(counterShown, counter);
    QVERIFY(bar != 33);

    // After the wait the turn shows at its next change only.
    boards[0]->setTurntable(3, 34);
    QTRY_COMPARE(byName<QLabel>(form, "label1PTurntablePS2Mode")->text(), QStringLiteral("34"));
    QCOMPARE(byName<QLabel>(form, "label1PTurntable")->text(), counter);
}

void TestLiveInputWindow::voltageByRole()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    boards[0]->setSupplyReading(2000);
    boards[1]->setSupplyReading(1525);
    openWindow();
    QVERIFY(waitConnected());
    QWidget *const form = window();
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(form, "lineEdit_4")->text(), SupplyVoltage::text(2000), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(form, "lineEdit_3")->text(), QStringLiteral("<font color=#FFBF00>8.0V</font>"), kWaitMs);

    boards[1]->setSupplyReading(2097);
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(form, "lineEdit_3")->text(), QStringLiteral("<font color=#00BBA0>11.0V</font>"), kWaitMs);
    QCOMPARE(byName<QLabel>(form, "lineEdit_4")->text(), QStringLiteral("<font color=#FFBF00>10.5V</font>"));
}

void TestLiveInputWindow::voltageBothBoardsRole0()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    BoardConfig config = boards[1]->config();
    config.runRole = 0;
    boards[1]->setConfig(config);
    boards[0]->setSupplyReading(1400);
    boards[1]->setSupplyReading(2300);
    openWindow();
    // Two 1P boards: the connection's role check flags the conflict, and
    // while it stands no read refreshes the controls.
    QTRY_COMPARE_WITH_TIMEOUT(window()->sidesConnected(), quint8(3), kWaitMs);
    QTRY_COMPARE(tips.count(TipKey::Tips_1P_Conflict), 1);
    QWidget *const form = window();
    QTRY_COMPARE(int(supplyOf(window()->workerOf(0))), 1400);
    QTRY_COMPARE(int(supplyOf(window()->workerOf(1))), 2300);
    // Worker 1 writes the left read-out last; nothing feeds the right one.
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(form, "lineEdit_4")->text(), SupplyVoltage::text(2300), kWaitMs);
    QCOMPARE(byName<QLabel>(form, "lineEdit_3")->text(), SupplyVoltage::unfedText());
}

void TestLiveInputWindow::voltageOfASingleBoardAs2P_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS);
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY);
    QTest::newRow("single") << int(DEV_SINGLE);
}

void TestLiveInputWindow::voltageOfASingleBoardAs2P()
{
    QFETCH(int, kind);
    const BoardPtr board = addBoard(DeviceKind(kind), 1);
    board->setSupplyReading(2000);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QCOMPARE(int(w->workerOf(0)->runRole), 1);
    // The KESTRELVOX boards carry a light-power flag in the reading's high byte.
    const auto input = board->liveInput();
    const uint16_t reading = uint16_t(input[40] << 8 | input[41]);
    QTRY_COMPARE(int(supplyOf(w->workerOf(0))), int(reading));

    // The board's column is the 1P one: its reading goes to the left read-out.
    QLabel *left = byName<QLabel>(w, "lineEdit_4");
    QLabel *right = byName<QLabel>(w, "lineEdit_3");
    right->setText(QStringLiteral("stale"));
    QTRY_COMPARE_WITH_TIMEOUT(right->text(), SupplyVoltage::unfedText(), kWaitMs);
    QCOMPARE(left->text(), SupplyVoltage::text(reading));
    QVERIFY(right->isHidden());
    // Model 4 shows the left read-out, the others none.
    QCOMPARE(left->isVisible(), kind == DEV_SINGLE);
    if (kind == DEV_SINGLE)
        QCOMPARE(left->text(), QStringLiteral("<font color=#FFBF00>10.5V</font>"));
}

void TestLiveInputWindow::shortReplyKeepsTheReading()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    boards[0]->setSupplyReading(1800);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QTRY_COMPARE(int(supplyOf(w->workerOf(0))), 1800);

    ReplyFault shortReply;
    shortReply.payloadLength = 40;
    boards[0]->setReplyFault(CMD_POLL_INPUT, shortReply);
    boards[0]->setSupplyReading(2300);
    boards[0]->setKey(4, true);   // a reply of 40 bytes still carries the key
    QTRY_COMPARE(byName<QLabel>(w, "labelB3")->styleSheet(), pressed());
    QCOMPARE(int(supplyOf(w->workerOf(0))), 1800);
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(w, "lineEdit_4")->text(), SupplyVoltage::text(1800), kWaitMs);
}

void TestLiveInputWindow::voltageWithoutBoards()
{
    openWindow();
    QVERIFY(waitPassesListed(1));
    QWidget *const form = window();
    byName<QLabel>(form, "lineEdit_4")->setText(QStringLiteral("stale"));
    byName<QLabel>(form, "lineEdit_3")->setText(QStringLiteral("stale"));
    QTRY_COMPARE_WITH_TIMEOUT(byName<QLabel>(form, "lineEdit_4")->text(), SupplyVoltage::unfedText(), kWaitMs);
    QCOMPARE(byName<QLabel>(form, "lineEdit_3")->text(), QStringLiteral("<font color=#FF594B>0.0V</font>"));
    // Written while hidden.
    QVERIFY(!byName<QLabel>(form, "lineEdit_4")->isVisible());
}

QTEST_MAIN(TestLiveInputWindow)
#include "tst_windowliveinput.moc"
