// Edits whose write no board takes, through the real window, its workers
// and the simulated boards: a board that leaves a write unanswered, and a
// board on factory firmware, which has no settings to read or write. Each
// edit ends in one answer, and the controls end showing what the boards
// hold.

#include "connectedwindowfixture.h"
#include "controlswindowsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QSlider>

using namespace WindowWidgets;
using namespace ControlsTest;

namespace {

constexpr int kKeyboardMode = 4;

enum class Edit { GlobalSlider, GlobalCombo, ModeBox, KeyMapOption };

uint8_t commandOf(Edit edit)
{
    switch (edit) {
    case Edit::GlobalSlider:
    case Edit::GlobalCombo:
        return CMD_SYNC_GLOBAL_PARAM;
    case Edit::ModeBox:
        return CMD_SYNC_GBLOBAL_MODE_PARAM;
    case Edit::KeyMapOption:
        return CMD_SYNC_KEY_MAP;
    }
    return 0;
}

QSlider *brightnessSlider(const QObject *w)
{
    return byName<QSlider>(w, "horizontalSliderButtonBrightness");
}

QComboBox *deadZone(const QObject *w)
{
    return byName<QComboBox>(w, "ComboBoxTurntableDeadZone");
}

QCheckBox *keyMapOption(const QObject *w)
{
    return byName<QCheckBox>(w, "checkBoxKeyboardTurntableReserve1p");
}

// The edit as a user makes it, the boards in the keyboard mode.
void make(TestWindow *w, Edit edit)
{
    switch (edit) {
    case Edit::GlobalSlider: {
        QSlider *slider = brightnessSlider(w);
        slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
        break;
    }
    case Edit::GlobalCombo:
        deadZone(w)->setCurrentIndex((deadZone(w)->currentIndex() + 1) % deadZone(w)->count());
        break;
    case Edit::ModeBox:
        resolutionCheck(w, kKeyboardMode)->toggle();
        break;
    case Edit::KeyMapOption:
        keyMapOption(w)->toggle();
        break;
    }
}

// What the edited control shows, and what the board holds, as one number.
int shown(TestWindow *w, Edit edit)
{
    switch (edit) {
    case Edit::GlobalSlider:
        return brightnessSlider(w)->value();
    case Edit::GlobalCombo:
        return deadZone(w)->currentIndex();
    case Edit::ModeBox:
        return resolutionCheck(w, kKeyboardMode)->isChecked() ? 1 : 0;
    case Edit::KeyMapOption:
        return keyMapOption(w)->isChecked() ? 1 : 0;
    }
    return -1;
}

int held(const BoardConfig &config, Edit edit)
{
    switch (edit) {
    case Edit::GlobalSlider:
        return config.globalParam[e_ButtonBrightness];
    case Edit::GlobalCombo:
        return config.globalParam[e_TurntableDeadZone] - config.globalParamMin[e_TurntableDeadZone];
    case Edit::ModeBox:
        return config.modeParamMask[kKeyboardMode][e_TurntableResolution];
    case Edit::KeyMapOption:
        return config.modeKeyMap[kKeyboardMode][25];
    }
    return -1;
}

int recorded(const UsbHandleThread *worker, Edit edit)
{
    return underLock(worker, [edit](const UsbHandleThread &record) {
        switch (edit) {
        case Edit::GlobalSlider:
            return int(record.globalParam[e_ButtonBrightness]);
        case Edit::GlobalCombo:
            return int(record.globalParam[e_TurntableDeadZone]) - int(record.globalParamMin[e_TurntableDeadZone]);
        case Edit::ModeBox:
            return int(record.modeParamMask[kKeyboardMode][e_TurntableResolution]);
        case Edit::KeyMapOption:
            return int(record.modeKeyMap[kKeyboardMode][25]);
        }
        return -1;
    });
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestWindowFailedWrites : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void unansweredWriteShowsTheBoard_data();
    void unansweredWriteShowsTheBoard();
    void factoryBoardEdit_data();
    void factoryBoardEdit();

private:
    // Nothing runs any more: every started side refreshed, no write cycle
    // or lock, no tip open.
    bool settled();
};

bool TestWindowFailedWrites::settled()
{
    TestWindow *w = window();
    return waitConnected() &&
           QTest::qWaitFor(
               [&] { return !w->writeTimeoutRunning() && !w->flowBusy() && !w->scanPassRunning() && tips.openNow == 0; },
               kWaitMs);
}

void TestWindowFailedWrites::unansweredWriteShowsTheBoard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("failing"); // the board that leaves the write unanswered
    QTest::newRow("single board, a global slider") << int(DEV_SINGLE) << Edit::GlobalSlider << 0;
    QTest::newRow("single board, a mode's box") << int(DEV_SINGLE) << Edit::ModeBox << 0;
    QTest::newRow("single board, a key-map option") << int(DEV_SINGLE) << Edit::KeyMapOption << 0;
    // A setting the two boards' comparison does not look at.
    QTest::newRow("double controller, the 2P board") << int(DEV_DOUBLE) << Edit::ModeBox << 1;
}

void TestWindowFailedWrites::unansweredWriteShowsTheBoard()
{
    QFETCH(int, kind);
    QFETCH(Edit, edit);
    QFETCH(int, failing);

    // The board takes no write of the block (it still reads it): the edit
    // is told as not saved, and the control shows again what the board
    // holds, as does its record.
    const QList<BoardPtr> boards = addBoards(DeviceKind(kind));
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = kKeyboardMode;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardPtr refusing = boards.at(failing);
    const int before = held(refusing->config(), edit);
    QCOMPARE(shown(w, edit), before);
    ReplyFault unanswered;
    unanswered.noReply = true;
    unanswered.writesOnly = true;
    refusing->setReplyFault(commandOf(edit), unanswered);

    make(w, edit);
    QVERIFY(shown(w, edit) != before);
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint1), 1, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.keys(), QStringList{TipKey::SetParam_hint1});
    QVERIFY(!writesOf(refusing, commandOf(edit)).isEmpty());
    QCOMPARE(held(refusing->config(), edit), before);
    const int side = sideOf(w, refusing);
    QVERIFY(side >= 0);
    QCOMPARE(recorded(w->workerOf(quint8(side)), edit), before);
    QCOMPARE(shown(w, edit), before);
}

void TestWindowFailedWrites::factoryBoardEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("setBack"); // the control shows again what it showed
    QTest::newRow("a global combo") << Edit::GlobalCombo << false;
    QTest::newRow("a mode's box") << Edit::ModeBox << true;
    QTest::newRow("a key-map option") << Edit::KeyMapOption << true;
}

void TestWindowFailedWrites::factoryBoardEdit()
{
    QFETCH(Edit, edit);
    QFETCH(bool, setBack);

    // A board on factory firmware was never read and takes no write: an
    // edit is refused before anything is sent, and a tip says why.
    const BoardPtr board = addBoard(DEV_FACTORY);
    TestWindow *w = openWindow();
    QVERIFY(settled());
    QVERIFY(tips.shown.isEmpty());
    const int before = shown(w, edit);
    const int frames = board->frameLog().size();

    make(w, edit);
    QTRY_COMPARE_WITH_TIMEOUT(tips.shown.size(), 1, kWaitMs);
    QVERIFY(settled());

    QCOMPARE(tips.keys(), QStringList{TipKey::FactoryBoard_hint});
    QVERIFY(!w->writeCycles().isBusy(0));
    const QList<uint8_t> received = board->receivedCommands().mid(frames);
    QCOMPARE(received.count(CMD_SYNC_VERSION), received.size());
    if (setBack)
        QCOMPARE(shown(w, edit), before);
}

QTEST_MAIN(TestWindowFailedWrites)
#include "tst_windowfailedwrites.moc"
