// Edits and restores that meet a rescan or another board's read, through
// the real window, its workers and the simulated boards: each ends in one
// true answer (saved and held by every board, or told as not saved), and
// the controls end showing what the boards hold.

#include "colourpickertestsupport.h"
#include "controlswindowsupport.h"
#include "keybindingtestsupport.h"
#include "sliderhand.h"

#include "colourconversion.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "keycodes.h"
#include "ui_veltrixoptions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <functional>

using namespace WindowWidgets;
using namespace ControlsTest;

namespace {

// Boards alike, and unlike their factory state where a restore shows it.
void changeFromDefaults(const BoardPtr &board)
{
    BoardConfig config = board->config();
    config.weightLevels.fill(55);
    config.globalParam[e_ReleaseTime] = 20;
    board->setConfig(config);
}

// The board answers the reads of its global block late, within the
// worker's read time-out: its whole read lasts at least that long.
void readsLate(const BoardPtr &board, int delayMs)
{
    ReplyFault late;
    late.delayMs = delayMs;
    late.readsOnly = true;
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, late);
}

QString sheetOfColour(const std::array<uint8_t, 24> &pair, int which)
{
    const HsvColor colour = HsvColor::fromWire(pair.data() + HsvColor::kWireSize * which);
    quint8 rgb[3];
    HsvToRgb(&colour, 1, rgb);
    return colourButtonStyleSheet(rgb[0], rgb[1], rgb[2]);
}

QSlider *brightnessSlider(const QObject *w)
{
    return byName<QSlider>(w, "horizontalSliderButtonBrightness");
}

enum class Dialog { Key, Restore, Colour };

} // namespace

Q_DECLARE_METATYPE(Dialog)

class TestWindowInterleaved : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void restoreWithALateReadBack();
    void restoreReadBackIncomplete_data();
    void restoreReadBackIncomplete();
    void dialogAcrossARescan_data();
    void dialogAcrossARescan();
    void dragAtAScan_data();
    void dragAtAScan();
    void dragWhileTheSecondBoardOpens();
    void failedWriteReadBackMissesTheBlock_data();
    void failedWriteReadBackMissesTheBlock();

private:
    // Nothing runs any more: every started side refreshed, no write cycle
    // or lock, no tip open.
    bool settled();
};

bool TestWindowInterleaved::settled()
{
    TestWindow *w = window();
    return waitConnected() &&
           QTest::qWaitFor(
               [&] { return !w->writeTimeoutRunning() && !w->flowBusy() && !w->scanPassRunning() && tips.openNow == 0; },
               kWaitMs);
}

void TestWindowInterleaved::restoreWithALateReadBack()
{
    // The 2P board restores, and so reads back, a little after the 1P one.
    // Until both have read back the boards are not compared: the 2P record
    // still holds the old values.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards)
        changeFromDefaults(board);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(tips.choices, 0);
    ReplyFault late;
    late.delayMs = 150;
    boards.at(1)->setReplyFault(CMD_SET_DEFAULT, late);
    const int reads[2] = {recorder(0).count(EXEC_PARAMS_READ), recorder(1).count(EXEC_PARAMS_READ)};

    tips.answer = 1;
    defaultButton(w, 0)->click();
    for (int side = 0; side < 2; ++side)
        QTRY_COMPARE_WITH_TIMEOUT(recorder(side).count(EXEC_PARAMS_READ), reads[side] + 1, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.choices, 0);
    QCOMPARE(tips.keys(), (QStringList{TipKey::SetDefault_hint1, TipKey::SetParam_hint}));
    for (const BoardPtr &board : boards) {
        QCOMPARE(board->receivedCommands().count(CMD_SET_DEFAULT), 1);
        QCOMPARE(board->config().weightLevels, board->defaults().weightLevels);
        QCOMPARE(board->config().globalParam[e_ReleaseTime], board->defaults().globalParam[e_ReleaseTime]);
    }
    QCOMPARE(weightLevelEdit(w, 0)->text(), QString::number(boards.at(0)->defaults().weightLevels[0]));
    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(),
             int(boards.at(0)->defaults().globalParam[e_ReleaseTime]));
}

void TestWindowInterleaved::restoreReadBackIncomplete_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("single board") << int(DEV_SINGLE);
    QTest::newRow("double controller, one board") << int(DEV_DOUBLE);
}

void TestWindowInterleaved::restoreReadBackIncomplete()
{
    QFETCH(int, kind);

    // The board restores but does not send its key maps back: the restore
    // has one answer, which says the read missed part of the settings.
    const QList<BoardPtr> boards = addBoards(DeviceKind(kind));
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    boards.first()->setReplyFault(CMD_SYNC_KEY_MAP, refused);
    const int reads = results().count(EXEC_PARAMS_READ);

    tips.answer = 1;
    defaultButton(w, 0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(results().count(EXEC_PARAMS_READ), reads + boards.size(), kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.keys(), (QStringList{TipKey::SetDefault_hint1, TipKey::ReadParam_hint1}));
    for (const BoardPtr &board : boards)
        QCOMPARE(board->receivedCommands().count(CMD_SET_DEFAULT), 1);
}

void TestWindowInterleaved::dialogAcrossARescan_data()
{
    QTest::addColumn<Dialog>("dialog");
    QTest::newRow("a key") << Dialog::Key;
    QTest::newRow("a restore") << Dialog::Restore;
    QTest::newRow("a colour") << Dialog::Colour;
}

void TestWindowInterleaved::dialogAcrossARescan()
{
    QFETCH(Dialog, dialog);

    // The dialog opens before the window locks. Inside it a rescan finds the
    // boards again, and it is confirmed while one board is served and the
    // other reads its configuration: refused and told, nothing reaches a
    // board, and the controls show what the boards hold.
    const QList<BoardPtr> boards = doubleController(kKeyboardMode);
    for (const BoardPtr &board : boards)
        changeFromDefaults(board);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardConfig before[2] = {boards.at(0)->config(), boards.at(1)->config()};
    QVERIFY(before[0].modeKeyMap[kKeyboardMode][0] != kUsageA);
    for (const BoardPtr &board : boards)
        readsLate(board, 300);

    const int listed = passes->listed;
    bool rescanned = false;
    const auto secondBoardReads = [&] {
        if (!rescanned) {
            rescanned = true;
            w->UsbPlugIn(QString());
        }
        const quint8 connected = w->sidesConnected();
        return passes->listed > listed && w->sidesStarted() == 3 && (connected == 1 || connected == 2) && w->flowBusy();
    };
    bool held = false;
    ScriptedColourPicker picker;
    switch (dialog) {
    case Dialog::Key: {
        KeyDialogAnswer answer([&](KeyMapDialog &keyDialog) {
            held = QTest::qWaitFor(secondBoardReads, kWaitMs);
            typeKey(keyDialog, Qt::Key_A, kNativeKeyA);
        });
        byName<QPushButton>(w, "btnKeyboardBind1p_1")->click();
        QVERIFY(answer.answered);
        break;
    }
    case Dialog::Restore:
        tips.answer = 1;
        tips.holdNextUntil([&] { return held = secondBoardReads(); });
        defaultButton(w, 0)->click();
        QCOMPARE(tips.questions, 1);
        break;
    case Dialog::Colour:
        picker.push({QColor(1, 2, 3), [&] { return held = secondBoardReads(); }});
        byName<QPushButton>(w, "Btn1pLeftColor")->click();
        QCOMPARE(picker.asked().size(), 1);
        break;
    }
    QVERIFY(held);
    for (const BoardPtr &board : boards)
        board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, ReplyFault());
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1), 1, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.count(TipKey::SetParam_hint1), 1);
    QCOMPARE(tips.count(TipKey::SetParam_hint), 0);
    for (int i = 0; i < 2; ++i) {
        const BoardConfig now = boards.at(i)->config();
        QVERIFY(now == before[i]);
        QCOMPARE(boards.at(i)->receivedCommands().count(CMD_SET_DEFAULT), 0);
        QVERIFY(keyMapWrites(*boards.at(i)).isEmpty());
        QVERIFY(writesOf(boards.at(i), CMD_SET_RGB).isEmpty());
    }
    const BoardConfig &onePBoard = before[0];
    QCOMPARE(keyEdit(w, 0, 0)->text(), KeyNameFromUsage(onePBoard.modeKeyMap[kKeyboardMode][0]));
    QCOMPARE(weightLevelEdit(w, 0)->text(), QString::number(onePBoard.weightLevels[0]));
    const int style = onePBoard.globalParam[e_TurntableLightStyle];
    QVERIFY(style >= 0 && style < int(onePBoard.turntableColor.size()));
    QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet(), sheetOfColour(onePBoard.turntableColor[size_t(style)], 0));
}

void TestWindowInterleaved::dragAtAScan_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("handGoesOn");
    QTest::newRow("single board") << int(DEV_SINGLE) << false;
    QTest::newRow("double controller") << int(DEV_DOUBLE) << false;
    QTest::newRow("single board, the hand goes on") << int(DEV_SINGLE) << true;
    QTest::newRow("double controller, the hand goes on") << int(DEV_DOUBLE) << true;
}

void TestWindowInterleaved::dragAtAScan()
{
    QFETCH(int, kind);
    QFETCH(bool, handGoesOn);

    // A global slider held when a USB event starts a pass: the pass stops
    // every board and the lock lets go of the slider. Nothing was sent:
    // told as not saved, and once found again the slider shows the boards.
    // A hand still down once the boards are back moves nothing: the rest
    // of its drag would send and tell each of its steps on its own.
    const QList<BoardPtr> boards = addBoards(DeviceKind(kind));
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QSlider *slider = brightnessSlider(w);
    const int held = int(boards.first()->config().globalParam[e_ButtonBrightness]);
    const int away = held == slider->minimum() ? slider->maximum() : slider->minimum();
    QCOMPARE(slider->value(), held);
    SliderHand hand(slider);
    hand.press();
    QVERIFY(slider->isSliderDown());
    hand.moveTo(away);
    QCOMPARE(slider->value(), away);
    QVERIFY(!w->writeTimeoutRunning());

    const int listed = passes->listed;
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!slider->isSliderDown(), kWaitMs);
    QVERIFY(waitPassesListed(listed + 1));
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1), 1, kWaitMs);
    QVERIFY(settled());
    QCOMPARE(slider->value(), held);
    if (handGoesOn) {
        hand.moveTo((held + away) / 2);
        hand.moveTo(away);
    }
    hand.release();
    QVERIFY(settled());

    QCOMPARE(tips.keys(), QStringList{TipKey::SetParam_hint1});
    for (const BoardPtr &board : boards) {
        QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());
        QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), held);
    }
    QCOMPARE(slider->value(), held);

    // The next press drags as ever: sent once, at its release.
    hand.press();
    hand.moveTo(away);
    QVERIFY(!w->writeTimeoutRunning());
    hand.release();
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint), 1, kWaitMs);
    QVERIFY(settled());
    for (const BoardPtr &board : boards)
        QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), away);
}

void TestWindowInterleaved::dragWhileTheSecondBoardOpens()
{
    // After a rescan the first board is served and the second keeps failing
    // its model test; a global slider is held meanwhile. The second board
    // opens and the lock of its read lets go of the slider: nothing is sent,
    // told as not saved, and the first board's record, which took the drag,
    // is read again.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QSlider *slider = brightnessSlider(w);
    const int held = int(boards.at(0)->config().globalParam[e_ButtonBrightness]);
    QCOMPARE(slider->value(), held);

    BoardFaults unknown;
    unknown.versionChangeFrom = boards.at(1)->receivedCommands().count(CMD_SYNC_VERSION) + 2;
    unknown.changedVersion = QStringLiteral("QM410_UNKNOWN_V01");
    boards.at(1)->setFaults(unknown);
    const int listed = passes->listed;
    w->UsbPlugIn(QString());
    QTRY_VERIFY_WITH_TIMEOUT(passes->listed > listed && (w->sidesRefreshed() & 1) && !w->scanPassRunning(), kWaitMs);
    slider->setSliderDown(true);
    slider->setValue(held == slider->minimum() ? slider->maximum() : slider->minimum());
    boards.at(1)->setFaults(BoardFaults());
    QTRY_VERIFY_WITH_TIMEOUT(!slider->isSliderDown(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1), 1, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.keys(), QStringList{TipKey::SetParam_hint1});
    for (int side = 0; side < 2; ++side) {
        const BoardPtr &board = boards.at(side);
        QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());
        QCOMPARE(int(board->config().globalParam[e_ButtonBrightness]), held);
        QCOMPARE(int(underLock(w->workerOf(quint8(side)),
                               [](const UsbHandleThread &record) { return record.globalParam[e_ButtonBrightness]; })),
                 held);
    }
    QCOMPARE(slider->value(), held);
}

QTEST_MAIN(TestWindowInterleaved)
#include "tst_windowinterleaved.moc"

void TestWindowInterleaved::failedWriteReadBackMissesTheBlock_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("colour");
    QTest::newRow("single board, a slider step") << int(DEV_SINGLE) << false;
    QTest::newRow("plus controller, a slider step") << int(DEV_KESTRELVOX_PLUS) << false;
    QTest::newRow("single board, a colour") << int(DEV_SINGLE) << true;
    QTest::newRow("plus controller, a colour") << int(DEV_KESTRELVOX_PLUS) << true;
}

void TestWindowInterleaved::failedWriteReadBackMissesTheBlock()
{
    QFETCH(int, kind);
    QFETCH(bool, colour);

    // The board answers neither the write of an edit nor the read of its
    // block that follows the failure: the record keeps the edit the board
    // never took, yet the control goes back to what the board holds.
    const QList<BoardPtr> boards = addBoards(DeviceKind(kind));
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardConfig before = boards.first()->config();
    QSlider *slider = brightnessSlider(w);
    const int held = int(before.globalParam[e_ButtonBrightness]);
    QCOMPARE(slider->value(), held);
    const int style = before.globalParam[e_TurntableLightStyle];
    QVERIFY(style >= 0 && style < int(before.turntableColor.size()));
    QPushButton *colourButton = byName<QPushButton>(w, "Btn1pLeftColor");
    const QString shown = sheetOfColour(before.turntableColor[size_t(style)], 0);
    QCOMPARE(colourButton->styleSheet(), shown);
    // The write, then the block's read: for a colour every style up to the
    // one shown is read before it.
    ReplyFault missing;
    missing.noReply = true;
    missing.count = colour ? 2 + style : 2;
    boards.first()->setReplyFault(colour ? CMD_SET_RGB : CMD_SYNC_GLOBAL_PARAM, missing);
    const int reads = results().count(EXEC_PARAMS_READ);

    ScriptedColourPicker picker;
    if (colour) {
        picker.pick(QColor(1, 2, 3));
        colourButton->click();
    } else {
        slider->setValue(held == slider->minimum() ? slider->maximum() : slider->minimum());
    }
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(results().count(EXEC_PARAMS_READ) > reads, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.keys(), QStringList{TipKey::SetParam_hint1});
    QVERIFY(boards.first()->config() == before);
    QCOMPARE(slider->value(), held);
    QCOMPARE(byName<QLabel>(w, "labelButtonBrightness")->text(), QStringLiteral("%1%").arg(held));
    QCOMPARE(colourButton->styleSheet(), shown);
}
