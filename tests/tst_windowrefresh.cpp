// The refresh of the controls from the workers' records, on a window whose
// records the test fills (no connection): every control against a
// distinctive board, the faulty records, the gate, the slider ranges and
// the per-mode stores.

#include "refreshexpectations.h"
#include "screenshotsupport.h"
#include "windowrecordfixture.h"

#include "colourconversion.h"
#include "devicekind.h"
#include "elaapplication.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "readmask.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <QDir>
#include <QFont>

#include <memory>
#include <tuple>

using namespace WindowWidgets;

using namespace WindowRecords;
using namespace RefreshExpectations;

namespace {

// These texts go into the record through fill() and come back as the expected text in the Report,
// so both ends of a comparison use the same constant.
const QByteArray kDoubleVersion = "QM410_VJD-QXV_V17_20250519";
const QByteArray kPlusVersion = "QM410_KESTRELVOX+_V3_20250101";
const QByteArray kEntryVersion = "QM410_KESTRELVOX-Entry-Model_V2";
const QByteArray kSingleVersion = "QM410_VJS_V9_20250301";

// One board to fill. Side and role are separate because a board with role 1 may sit on worker 0,
// as the row "double, 1P on side 1" does.
struct Side
{
    // Index of the worker whose record is filled, also passed to RefreshControls.
    int side;
    // Picks the values distinctiveBoard() yields. Two boards in one test get different seeds, so a
    // value shown for the wrong board does not match.
    int seed;
    quint8 role;
    QByteArray version;
};

} // namespace

// QFETCH and addColumn carry the list through a QVariant, which needs this declaration before the
// first use of the type below.
Q_DECLARE_METATYPE(QVector<Side>)

class TestWindowRefresh : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its tests through these private slots. init() and cleanup() run around each
    // test function and around each row of a _data function, so no window state passes from one
    // row to the next.
    void initTestCase();
    void init();
    void cleanup();

    void everyControl_data();
    void everyControl();
    void onlyTheRunModesPage();
    void followStepStores();
    void followStoresOnlyTheRunMode();
    void signalsBlocked();
    void lightStyleOutsideTheBlocks();
    void lightBarSlotOutsideTheBlocks();
    void globalBelowItsMinimum();
    void runModeNotRead();
    void gateLeavesOnlyTheFollowStep_data();
    void gateLeavesOnlyTheFollowStep();
    void sliderRanges();
    void setModeParam();
    void tailSwitchesAndEditors();
    // For a person to look at: VELTRIX_VIEW_SHOTS_DIR=DIR writes PNGs there.
    void screenshotsWhenAsked();

private:
    // Fills side.side as a connected board of `kind` with the distinctive
    // values of side.seed, then reports it: ranges, then the refresh.
    Report connectAndRefresh(const Side &side, int kind, quint8 runMode = 2);
    // `extra` runs after the distinctive values are in the record, so a test can override single
    // fields with it.
    void fill(const Side &side, int kind, quint8 runMode, const Filler &extra = {});
    // No per-mode box checked, so no mode follows its global widgets.
    void uncheckModeBoxes();
    void verify(const QVector<Expectation> &list);

    std::unique_ptr<TestWindow> m_window;
};

// Runs once, before the first init(), so the Ela setup is done by the time a window is built. It
// relies on the application object that QTEST_MAIN creates.
void TestWindowRefresh::initTestCase()
{
    ElaApplication::instance()->init();
}

// A failed check here keeps Qt Test from running the test function. screenshotsWhenAsked() also
// calls this directly to get a second window, and there a failure only returns from init().
void TestWindowRefresh::init()
{
    m_window = std::make_unique<TestWindow>();
    QVERIFY(silenceScan(*m_window));
}

// The old window goes before init() builds the next one, so two windows never exist at the same
// time.
void TestWindowRefresh::cleanup()
{
    m_window.reset();
}

// The order inside the lambda matters: board values, texts, extParam, then `extra`, so that the
// test's own change is the last word. The record is filled without any refresh, which leaves the
// caller free to alter window flags first.
void TestWindowRefresh::fill(const Side &side, int kind, quint8 runMode, const Filler &extra)
{
    const DistinctiveBoard board = distinctiveBoard(side.seed, runMode, side.role);
    const QByteArray version = side.version;
    // The same text is built again in connectAndRefresh() for the Report; change both together.
    const QByteArray pcb = QByteArray("PCB-") + QByteArray::number(side.seed);
    connectBoard(*m_window, side.side, kind, side.role, [&](DeviceConfigRecord &r) {
        applyTo(board, r);
        storeText(r.firmwareVersion, version);
        storeText(r.mainBoardVersion, pcb);
        // Gives 200 to 207, one distinct number per slot and all within a quint8. They do not
        // depend on the seed; tailSwitchesAndEditors() expects them as text in the editors.
        for (int i = 0; i < 8; ++i)
            r.extParam[i] = quint8(200 + i);
        // An empty Filler is the default and must not be called.
        if (extra)
            extra(r);
    });
}

// The returned Report is built again from the seed, not read back from the worker. The refresh may
// store followed values in the record, so a copy taken afterwards would hide a wrong store.
Report TestWindowRefresh::connectAndRefresh(const Side &side, int kind, quint8 runMode)
{
    fill(side, kind, runMode);
    m_window->deviceKind = kind;
    // A QSlider clamps what it is given to its current range, so the ranges must stand before the
    // refresh sets the values.
    m_window->SetSliderRanges();
    m_window->RefreshControls(quint8(side.side));
    return {distinctiveBoard(side.seed, runMode, side.role), QString::fromLatin1(side.version),
            QStringLiteral("PCB-%1").arg(side.seed)};
}

void TestWindowRefresh::uncheckModeBoxes()
{
    for (QCheckBox *box : m_window->findChildren<QCheckBox *>()) {
        // An underscore in the object name is what marks a check box as a per-mode one here. A box
        // named otherwise keeps its state.
        if (box->objectName().contains(QLatin1Char('_'))) {
            // Blocked so that unchecking does not run the slots a user's click would run. The
            // blocker ends with each pass of the loop.
            const QSignalBlocker blocker(box);
            box->setChecked(false);
        }
    }
}

// Collects all mismatches before failing, so one run names every wrong control. The checks return
// from this helper alone: the calling test goes on after a failure here.
void TestWindowRefresh::verify(const QVector<Expectation> &list)
{
    // Guards against an empty or truncated list, which would pass without comparing anything.
    QVERIFY(list.size() > 100);
    QStringList failures;
    for (const Expectation &e : list) {
        const QString problem = mismatch(m_window.get(), e);
        if (!problem.isEmpty())
            failures << problem;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// The order of the Sides in a row is the order of the refreshes. The first two rows hold the same
// boards in opposite order, which shows what the last report leaves in controls both boards write.
void TestWindowRefresh::everyControl_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<Side>>("reports");
    // The cast matches the int column; Qt Test checks the type of each streamed value against its
    // column.
    QTest::newRow("double, 2P last") << int(DEV_DOUBLE)
                                     << QVector<Side>{{0, 0, 0, kDoubleVersion}, {1, 1, 1, kDoubleVersion}};
    QTest::newRow("double, 1P last") << int(DEV_DOUBLE)
                                     << QVector<Side>{{1, 1, 1, kDoubleVersion}, {0, 0, 0, kDoubleVersion}};
    // Worker 0 has role 1 and worker 1 has role 0, so code that takes the worker's index for the
    // role shows the values on the wrong half.
    QTest::newRow("double, 1P on side 1") << int(DEV_DOUBLE)
                                          << QVector<Side>{{0, 1, 1, kDoubleVersion}, {1, 0, 0, kDoubleVersion}};
    QTest::newRow("single, role 1") << int(DEV_SINGLE) << QVector<Side>{{0, 1, 1, kSingleVersion}};
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << QVector<Side>{{0, 0, 0, kPlusVersion}};
    // Seed and role differ here, unlike in the other single-board rows, so the two cannot be
    // confused unnoticed.
    QTest::newRow("entry, role 1") << int(DEV_KESTRELVOX_ENTRY) << QVector<Side>{{0, 0, 1, kEntryVersion}};
}

// Refreshes the row's boards one after the other and compares at the end, so the expectations
// cover the state after all reports, including what a later board overwrote.
void TestWindowRefresh::everyControl()
{
    QFETCH(int, kind);
    QFETCH(QVector<Side>, reports);
    QVector<Report> reported;
    for (const Side &side : reports)
        reported << connectAndRefresh(side, kind);
    verify(expectations(reported, kind));
    // A refresh writes widgets only: no job, no timer.
    for (const UsbHandleThread *worker : {m_window->workerOf(0), m_window->workerOf(1)})
        QVERIFY(worker->currentJob() == &UsbHandleThread::ThreadConnectUsb);
    // The timer would be the trace of a write begun by a control's slot during the refresh.
    QVERIFY(!m_window->writeTimeoutRunning());
}

// Samples controls of other modes before and after two refreshes with both boards on mode 2. None
// of the sampled indices is 2, so each must keep its value.
void TestWindowRefresh::onlyTheRunModesPage()
{
    TestWindow &w = *m_window;
    // A checked box makes its mode copy the global widgets even when the board runs another mode,
    // which would move the sampled controls.
    uncheckModeBoxes();
    const int before[6] = {reverseTimeSlider(&w, 0)->value(), holdTimeSlider(&w, 1)->value(),
                           resolutionCombo(&w, 3)->currentIndex(), deadZoneCombo(&w, 4)->currentIndex(),
                           deadZoneCombo(&w, 6 + 5)->currentIndex(), rotationCombo(&w, 0)->currentIndex()};
    const QString label = reverseTimeLabel(&w, 0)->text();
    connectAndRefresh({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2);
    connectAndRefresh({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 2);
    const int after[6] = {reverseTimeSlider(&w, 0)->value(), holdTimeSlider(&w, 1)->value(),
                          resolutionCombo(&w, 3)->currentIndex(), deadZoneCombo(&w, 4)->currentIndex(),
                          deadZoneCombo(&w, 6 + 5)->currentIndex(), rotationCombo(&w, 0)->currentIndex()};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(after[i], before[i]);
    QCOMPARE(reverseTimeLabel(&w, 0)->text(), label);
    // The page index equals the run mode, so mode 2 selects tab 2.
    QCOMPARE(byName<QTabWidget>(&w, "tabWidget")->currentIndex(), 2);
}

// Both boards run mode 2 but follow different parameters, so each loop below checks a store on one
// board and its absence on the other.
void TestWindowRefresh::followStepStores()
{
    // Seed 0 on mode 2 follows the resistance dead zone (11) and the
    // reverse dead zone (15); seed 1 the start dead zone (10) and rotation (12).
    connectAndRefresh({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2);
    connectAndRefresh({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 2);
    // Fresh copies from the seeds serve as the reference, because the refreshes have already
    // changed the workers' records.
    const DistinctiveBoard one = distinctiveBoard(0, 2, 0);
    const DistinctiveBoard two = distinctiveBoard(1, 2, 1);
    const UsbHandleThread *board1P = m_window->workerOf(0);
    const UsbHandleThread *board2P = m_window->workerOf(1);
    // Both locks are held to the end of the test. QMutex is not recursive, so a window call that
    // takes one of them must not be added below.
    QMutexLocker lock1(&board1P->ioMutex);
    QMutexLocker lock2(&board2P->ioMutex);
    for (int index : {e_TurntableResDeadZone, e_TurntableReserveDeadZone}) {
        // The global combo's index plus the board's own minimum.
        QCOMPARE(board1P->modeParam[2][index], one.globalParam[index]);
        QCOMPARE(board2P->modeParam[2][index], two.modeParam[2][index]);
    }
    // The reverse of the loop above: here board 1 takes its global value and board 0 keeps its
    // mode value.
    for (int index : {e_TurntableDeadZone, e_TurnTableRotation}) {
        QCOMPARE(board2P->modeParam[2][index], two.globalParam[index]);
        QCOMPARE(board1P->modeParam[2][index], one.modeParam[2][index]);
    }
    // The masks and the other modes are left alone.
    QCOMPARE(board1P->modeParamMask[2][11], quint8(1));
    // Mode 3 is not the run mode, so its value at the same index (11) still equals the seed's.
    QCOMPARE(board1P->modeParam[3][11], one.modeParam[3][11]);
}

// Puts a box that is checked in the window alone against one that is checked in the record alone,
// and compares what is shown with what is stored.
void TestWindowRefresh::followStoresOnlyTheRunMode()
{
    TestWindow &w = *m_window;
    // Mode 2's start dead-zone box is checked (the board runs mode 0): the
    // mode-2 combo shows the global index and nothing is stored for it.
    const Filler boxes = [](DeviceConfigRecord &r) {
        // Mode 0's flag and the values 9 and 8 differ from the global value 5, so each possible
        // source of a stored number can be told apart.
        r.modeParamMask[0][e_TurntableDeadZone] = 1;
        r.modeParam[0][e_TurntableDeadZone] = 9;
        r.modeParam[2][e_TurntableDeadZone] = 8;
    };
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2, boxes);
    w.deviceKind = DEV_DOUBLE;
    {
        const QSignalBlocker blocker(deadZoneCheck(&w, 2));
        deadZoneCheck(&w, 2)->setChecked(true);
        // Mode 0's box starts unchecked, so if its combo follows the global one, the refresh must
        // have taken the flag from the record.
        const QSignalBlocker blocker0(deadZoneCheck(&w, 0));
        deadZoneCheck(&w, 0)->setChecked(false);
    }
    {
        QMutexLocker lock(&w.workerOf(0)->ioMutex);
        // Set after fill(), which wrote run mode 2. Mode 2's mask is cleared as well, so its
        // checked box exists only in the window, and the refresh must leave that box alone because
        // mode 2 is no longer the run mode.
        w.usbThreads[0]->run_mod = 0;
        w.usbThreads[0]->modeParamMask[2][e_TurntableDeadZone] = 0;
    }
    w.RefreshControls(0);
    const int global = byName<QComboBox>(&w, "ComboBoxTurntableDeadZone")->currentIndex();
    // Seed 0's global dead zone is 5 and its minimum 2, so the combo shows index 3. Storing
    // reverses this: 3 + 2 gives the 5 expected for mode 0 below.
    QCOMPARE(global, 5 - 2);
    QCOMPARE(deadZoneCombo(&w, 2)->currentIndex(), global);
    QCOMPARE(deadZoneCombo(&w, 0)->currentIndex(), global);
    QMutexLocker lock(&w.workerOf(0)->ioMutex);
    // Mode 2's own value stays; mode 0, the run mode, takes the global one.
    QCOMPARE(w.workerOf(0)->modeParam[2][e_TurntableDeadZone], quint16(8));
    QCOMPARE(w.workerOf(0)->modeParam[0][e_TurntableDeadZone], quint16(5));
}

// Attaches spies to the combos, buttons and sliders, refreshes two boards and expects silence from
// all but the four radios. A signal that got out would run the slot meant for a user's change.
void TestWindowRefresh::signalsBlocked()
{
    TestWindow &w = *m_window;
    // Only the controller-mode radios are set unblocked: their slots react
    // to clicks, which a refresh never makes.
    const QList<QObject *> unblocked = {byName<QRadioButton>(&w, "radioButton1Panalogs"), byName<QRadioButton>(&w, "radioButton1PBtn"), byName<QRadioButton>(&w, "radioButton2Panalogs"),
                                        byName<QRadioButton>(&w, "radioButton2PBtn")};
    // QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
    QList<QPair<QObject *, std::shared_ptr<QSignalSpy>>> spies;
    for (QComboBox *combo : w.findChildren<QComboBox *>())
        spies.append({combo, std::make_shared<QSignalSpy>(combo, QOverload<int>::of(&QComboBox::currentIndexChanged))});
    for (QAbstractButton *button : w.findChildren<QAbstractButton *>()) {
        if (button->isCheckable() || qobject_cast<ElaToggleSwitch *>(button))
            spies.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::toggled)});
        // Spied on each button, checkable or not, since a refresh that clicked a button would
        // trigger its action.
        spies.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked)});
    }
    for (QSlider *slider : w.findChildren<QSlider *>())
        spies.append({slider, std::make_shared<QSignalSpy>(slider, &QSlider::valueChanged)});
    // The opposite of what the boards hold, so both pairs change.
    byName<QRadioButton>(&w, "radioButton1PBtn")->setChecked(true);
    // Seed 1 shows buttons, so the 2P pair starts on analogs; the 1P pair starts on buttons for
    // the same reason.
    byName<QRadioButton>(&w, "radioButton2Panalogs")->setChecked(true);
    // The two setChecked calls above were already recorded by the spies and must not count.
    for (const auto &entry : spies)
        entry.second->clear();

    connectAndRefresh({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2);
    connectAndRefresh({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 2);

    int radioSignals = 0;
    for (const auto &[object, spy] : spies) {
        if (spy->isEmpty())
            continue;
        // Even a listed radio may emit toggled alone; a clicked from it fails too. The message
        // names the object and the signal.
        QVERIFY2(unblocked.contains(object) && spy->signal().contains("toggled"),
                 qPrintable(object->objectName() + QLatin1Char(' ') + QString::fromLatin1(spy->signal())));
        // A pair that changes emits twice, once for the radio going off and once for the one going
        // on. Two pairs give the 4 checked below.
        radioSignals += spy->count();
    }
    // Seed 0 (1P) shows analogs, seed 1 (2P) buttons: both pairs changed.
    QVERIFY(radioSignals >= 4);
    QVERIFY(byName<QRadioButton>(&w, "radioButton1Panalogs")->isChecked());
    QVERIFY(byName<QRadioButton>(&w, "radioButton2PBtn")->isChecked());
}

// Light styles 7 and 5 have no colour block to show. The colour buttons must be hidden with their
// style sheet untouched, and the refresh must not stop there.
void TestWindowRefresh::lightStyleOutsideTheBlocks()
{
    TestWindow &w = *m_window;
    const QString before = byName<QPushButton>(&w, "Btn1pLeftColor")->styleSheet();
    // The override replaces the seed's style after the board values are applied; all other fields
    // stay distinctive.
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2, [](DeviceConfigRecord &r) { r.globalParam[e_TurntableLightStyle] = 7; });
    fill({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 2, [](DeviceConfigRecord &r) { r.globalParam[e_TurntableLightStyle] = 5; });
    w.deviceKind = DEV_DOUBLE;
    w.RefreshControls(0);
    w.RefreshControls(1);
    // isHidden() reports an explicit hide. isVisible() would be false for any button of a window
    // that is not shown, and so would prove nothing.
    for (QPushButton *button : {byName<QPushButton>(&w, "Btn1pLeftColor"), byName<QPushButton>(&w, "Btn1pRightColor"), byName<QPushButton>(&w, "Btn2pLeftColor"), byName<QPushButton>(&w, "Btn2pRightColor")})
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));
    QCOMPARE(byName<QPushButton>(&w, "Btn1pLeftColor")->styleSheet(), before);
    // Past the combo's items: no current item.
    QCOMPARE(byName<QComboBox>(&w, "ComboBox1PTurntableLightStyle")->currentIndex(), -1);
    // The rest of the refresh went on.
    QCOMPARE(byName<QComboBox>(&w, "comboBoxSleep")->currentIndex(), 3);
}

// Index and stored slot part ways when the minimum is not 0. The button must go by the slot (3,
// hidden), not by the index (1), and the second half repeats index 1 with a slot that does have a
// colour.
void TestWindowRefresh::lightBarSlotOutsideTheBlocks()
{
    TestWindow &w = *m_window;
    // The combo's index is 1 (the minimum is 2), the stored slot is 3.
    fill({0, 0, 0, kPlusVersion}, DEV_KESTRELVOX_PLUS, 2, [](DeviceConfigRecord &r) {
        r.globalParam[e_LightBarStyle] = 3;
        r.globalParamMin[e_LightBarStyle] = 2;
    });
    w.deviceKind = DEV_KESTRELVOX_PLUS;
    // Shown explicitly first, so that finding it hidden afterwards is the work of the refresh.
    byName<QPushButton>(&w, "Btn1pLeftColor_2")->show();
    const QString before = byName<QPushButton>(&w, "Btn1pLeftColor_2")->styleSheet();
    w.RefreshControls(0);
    QCOMPARE(byName<QComboBox>(&w, "ComboBoxLightBar")->currentIndex(), 1);
    QVERIFY(byName<QPushButton>(&w, "Btn1pLeftColor_2")->isHidden());
    QCOMPARE(byName<QPushButton>(&w, "Btn1pLeftColor_2")->styleSheet(), before);

    // In the block, the same index shows the slot's colour.
    {
        // The lock ends with this block, before the refresh; holding it across the call would
        // deadlock if the refresh locks the same mutex on this thread.
        QMutexLocker lock(&w.workerOf(0)->ioMutex);
        // Value 1 with minimum 0 gives index 1 again, but now the slot is 1 as well, so the button
        // returns with that slot's colour.
        w.usbThreads[0]->globalParam[e_LightBarStyle] = 3 - 2;
        w.usbThreads[0]->globalParamMin[e_LightBarStyle] = 0;
    }
    w.RefreshControls(0);
    QVERIFY(!byName<QPushButton>(&w, "Btn1pLeftColor_2")->isHidden());
    QCOMPARE(byName<QPushButton>(&w, "Btn1pLeftColor_2")->styleSheet(), colourButtonStyleSheet(255, 0, 255));
}

// 1 - 2 gives index -1, which the follow step copies to mode 2's combo. Adding the minimum back
// would store 1, and storing the bare index would wrap to 65535 in a quint16; the mode must keep
// its 6 instead.
void TestWindowRefresh::globalBelowItsMinimum()
{
    TestWindow &w = *m_window;
    // Global dead zone 1, minimum 2; mode 2's box checked.
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2, [](DeviceConfigRecord &r) {
        r.globalParam[e_TurntableDeadZone] = 1;
        r.modeParamMask[2][e_TurntableDeadZone] = 1;
        r.modeParam[2][e_TurntableDeadZone] = 6;
    });
    w.deviceKind = DEV_DOUBLE;
    w.RefreshControls(0);
    QCOMPARE(byName<QComboBox>(&w, "ComboBoxTurntableDeadZone")->currentIndex(), -1);
    QVERIFY(deadZoneCheck(&w, 2)->isChecked());
    QCOMPARE(deadZoneCombo(&w, 2)->currentIndex(), -1);
    // The checked box still locks the mode's own combo, even though the global one has no current
    // item.
    QVERIFY(!deadZoneCombo(&w, 2)->isEnabled());
    QMutexLocker lock(&w.workerOf(0)->ioMutex);
    // Nothing stored: not min - 1, not 65535.
    QCOMPARE(w.workerOf(0)->modeParam[2][e_TurntableDeadZone], quint16(6));
}

// Clears the single read bit of the run mode and checks both directions: what depends on the mode
// stays as it was, the rest is refreshed.
void TestWindowRefresh::runModeNotRead()
{
    TestWindow &w = *m_window;
    // Leaves the reverse dead zone box, checked further down, as the one per-mode follow in play,
    // so deadZoneCombo 2 has no reason to move.
    uncheckModeBoxes();
    const int mode = byName<QComboBox>(&w, "comboBox")->currentIndex();
    const int page = byName<QTabWidget>(&w, "tabWidget")->currentIndex();
    const int slider = reverseTimeSlider(&w, 2)->value();
    const int combo = deadZoneCombo(&w, 2)->currentIndex();
    // Mode 2 would follow its global reverse dead zone; the run mode is
    // an earlier board's, so nothing of mode 2 is shown or stored.
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2, [](DeviceConfigRecord &r) {
        // The record still holds run mode 2; the missing bit alone tells the window not to use it.
        r.readMask.store(kEverythingRead & ~ReadMask::kRunMode);
    });
    w.deviceKind = DEV_DOUBLE;
    {
        const QSignalBlocker blocker(reserveDeadZoneCheck(&w, 2));
        reserveDeadZoneCheck(&w, 2)->setChecked(true);
    }
    w.RefreshControls(0);
    QCOMPARE(byName<QComboBox>(&w, "comboBox")->currentIndex(), mode);
    QCOMPARE(byName<QTabWidget>(&w, "tabWidget")->currentIndex(), page);
    QCOMPARE(reverseTimeSlider(&w, 2)->value(), slider);
    QCOMPARE(deadZoneCombo(&w, 2)->currentIndex(), combo);
    // The follow step still moves the widget; it stores nothing.
    QCOMPARE(reserveDeadZoneCombo(&w, 2)->currentIndex(), byName<QComboBox>(&w, "ComboBoxTurntableReserveDeadZone")->currentIndex());
    const DistinctiveBoard board = distinctiveBoard(0, 2, 0);
    {
        QMutexLocker lock(&w.workerOf(0)->ioMutex);
        // Compared with the seed's own mode value, which a store by the follow step would have
        // replaced with the global one.
        QCOMPARE(w.workerOf(0)->modeParam[2][e_TurntableReserveDeadZone], board.modeParam[2][e_TurntableReserveDeadZone]);
    }
    // What does not depend on the mode was refreshed.
    QCOMPARE(byName<QSlider>(&w, "horizontalSliderReleaseTime")->value(), 11);
    QCOMPARE(byName<QComboBox>(&w, "comboBoxBtnMap_11")->currentIndex(), 2);
    // With the run mode unknown, the mode tabs are locked rather than left on a page that may not
    // be the board's.
    QVERIFY(!byName<QTabWidget>(&w, "tabWidget")->tabBar()->isEnabled());
}

// The flag picks which window member is set: true sets roleConflict, false sets syncChecked. Both
// rows expect the same outcome.
void TestWindowRefresh::gateLeavesOnlyTheFollowStep_data()
{
    QTest::addColumn<bool>("conflict");
    QTest::newRow("role conflict") << true;
    QTest::newRow("comparison open") << false;
}

// With either flag set, the refresh must not bring in the board's values but still lets per-mode
// widgets follow the global ones.
void TestWindowRefresh::gateLeavesOnlyTheFollowStep()
{
    QFETCH(bool, conflict);
    TestWindow &w = *m_window;
    fill({0, 0, 0, kSingleVersion}, DEV_SINGLE, 2);
    w.deviceKind = DEV_SINGLE;
    (conflict ? w.roleConflict : w.syncChecked) = true;
    {
        // Mode 4 is not the run mode (2), so the follow step is shown to reach other modes as
        // well. Both blockers keep the slots quiet, so the 77 can reach mode 4's slider through
        // the refresh alone.
        const QSignalBlocker blocker(holdTimeCheck(&w, 4));
        holdTimeCheck(&w, 4)->setChecked(true);
        const QSignalBlocker sliderBlocker(byName<QSlider>(&w, "horizontalSliderTurntableHoldTime"));
        byName<QSlider>(&w, "horizontalSliderTurntableHoldTime")->setValue(77);
    }
    // Taken before the refresh as samples of what the gate holds back: a slider, a combo and a key
    // editor.
    const int release = byName<QSlider>(&w, "horizontalSliderReleaseTime")->value();
    const int sleep = byName<QComboBox>(&w, "comboBoxSleep")->currentIndex();
    const QString key = keyEdit(&w, 0, 0)->text();
    w.RefreshControls(0);
    QCOMPARE(holdTimeSlider(&w, 4)->value(), 77);
    QCOMPARE(holdTimeLabel(&w, 4)->text(), QStringLiteral("77ms"));
    QCOMPARE(byName<QSlider>(&w, "horizontalSliderReleaseTime")->value(), release);
    QCOMPARE(byName<QComboBox>(&w, "comboBoxSleep")->currentIndex(), sleep);
    QCOMPARE(keyEdit(&w, 0, 0)->text(), key);
}

// Calls SetSliderRanges() without a refresh, first with one board, then with two, so each value
// seen comes from the ranges alone.
void TestWindowRefresh::sliderRanges()
{
    TestWindow &w = *m_window;
    QSlider *release = byName<QSlider>(&w, "horizontalSliderReleaseTime");
    QSignalSpy moved(release, &QSlider::valueChanged);
    {
        const QSignalBlocker blocker(release);
        // A range wider than the board's 1 to 200, with the value at 0, forces a clamp when the
        // new minimum arrives. The blocker keeps this preparation out of the spy.
        release->setRange(0, 500);
        release->setValue(0);
    }
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2);
    w.SetSliderRanges();
    QCOMPARE(release->minimum(), 1);
    QCOMPARE(release->maximum(), 200);
    // Clamped to the new minimum without a signal.
    QCOMPARE(release->value(), 1);
    QVERIFY(moved.isEmpty());
    QCOMPARE(resisHoldTimeSlider(&w, 5)->minimum(), 5);
    QCOMPARE(byName<QSlider>(&w, "horizontalSliderLightBarBrightness")->maximum(), 240);
    QCOMPARE(byName<QSlider>(&w, "horizontalSliderTurntableBrightness")->maximum(), 100);
    // The PWM sliders keep the form's ranges.
    QCOMPARE(byName<QSlider>(&w, "horizontalSliderTurntablePWMReserveStartTime")->maximum(), 500);

    // Worker 1's bounds stand last.
    fill({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 2, [](DeviceConfigRecord &r) {
        // Narrower than board 0's 1 to 200, so a range that merged the two boards into the widest
        // span would fail below.
        r.globalParamMin[e_ReleaseTime] = 3;
        r.globalParamMax[e_ReleaseTime] = 90;
    });
    w.SetSliderRanges();
    QCOMPARE(release->minimum(), 3);
    QCOMPARE(release->maximum(), 90);
    for (const UsbHandleThread *worker : {w.workerOf(0), w.workerOf(1)})
        QVERIFY(worker->currentJob() == &UsbHandleThread::ThreadConnectUsb);
}

// The last argument of SetModeParam picks the board: 0, 1, or 255 for both. Each board stores into
// its own run mode, so the boards run modes 2 and 3 to tell the rows apart.
void TestWindowRefresh::setModeParam()
{
    TestWindow &w = *m_window;
    fill({0, 0, 0, kDoubleVersion}, DEV_DOUBLE, 2);
    fill({1, 1, 1, kDoubleVersion}, DEV_DOUBLE, 3);
    {
        QMutexLocker lock(&w.workerOf(1)->ioMutex);
        // Unlike board 0's minimum of 1, so adding the wrong board's minimum would give 2 + 4 = 6
        // instead of 3.
        w.usbThreads[1]->globalParamMin[e_TurntableResolution] = 4;
    }
    // Index 8 is stored as given, 30 on both boards. The next two are combo indices and get the
    // board's minimum added: 2 + 1 = 3 and 3 + 2 = 5.
    w.SetModeParam(8, 30, 255);
    w.SetModeParam(e_TurntableResolution, 2, 0);
    w.SetModeParam(e_TurntableDeadZone, 3, 1);
    // Out of the record: nothing.
    w.SetModeParam(25, 1, 255);
    w.SetModeParam(-1, 1, 255);
    {
        QMutexLocker lock0(&w.workerOf(0)->ioMutex);
        QMutexLocker lock1(&w.workerOf(1)->ioMutex);
        QCOMPARE(w.workerOf(0)->modeParam[2][8], quint16(30));
        QCOMPARE(w.workerOf(1)->modeParam[3][8], quint16(30));
        QCOMPARE(w.workerOf(0)->modeParam[2][e_TurntableResolution], quint16(2 + 1));
        // Index 9 is the resolution. The call named board 0, so board 1 keeps the seed's value;
        // index 10 below is the same check the other way round.
        QCOMPARE(w.workerOf(1)->modeParam[3][e_TurntableResolution], distinctiveBoard(1, 3, 1).modeParam[3][9]);
        QCOMPARE(w.workerOf(1)->modeParam[3][e_TurntableDeadZone], quint16(3 + 2));
        QCOMPARE(w.workerOf(0)->modeParam[2][e_TurntableDeadZone], distinctiveBoard(0, 2, 0).modeParam[2][10]);
        // The masks are not touched.
        QCOMPARE(w.workerOf(0)->modeParamMask[2][9], distinctiveBoard(0, 2, 0).modeParamMask[2][9]);
    }

    // A board whose run mode was not read, or that is not connected, keeps its block.
    {
        QMutexLocker lock(&w.workerOf(0)->ioMutex);
        w.usbThreads[0]->readMask.store(kEverythingRead & ~ReadMask::kRunMode);
    }
    // Board 0 stays connected without a known run mode while board 1 is disconnected, so one call
    // covers both refusals.
    disconnectBoard(w, 1);
    w.SetModeParam(8, 41, 255);
    QMutexLocker lock0(&w.workerOf(0)->ioMutex);
    QMutexLocker lock1(&w.workerOf(1)->ioMutex);
    // Still the 30 from the first call; a 41 would mean that the refused write got through.
    QCOMPARE(w.workerOf(0)->modeParam[2][8], quint16(30));
    QCOMPARE(w.workerOf(1)->modeParam[3][8], quint16(30));
}

// Reports two seeds with opposite light states to the same worker. The second refresh therefore
// has to flip both switches, whatever state they started in.
void TestWindowRefresh::tailSwitchesAndEditors()
{
    TestWindow &w = *m_window;
    // Created before the first refresh, so a toggled signal from either refresh is caught.
    QSignalSpy restarts(buttonLightPowerSwitch(&w), &ElaToggleSwitch::toggled);
    connectAndRefresh({0, 1, 0, kPlusVersion}, DEV_KESTRELVOX_PLUS, 2);
    // Seed 1: button lights off, turntable lights on.
    QVERIFY(!buttonLightPowerSwitch(&w)->isToggled());
    QVERIFY(turntableLightPowerSwitch(&w)->isToggled());
    QVERIFY(restarts.isEmpty());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(debugParamEdit(&w, i)->text(), QString::number(200 + i));
    connectAndRefresh({0, 0, 0, kPlusVersion}, DEV_KESTRELVOX_PLUS, 2);
    QVERIFY(buttonLightPowerSwitch(&w)->isToggled());
    QVERIFY(!turntableLightPowerSwitch(&w)->isToggled());
    QVERIFY(restarts.isEmpty());
}

// Skipped unless the environment variable names a directory. The pictures themselves are not
// compared; the checks cover showing the window and saving the files.
void TestWindowRefresh::screenshotsWhenAsked()
{
    const QString dir = Screenshots::askedPictureDir("VELTRIX_VIEW_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_VIEW_SHOTS_DIR not set");

    const auto save = [&dir](TestWindow &window, const QString &name) {
        // Lets pending layout and paint events finish, so the grab shows the state just set.
        QApplication::processEvents();
        QVERIFY(window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };
    // Walks the window through the connection steps itself instead of using connectAndRefresh(),
    // which leaves captions and layout alone. The ranges again come before the refresh so that the
    // slider values are not clamped.
    const auto connectShown = [this](TestWindow &window, const QVector<Side> &sides, int kind) {
        for (const Side &side : sides) {
            fill(side, kind, 2);
            window.deviceKind = kind;
            // The entry shown is the first side's throughout, while SetConnectedStyle takes the
            // role of the board being connected.
            showEntry(window, kind, sides.first().role);
            window.ShowConnectionState(true);
            window.SetSliderRanges();
            window.SetConnectedStyle(true, side.role);
            window.AdjustSingleBoardCaptions();
            window.ApplyDeviceLayout();
            window.RefreshControls(quint8(side.side));
        }
    };

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    save(*m_window, QStringLiteral("disconnected"));

    connectShown(*m_window, {{0, 0, 0, kDoubleVersion}, {1, 1, 1, kDoubleVersion}}, DEV_DOUBLE);
    save(*m_window, QStringLiteral("double-mode2"));
    byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->setCurrentIndex(2);
    save(*m_window, QStringLiteral("double-light"));
    byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->setCurrentIndex(1);
    save(*m_window, QStringLiteral("double-turntable"));

    for (const auto &[kind, version, name] : {std::make_tuple(int(DEV_KESTRELVOX_PLUS), kPlusVersion, "model1"),
                                              std::make_tuple(int(DEV_SINGLE), kSingleVersion, "model4")}) {
        // Each kind gets a new window, so no layout or caption of the previous kind shows in its
        // pictures. The old one is destroyed first, as cleanup() would do.
        m_window.reset();
        init();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        connectShown(*m_window, {{0, 0, 0, version}}, kind);
        save(*m_window, QString::fromLatin1(name) + QStringLiteral("-mode2"));
        byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->setCurrentIndex(2);
        save(*m_window, QString::fromLatin1(name) + QStringLiteral("-light"));
        byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->setCurrentIndex(1);
        // The refresh left this tab on the run mode's page (2), so the keyboard page has to be
        // selected by hand.
        byName<QTabWidget>(m_window.get(), "tabWidget")->setCurrentIndex(4);
        save(*m_window, QString::fromLatin1(name) + QStringLiteral("-keyboard"));
    }
}

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindowRefresh)
#include "tst_windowrefresh.moc"
