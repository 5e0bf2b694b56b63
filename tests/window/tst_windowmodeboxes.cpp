// The per-mode turntable combos and their "Use Globe setting" boxes through
// the real window, its workers and the simulated boards: the global combos'
// copies, every one-side box in both columns and directions, the
// resolution family, a combo without a current item, a slot whose sender
// is not of its column, and boards whose run mode was not read: a change
// that no board takes is neither sent nor said saved.

#include "controlswindowsupport.h"

#include "devicekind.h"
#include "globalparamindex.h"
#include "messageboxes.h"
#include "readmask.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cstring>
#include <functional>

using namespace WindowWidgets;

using namespace ControlsTest;

namespace {

struct Family
{
    QComboBox *global;
    QComboBox *(*combo)(const QObject *, int);
    QCheckBox *(*check)(const QObject *, int);
};

Family familyOf(TestWindow *w, int index)
{
    if (index == e_TurntableDeadZone)
        return {byName<QComboBox>(w, "ComboBoxTurntableDeadZone"), deadZoneCombo, deadZoneCheck};
    if (index == e_TurntableResDeadZone)
        return {byName<QComboBox>(w, "ComboBoxTurntableResDeadZone"), resDeadZoneCombo, resDeadZoneCheck};
    if (index == e_TurnTableRotation)
        return {byName<QComboBox>(w, "ComboBoxTurnTableRotation"), rotationCombo, rotationCheck};
    return {byName<QComboBox>(w, "ComboBoxTurntableReserveDeadZone"), reserveDeadZoneCombo, reserveDeadZoneCheck};
}

// A board of `role` in `mode` whose boxes of `index` are clear in every
// mode, with its own mode value 1 and the global value 4.
void prepareBoard(const BoardPtr &board, uint8_t role, int mode, int index)
{
    BoardConfig config = board->config();
    config.runRole = role;
    config.runMode = uint8_t(mode);
    for (auto &mask : config.modeParamMask)
        mask[index] = 0;
    config.modeParam[mode][index] = 1;
    config.globalParam[index] = 4;
    board->setConfig(config);
}

} // namespace

class TestWindowModeBoxes : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void globalComboFollowers();
    void oneSideBoxes_data();
    void oneSideBoxes();
    void resolutionBox();
    void globalComboWithoutItem();
    void senderOutsideFamily();
    void unreadRunModeStoresNothing_data();
    void unreadRunModeStoresNothing();
    void unreadRunModeCombosAndGlobalCopy();
    void oneRunModeUnread_data();
    void oneRunModeUnread();

private:
    // The run mode of both boards of a double controller in oneRunModeUnread.
    static constexpr int kSharedMode = 2;
    // A single board whose read-all missed its run mode, connected.
    bool connectWithRunModeUnread(BoardPtr *board);
};

bool TestWindowModeBoxes::connectWithRunModeUnread(BoardPtr *board)
{
    *board = addBoard(DEV_SINGLE);
    ReplyFault noReply;
    noReply.noReply = true;
    (*board)->setReplyFault(CMD_SYNC_RUN_MODE, noReply);
    openWindow();
    return waitConnected() && !(window()->workerOf(0)->readMask.load() & ReadMask::kRunMode);
}

void TestWindowModeBoxes::globalComboFollowers()
{
    // 1P on side 0, 2P on side 1, both in mode 2; boxes of mode 1 checked.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = 2;
        config.globalParamMin[e_TurntableDeadZone] = 2;
        config.globalParamMax[e_TurntableDeadZone] = 15;
        for (auto &mask : config.modeParamMask)
            mask[e_TurntableDeadZone] = 0;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const int side1P = sideOf(w, boards[0]);
    const int side2P = sideOf(w, boards[1]);
    // Only the box of the 1P column's mode 1 is checked (pages other than
    // the boards' own keep the form's boxes).
    for (int k = 0; k < 12; ++k) {
        const QSignalBlocker blocker(deadZoneCheck(w, k));
        deadZoneCheck(w, k)->setChecked(k == 1);
    }

    byName<QComboBox>(w, "ComboBoxTurntableDeadZone")->setCurrentIndex(3);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(worker->globalParam[e_TurntableDeadZone], uint16_t(5));
    QCOMPARE(deadZoneCombo(w, 1)->currentIndex(), 3);
    QVERIFY(deadZoneCombo(w, 7)->currentIndex() != 3);
    // The copy goes into the block of the board's own mode, 1P column only.
    QCOMPARE(w->workerOf(side1P)->modeParam[2][e_TurntableDeadZone], uint16_t(5));
    QVERIFY(w->workerOf(side2P)->modeParam[2][e_TurntableDeadZone] != 5);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // Only the global block is sent.
    for (const BoardPtr &board : boards)
        QVERIFY(board->config().modeParam[2][e_TurntableDeadZone] != 5);
}

void TestWindowModeBoxes::oneSideBoxes_data()
{
    QTest::addColumn<int>("family");  // the globalParam index
    QTest::addColumn<int>("role");
    for (int index : {int(e_TurntableDeadZone), int(e_TurntableResDeadZone), int(e_TurnTableRotation),
                      int(e_TurntableReserveDeadZone)}) {
        for (int role = 0; role < 2; ++role)
            QTest::addRow("index %d, %dP", index, role + 1) << index << role;
    }
}

void TestWindowModeBoxes::oneSideBoxes()
{
    QFETCH(int, family);
    QFETCH(int, role);
    // Swapped sides, boards in modes 1 and 3, the boxes of the family clear.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    const int modes[2] = {1, 3};
    for (int i = 0; i < 2; ++i)
        prepareBoard(boards[i], uint8_t(1 - i), modes[i], family);
    // Boards in different modes ask which side to keep; left without an
    // answer, nothing is synced and each keeps its own mode.
    tips.answer = kNoAnswer;
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const int sideOfRole = sideOf(w, boards[role == 0 ? 1 : 0]);
    const int otherSide = 1 - sideOfRole;
    const UsbHandleThread *worker = w->workerOf(sideOfRole);
    const UsbHandleThread *other = w->workerOf(otherSide);
    const int mode = worker->run_mod;
    QCOMPARE(mode, modes[role == 0 ? 1 : 0]);

    const Family widgets = familyOf(w, family);
    QComboBox *global = widgets.global;
    // A page other than the board's own: the value still goes into its mode.
    const int entry = role * 6 + 5;
    QCheckBox *box = widgets.check(w, entry);
    QComboBox *combo = widgets.combo(w, entry);
    {
        // That page keeps the form's state; make it an editable one.
        const QSignalBlocker boxBlocker(box);
        const QSignalBlocker comboBlocker(combo);
        box->setChecked(false);
        combo->setEnabled(true);
        combo->setCurrentIndex(0);
    }
    QCOMPARE(global->currentIndex(), 4);
    const quint16 otherValue = other->modeParam[other->run_mod][family];

    QList<int> before;
    for (const BoardPtr &b : boards)
        before << writesOf(b, CMD_SYNC_GBLOBAL_MODE_PARAM).size();
    box->setChecked(true);
    QCOMPARE(worker->modeParamMask[mode][family], uint8_t(1));
    QCOMPARE(other->modeParamMask[other->run_mod][family], uint8_t(0));
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), 4);
    QCOMPARE(worker->modeParam[mode][family], uint16_t(4));
    QCOMPARE(other->modeParam[other->run_mod][family], otherValue);
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GBLOBAL_MODE_PARAM, before));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    const BoardPtr written = boards[role == 0 ? 1 : 0];
    QCOMPARE(written->config().modeParamMask[mode][family], uint8_t(1));
    QCOMPARE(written->config().modeParam[mode][family], uint16_t(4));

    // Unchecked: the mask goes, the combo is enabled and keeps the index.
    before.clear();
    for (const BoardPtr &b : boards)
        before << writesOf(b, CMD_SYNC_GBLOBAL_MODE_PARAM).size();
    box->setChecked(false);
    QCOMPARE(worker->modeParamMask[mode][family], uint8_t(0));
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentIndex(), 4);
    QCOMPARE(worker->modeParam[mode][family], uint16_t(4));
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GBLOBAL_MODE_PARAM, before));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    QCOMPARE(written->config().modeParamMask[mode][family], uint8_t(0));
}

void TestWindowModeBoxes::resolutionBox()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = 3;
        config.globalParam[e_TurntableResolution] = 2;
        for (auto &mask : config.modeParamMask)
            mask[e_TurntableResolution] = 0;
        config.modeParam[3][e_TurntableResolution] = 1;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(resolutionCombo(w, 3)->currentIndex(), 1);
    resolutionCheck(w, 3)->setChecked(true);
    QVERIFY(!resolutionCombo(w, 3)->isEnabled());
    QCOMPARE(resolutionCombo(w, 3)->currentIndex(), 2);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)}) {
        QCOMPARE(worker->modeParamMask[3][e_TurntableResolution], uint8_t(1));
        QCOMPARE(worker->modeParam[3][e_TurntableResolution], uint16_t(1));  // the board uses the global value
    }
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);

    // Per-mode resolution writes every connected board, whatever its role.
    resolutionCheck(w, 3)->setChecked(false);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    resolutionCombo(w, 3)->setCurrentIndex(3);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(worker->modeParam[3][e_TurntableResolution], uint16_t(3));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 3);
    for (const BoardPtr &board : boards)
        QCOMPARE(board->config().modeParam[3][e_TurntableResolution], uint16_t(3));
}

void TestWindowModeBoxes::globalComboWithoutItem()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const int mode = w->workerOf(0)->run_mod;
    QVERIFY(deadZoneCheck(w, mode)->isChecked());
    quint16 globalBefore[2];
    quint16 modeBefore[2];
    for (int side = 0; side < 2; ++side) {
        globalBefore[side] = w->workerOf(side)->globalParam[e_TurntableDeadZone];
        modeBefore[side] = w->workerOf(side)->modeParam[mode][e_TurntableDeadZone];
    }
    byName<QComboBox>(w, "ComboBoxTurntableDeadZone")->setCurrentIndex(-1);
    // Nothing stored; the following per-mode combo shows the blank.
    QCOMPARE(deadZoneCombo(w, mode)->currentIndex(), -1);
    for (int side = 0; side < 2; ++side) {
        QCOMPARE(w->workerOf(side)->globalParam[e_TurntableDeadZone], globalBefore[side]);
        QCOMPARE(w->workerOf(side)->modeParam[mode][e_TurntableDeadZone], modeBefore[side]);
    }
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);

    // A box checked while the global combo has no item copies nothing.
    {
        const QSignalBlocker blocker(rotationCheck(w, mode));
        rotationCheck(w, mode)->setChecked(false);
    }
    byName<QComboBox>(w, "ComboBoxTurnTableRotation")->setCurrentIndex(-1);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    const quint16 rotationBefore = w->workerOf(0)->modeParam[mode][e_TurnTableRotation];
    rotationCheck(w, mode)->setChecked(true);
    QCOMPARE(rotationCombo(w, mode)->currentIndex(), -1);
    QCOMPARE(w->workerOf(0)->modeParam[mode][e_TurnTableRotation], rotationBefore);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 3);
    // Cleared again, the combo shows the value the board keeps and uses
    // from now on, not the blank.
    rotationCheck(w, mode)->setChecked(false);
    QCOMPARE(rotationCombo(w, mode)->currentIndex(),
             int(rotationBefore) - int(w->workerOf(0)->globalParamMin[e_TurnTableRotation]));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 4);
    const BoardPtr served = sideOf(w, boards[0]) == 0 ? boards[0] : boards[1];
    QCOMPARE(served->config().modeParam[mode][e_TurnTableRotation], rotationBefore);
    for (const BoardPtr &board : boards)
        QVERIFY(board->config().globalParam[e_TurntableDeadZone] != 0xFFFF);
}

void TestWindowModeBoxes::senderOutsideFamily()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const int mode = w->workerOf(0)->run_mod;
    const quint16 before = w->workerOf(0)->modeParam[mode][e_TurntableDeadZone];
    // A 2P combo's change reaching the 1P slot: nothing stored, so nothing
    // is sent and nothing said saved.
    QObject::disconnect(deadZoneCombo(w, 6 + mode), nullptr, w, nullptr);
    QObject::connect(deadZoneCombo(w, 6 + mode), SIGNAL(currentIndexChanged(int)), w,
                     SLOT(ComboBoxTurntableDeadZone1P_currentIndexChanged(int)));
    QVERIFY(!w->writeTimeoutRunning());
    const int writes = writesOf(boards[0], CMD_SYNC_GBLOBAL_MODE_PARAM).size();
    deadZoneCombo(w, 6 + mode)->setCurrentIndex(7);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(worker->modeParam[mode][e_TurntableDeadZone], before);
    QVERIFY(!w->writeTimeoutRunning());
    // A change the 1P column does take is sent, and only that one.
    deadZoneCombo(w, mode)->setCurrentIndex((deadZoneCombo(w, mode)->currentIndex() + 1) % 10);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(writesOf(boards[0], CMD_SYNC_GBLOBAL_MODE_PARAM).size(), writes + 1);
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint}));
}

namespace {

// Changes a mode page's control as a user would: a slider to the other end
// of its range, with its handle held over three steps when `drag` (each
// step then reported to `onStep`); a combo to its next item; a box toggled.
void changeModeControl(QWidget *control, bool drag, const std::function<void(int value)> &onStep = {})
{
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        const int start = slider->value();
        const int end = start == slider->minimum() ? slider->maximum() : slider->minimum();
        if (!drag) {
            slider->setValue(end);
            return;
        }
        slider->setSliderDown(true);
        for (int step = 1; step <= 3; ++step) {
            slider->setValue(start + (end - start) * step / 3);
            if (onStep)
                onStep(slider->value());
        }
        slider->setSliderDown(false);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->toggle();
    }
}

// What a slider (with its value label), a combo or a box shows.
QString shownBy(const QWidget *control, const QLabel *label)
{
    QString shown;
    if (const auto *slider = qobject_cast<const QSlider *>(control))
        shown = QString::number(slider->value());
    else if (const auto *combo = qobject_cast<const QComboBox *>(control))
        shown = QString::number(combo->currentIndex());
    else if (const auto *box = qobject_cast<const QCheckBox *>(control))
        shown = QLatin1String(box->isChecked() ? "checked" : "clear");
    if (label)
        shown += QLatin1String(", ") + label->text();
    return shown;
}

// The value a control's change stores: a slider's value, a combo's index
// plus the board's minimum, a box's mask byte.
int storedBy(const QWidget *control, const UsbHandleThread *worker, int mode, int index)
{
    return underLock(worker, [&](const UsbHandleThread &record) {
        return qobject_cast<const QCheckBox *>(control) ? int(record.modeParamMask[mode][index])
                                                        : int(record.modeParam[mode][index]);
    });
}

int expectedBy(const QWidget *control, const UsbHandleThread *worker, int index)
{
    if (const auto *slider = qobject_cast<const QSlider *>(control))
        return slider->value();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentIndex() +
               underLock(worker, [&](const UsbHandleThread &record) { return int(record.globalParamMin[index]); });
    return qobject_cast<const QCheckBox *>(control)->isChecked() ? 1 : 0;
}

// The per-mode slider and resolution controls: object-name patterns of the
// control and of its value label (numbered by page, mode + 1), drag or
// not, and the globalParam index the control edits.
struct ModeControlRow
{
    const char *name;
    const char *control;
    const char *label;
    bool drag;
    int index;
};

const ModeControlRow kModeControlRows[] = {
    {"reverse time slider", "horizontalSliderTurntableReverseTime_%1", "labelTurntableReverseTime_%1", false,
     e_TurntablReverseTimeInterval},
    {"hold time slider", "horizontalSliderTurntableHoldTime_%1", "labelSliderTurntableHoldTime_%1", false, e_TurntableHoldTime},
    {"hold time slider dragged", "horizontalSliderTurntableHoldTime_%1", "labelSliderTurntableHoldTime_%1", true,
     e_TurntableHoldTime},
    {"resistance hold time slider", "horizontalSliderTurntableResisHoldTime_%1", "labelSliderTurntableResisHoldTime_%1", false,
     e_TurntableResistanceHoldTime},
    {"reverse time box", "checkBoxTurntableReverseTime_%1", nullptr, false, e_TurntablReverseTimeInterval},
    {"hold time box", "checkBoxTurntableHoldTime_%1", nullptr, false, e_TurntableHoldTime},
    {"resistance hold time box", "checkBoxTurntableResisiHoldTime_%1", nullptr, false, e_TurntableResistanceHoldTime},
    {"resolution combo", "ComboBoxResolution_%1", nullptr, false, e_TurntableResolution},
    {"resolution box", "checkBoxResolution_%1", nullptr, false, e_TurntableResolution},
};

// The row's control and label on the page of `mode`, as data columns.
void addModeControlRow(QTestData &data, const ModeControlRow &row, int mode)
{
    data << numbered(row.control, mode + 1) << (row.label ? numbered(row.label, mode + 1) : QString()) << row.drag << row.index;
}

void addModeControlColumns()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label"); // a slider's value label
    QTest::addColumn<bool>("drag");
    QTest::addColumn<int>("index");
}

} // namespace

void TestWindowModeBoxes::unreadRunModeStoresNothing_data()
{
    addModeControlColumns();
    for (const ModeControlRow &row : kModeControlRows)
        addModeControlRow(QTest::newRow(row.name), row, 0);
}

void TestWindowModeBoxes::unreadRunModeStoresNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(bool, drag);
    BoardPtr board;
    QVERIFY(connectWithRunModeUnread(&board));
    TestWindow *w = window();
    const UsbHandleThread *worker = w->workerOf(0);
    // The read missed the run mode: the connection says so once.
    QCOMPARE(tips.keys(), QStringList{TipKey::ReadParam_hint1});

    uint16_t before[6][25];
    uint8_t masksBefore[6][25];
    underLock(worker, [&](const UsbHandleThread &record) {
        std::memcpy(before, record.modeParam, sizeof before);
        std::memcpy(masksBefore, record.modeParamMask, sizeof masksBefore);
    });
    QWidget *changed = byName<QWidget>(w, control);
    const QLabel *valueLabel = label.isEmpty() ? nullptr : byName<QLabel>(w, label);
    const QString shownBefore = shownBy(changed, valueLabel);
    const int modeWrites = writesOf(board, CMD_SYNC_GBLOBAL_MODE_PARAM).size();

    changeModeControl(changed, drag);

    // Nothing stored into a mode this board did not report, so nothing is
    // sent or said saved, and the control shows again what it showed.
    underLock(worker, [&](const UsbHandleThread &record) {
        QCOMPARE(std::memcmp(before, record.modeParam, sizeof before), 0);
        QCOMPARE(std::memcmp(masksBefore, record.modeParamMask, sizeof masksBefore), 0);
    });
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(shownBy(changed, valueLabel), shownBefore);

    // A change the board does take, a global one, is sent and said saved;
    // no mode block went out before it.
    QSlider *global = byName<QSlider>(w, "horizontalSliderReleaseTime");
    global->setValue(global->value() == global->minimum() ? global->maximum() : global->minimum());
    const QStringList shown{TipKey::ReadParam_hint1, TipKey::SetParam_hint};
    QTRY_COMPARE_WITH_TIMEOUT(tips.keys(), shown, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QCOMPARE(writesOf(board, CMD_SYNC_GBLOBAL_MODE_PARAM).size(), modeWrites);
    QCOMPARE(tips.keys(), shown);
}

void TestWindowModeBoxes::unreadRunModeCombosAndGlobalCopy()
{
    BoardPtr board;
    QVERIFY(connectWithRunModeUnread(&board));
    TestWindow *w = window();
    const UsbHandleThread *worker = w->workerOf(0);
    uint16_t before[6][25];
    uint8_t masksBefore[6][25];
    std::memcpy(before, worker->modeParam, sizeof before);
    std::memcpy(masksBefore, worker->modeParamMask, sizeof masksBefore);
    QCOMPARE(tips.keys(), QStringList{TipKey::ReadParam_hint1});

    // Per-mode combos, their boxes and a global combo's copy store nothing
    // into a mode that was not read from this board.
    deadZoneCombo(w, 0)->setCurrentIndex((deadZoneCombo(w, 0)->currentIndex() + 1) % 10);
    rotationCheck(w, 0)->toggle();
    {
        const QSignalBlocker blocker(deadZoneCheck(w, 0));
        deadZoneCheck(w, 0)->setChecked(true);
    }
    QComboBox *global = byName<QComboBox>(w, "ComboBoxTurntableDeadZone");
    global->setCurrentIndex((global->currentIndex() + 1) % 10);
    QCOMPARE(std::memcmp(before, worker->modeParam, sizeof before), 0);
    QCOMPARE(std::memcmp(masksBefore, worker->modeParamMask, sizeof masksBefore), 0);

    // Only the global value's change began a cycle: it reached the board
    // and is the one confirmed. Nothing failed.
    const QStringList shown{TipKey::ReadParam_hint1, TipKey::SetParam_hint};
    QTRY_COMPARE_WITH_TIMEOUT(tips.keys(), shown, kWaitMs);
    QCOMPARE(board->config().globalParam[e_TurntableDeadZone], uint16_t(worker->globalParam[e_TurntableDeadZone]));
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QCOMPARE(tips.keys(), shown);
}

void TestWindowModeBoxes::oneRunModeUnread_data()
{
    QTest::addColumn<int>("unread"); // the board whose run mode is not read: 0 the 1P, 1 the 2P
    addModeControlColumns();
    for (int unread = 0; unread < 2; ++unread) {
        for (const ModeControlRow &row : kModeControlRows)
            addModeControlRow(QTest::addRow("%dP unread, %s", unread + 1, row.name) << unread, row, kSharedMode);
    }
}

void TestWindowModeBoxes::oneRunModeUnread()
{
    QFETCH(int, unread);
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(bool, drag);
    QFETCH(int, index);
    // Both boards run one mode with the boxes of the sliders and of the
    // resolution clear; one does not answer the read of its run mode.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.runMode = kSharedMode;
        for (auto &mask : config.modeParamMask) {
            for (int i : {int(e_TurntablReverseTimeInterval), int(e_TurntableHoldTime), int(e_TurntableResistanceHoldTime),
                          int(e_TurntableResolution)})
                mask[i] = 0;
        }
        board->setConfig(config);
    }
    ReplyFault noReply;
    noReply.noReply = true;
    noReply.readsOnly = true;
    boards[unread]->setReplyFault(CMD_SYNC_RUN_MODE, noReply);
    // The records differ in their run mode; the question left without an
    // answer syncs nothing.
    tips.answer = kNoAnswer;
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardPtr takingBoard = boards[1 - unread];
    const BoardPtr staleBoard = boards[unread];
    const UsbHandleThread *taker = w->workerOf(sideOf(w, takingBoard));
    const UsbHandleThread *stale = w->workerOf(sideOf(w, staleBoard));
    QVERIFY(taker != stale);
    QVERIFY(taker->readMask.load() & ReadMask::kRunMode);
    QVERIFY(!(stale->readMask.load() & ReadMask::kRunMode));
    QCOMPARE(int(taker->run_mod), kSharedMode);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);

    uint16_t before[6][25];
    uint8_t masksBefore[6][25];
    underLock(stale, [&](const UsbHandleThread &record) {
        std::memcpy(before, record.modeParam, sizeof before);
        std::memcpy(masksBefore, record.modeParamMask, sizeof masksBefore);
    });
    const BoardConfig staleConfig = staleBoard->config();
    const int saved = tips.count(TipKey::SetParam_hint);
    const int failed = tips.count(TipKey::SetParam_hint1);
    const int takerWrites = writesOf(takingBoard, CMD_SYNC_GBLOBAL_MODE_PARAM).size();
    QWidget *changed = byName<QWidget>(w, control);
    const QLabel *valueLabel = label.isEmpty() ? nullptr : byName<QLabel>(w, label);
    const QString shownBefore = shownBy(changed, valueLabel);

    changeModeControl(changed, drag, [&](int value) {
        // A drag: the label and the record follow every step, unsent.
        QCOMPARE(valueLabel->text(), QStringLiteral("%1ms").arg(value));
        QCOMPARE(storedBy(changed, taker, kSharedMode, index), value);
        QVERIFY(!w->writeTimeoutRunning());
    });

    // The board that reported its mode takes the change, which goes out and
    // is confirmed; the control keeps showing it.
    QVERIFY(shownBy(changed, valueLabel) != shownBefore);
    const int expected = expectedBy(changed, taker, index);
    QCOMPARE(storedBy(changed, taker, kSharedMode, index), expected);
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint), saved + 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), failed);
    QCOMPARE(writesOf(takingBoard, CMD_SYNC_GBLOBAL_MODE_PARAM).size(), takerWrites + 1);
    const BoardConfig taken = takingBoard->config();
    QCOMPARE(qobject_cast<QCheckBox *>(changed) ? int(taken.modeParamMask[kSharedMode][size_t(index)])
                                                : int(taken.modeParam[kSharedMode][size_t(index)]),
             expected);
    // The other board's record and blocks are as they were.
    underLock(stale, [&](const UsbHandleThread &record) {
        QCOMPARE(std::memcmp(before, record.modeParam, sizeof before), 0);
        QCOMPARE(std::memcmp(masksBefore, record.modeParamMask, sizeof masksBefore), 0);
    });
    QVERIFY(staleBoard->config().modeParam == staleConfig.modeParam);
    QVERIFY(staleBoard->config().modeParamMask == staleConfig.modeParamMask);
}

QTEST_MAIN(TestWindowModeBoxes)
#include "tst_windowmodeboxes.moc"
