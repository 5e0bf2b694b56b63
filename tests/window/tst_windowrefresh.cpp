// The refresh of the controls from a board's configuration, through the real
// window, its workers and simulated boards whose configuration is set before
// they connect: every control against distinctive boards of each model, the
// values a faulty board sends, the gate of an open role conflict or
// comparison, the slider ranges and the per-mode stores of the user's edits.

#include "connectedwindowfixture.h"
#include "refreshexpectations.h"
#include "screenshotsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "devicelayout.h"
#include "globalparamindex.h"
#include "messageboxes.h"
#include "ui_veltrixoptions.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>

#include <QDir>

#include <functional>
#include <memory>

using namespace WindowWidgets;
using namespace RefreshExpectations;

namespace {

const QString kDoubleVersion = QStringLiteral("QM410_VJD-QXV_V17_20250519");
const QString kPlusVersion = QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V3_20250101");
const QString kEntryVersion = QStringLiteral("QM410_KESTRELVOX-Entry-Model_V2");
const QString kSingleVersion = QStringLiteral("QM410_VJS_V9_20250301");
// A double controller's boards, 1P on side 0: they differ everywhere.
const QVector<BoardSide> kDistinctPair = {{0, 0, 0, kDoubleVersion}, {1, 1, 1, kDoubleVersion}};

// The first value label that does not show its slider's value, by name;
// empty when every one of the eleven global and eighteen per-mode labels does.
QString labelOffItsSlider(const QObject *w)
{
    static const char *const kGlobal[][3] = {
        {"horizontalSliderReleaseTime", "labelReleaseTime", "%1ms"},
        {"horizontalSliderPressTime", "labelPressTime", "%1ms"},
        {"horizontalSliderTurntableReverseTime", "labelTurntableReverseTime", "%1ms"},
        {"horizontalSliderTurntableHoldTime", "labelTurntableHoldTime", "%1ms"},
        {"horizontalSliderTurntablePWMReserveStopTime", "labelTurntablePWMReserveStopTime", "%1ms"},
        {"horizontalSliderTurntablePWMReserveStartTime", "labelTurntablePWMReserveStartTime", "%1ms"},
        {"horizontalSliderTurntablePWMStopNormalTime", "labelTurntablePWMStopNormalTime", "%1ms"},
        {"horizontalSliderButtonBulbsEffect", "labelButtonBulbsEffect", "%1ms"},
        {"horizontalSliderButtonBrightness", "labelButtonBrightness", "%1%"},
        {"horizontalSliderTurntableBrightness", "labelTurntableBrightness", "%1%"},
        {"horizontalSliderLightBarBrightness", "labelLightBarBrightness", "%1ms"},
    };
    QList<QPair<const QSlider *, const QLabel *>> pairs;
    QStringList formats;
    for (const auto &row : kGlobal) {
        pairs.append({byName<QSlider>(w, row[0]), byName<QLabel>(w, row[1])});
        formats << QString::fromLatin1(row[2]);
    }
    for (int mode = 0; mode < 6; ++mode) {
        pairs.append({reverseTimeSlider(w, mode), reverseTimeLabel(w, mode)});
        pairs.append({holdTimeSlider(w, mode), holdTimeLabel(w, mode)});
        pairs.append({resisHoldTimeSlider(w, mode), resisHoldTimeLabel(w, mode)});
        formats << QStringLiteral("%1ms") << QStringLiteral("%1ms") << QStringLiteral("%1ms");
    }
    for (int i = 0; i < pairs.size(); ++i) {
        if (pairs[i].second->text() != formats[i].arg(pairs[i].first->value()))
            return pairs[i].second->objectName() + QLatin1String(": ") + pairs[i].second->text();
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(QVector<BoardSide>)

class TestWindowRefresh : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void everyControl_data();
    void everyControl();
    void onlyTheRunModesPage();
    void followStepStores();
    void followStoresOnlyTheRunMode();
    void signalsBlocked();
    void valuesNoControlItemFits();
    void lightBarSlotOutsideTheBlocks();
    void runModeNotRead();
    void roleConflictLeavesOnlyTheFollowStep();
    void openComparisonLeavesOnlyTheFollowStep();
    void sliderRanges();
    void perModeEditsStoreIntoTheRunModeBlocks();
    void tailSwitchesAndEditors();
    // For a person to look at: VELTRIX_VIEW_SHOTS_DIR=DIR writes PNGs there.
    void screenshotsWhenAsked_data();
    void screenshotsWhenAsked();

private:
    void plugIn() { window()->UsbPlugIn(QString()); }
    // The window opens on `boards`, or a hot-plug pass finds them again;
    // side `first` is refreshed first (see connectInOrder).
    bool openConnected(const QList<BoardPtr> &boards, int first = 0)
    {
        return connectInOrder([this] { openWindow(); }, boards, first);
    }
    bool reconnect(const QList<BoardPtr> &boards, int first = 0)
    {
        return connectInOrder([this] { plugIn(); }, boards, first);
    }
    // Every expectation of `reports` met; weight levels a board does not
    // send show what its worker's record holds.
    void verify(const QVector<Report> &reports, int kind);
};

void TestWindowRefresh::verify(const QVector<Report> &reports, int kind)
{
    QVERIFY(expectations(reports, kind).size() > 100);
    quint8 levels[10] = {};
    {
        QMutexLocker lock(&window()->workerOf(0)->ioMutex);
        std::copy(std::begin(window()->workerOf(0)->turnableWeightLevel), std::end(window()->workerOf(0)->turnableWeightLevel), levels);
    }
    const QStringList failures = mismatchesShown(window(), reports, kind, levels);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TestWindowRefresh::everyControl_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<BoardSide>>("sides");   // in report order
    QTest::newRow("double, 2P last") << int(DEV_DOUBLE) << kDistinctPair;
    QTest::newRow("double, 1P last") << int(DEV_DOUBLE)
                                     << QVector<BoardSide>{{1, 1, 1, kDoubleVersion}, {0, 0, 0, kDoubleVersion}};
    QTest::newRow("double, 1P on side 1") << int(DEV_DOUBLE)
                                          << QVector<BoardSide>{{0, 1, 1, kDoubleVersion}, {1, 0, 0, kDoubleVersion}};
    QTest::newRow("single, role 1") << int(DEV_SINGLE) << QVector<BoardSide>{{0, 1, 1, kSingleVersion}};
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << QVector<BoardSide>{{0, 0, 0, kPlusVersion}};
    QTest::newRow("entry, role 1") << int(DEV_KESTRELVOX_ENTRY) << QVector<BoardSide>{{0, 0, 1, kEntryVersion}};
}

void TestWindowRefresh::everyControl()
{
    QFETCH(int, kind);
    QFETCH(QVector<BoardSide>, sides);
    const QList<BoardPtr> boards = addConfiguredBoards(kind, sides, 2);
    // Two boards that differ everywhere are compared at the second read;
    // the question ends without a button, so each read is refreshed as is.
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards, sides.first().side));

    QList<int> order;
    QVector<Report> reports;
    for (const BoardSide &side : qAsConst(sides)) {
        order << side.side;
        reports << Report{distinctiveBoard(side.seed, 2, side.role), side.version, QStringLiteral("PCB-%1").arg(side.seed)};
    }
    QCOMPARE(paramsReadOrder(), order);
    for (int i = 0; i < boards.size(); ++i)
        QCOMPARE(window()->workerOf(quint8(i))->devicePath, pathOf(boards.at(i)));
    verify(reports, kind);
    QCOMPARE(tips.choices, boards.size() == 2 ? 1 : 0);
    QCOMPARE(tips.shown.size(), tips.choices);
    // A refresh writes widgets only: nothing reached a board, no write waits.
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequestCount(*board), 0);
    QVERIFY(!window()->writeTimeoutRunning());
}

void TestWindowRefresh::onlyTheRunModesPage()
{
    // Earlier pairs ran the other modes with every box unticked, so no other
    // page follows its global widgets (a user reaches the run mode's page only).
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    const ConfigTweak ownValues = [](BoardConfig &c) {
        for (auto &masks : c.modeParamMask)
            masks.fill(0);
    };
    tips.answer = kNoAnswer;
    for (const auto &modes : {std::make_pair(0, 5), std::make_pair(4, 1), std::make_pair(3, 3)}) {
        configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, quint8(modes.first), ownValues);
        configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, quint8(modes.second), ownValues);
        QVERIFY(window() ? reconnect(boards) : openConnected(boards));
    }
    TestWindow *w = window();
    const auto pageValues = [w] {
        return QList<int>{reverseTimeSlider(w, 0)->value(), holdTimeSlider(w, 1)->value(),
                          resolutionCombo(w, 3)->currentIndex(), deadZoneCombo(w, 4)->currentIndex(),
                          deadZoneCombo(w, 6 + 5)->currentIndex(), rotationCombo(w, 0)->currentIndex()};
    };
    const QList<int> before = pageValues();
    const QString label = reverseTimeLabel(w, 0)->text();

    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, 2);
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 2);
    QVERIFY(reconnect(boards));
    QCOMPARE(pageValues(), before);
    QCOMPARE(reverseTimeLabel(w, 0)->text(), label);
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->currentIndex(), 2);
    // The run mode's page did take the last board's own value.
    const DistinctiveBoard last = distinctiveBoard(1, 2, 1);
    QCOMPARE(last.modeParamMask[2][e_TurntableHoldTime], quint8(0));
    QCOMPARE(holdTimeSlider(w, 2)->value(), int(last.modeParam[2][e_TurntableHoldTime]));
}

void TestWindowRefresh::followStepStores()
{
    // Seed 0 on mode 2 follows the resistance dead zone (11) and the
    // reverse dead zone (15); seed 1 the start dead zone (10) and rotation (12).
    const QList<BoardPtr> boards = addConfiguredBoards(DEV_DOUBLE, kDistinctPair, 2);
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    const DistinctiveBoard one = distinctiveBoard(0, 2, 0);
    const DistinctiveBoard two = distinctiveBoard(1, 2, 1);
    const UsbHandleThread *board1P = window()->workerOf(0);
    const UsbHandleThread *board2P = window()->workerOf(1);
    {
        QMutexLocker lock1(&board1P->ioMutex);
        QMutexLocker lock2(&board2P->ioMutex);
        for (int index : {e_TurntableResDeadZone, e_TurntableReserveDeadZone}) {
            // The global combo's index plus the board's own minimum.
            QCOMPARE(board1P->modeParam[2][index], one.globalParam[index]);
            QCOMPARE(board2P->modeParam[2][index], two.modeParam[2][index]);
        }
        for (int index : {e_TurntableDeadZone, e_TurnTableRotation}) {
            QCOMPARE(board2P->modeParam[2][index], two.globalParam[index]);
            QCOMPARE(board1P->modeParam[2][index], one.modeParam[2][index]);
        }
        // The masks and the other modes are left alone.
        QCOMPARE(board1P->modeParamMask[2][11], quint8(1));
        QCOMPARE(board1P->modeParam[3][11], one.modeParam[3][11]);
    }
    // Stored for the next write only: the boards keep their own values.
    QCOMPARE(boards.at(0)->config().modeParam[2][e_TurntableReserveDeadZone], one.modeParam[2][e_TurntableReserveDeadZone]);
    QCOMPARE(boards.at(1)->config().modeParam[2][e_TurntableDeadZone], two.modeParam[2][e_TurntableDeadZone]);
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequestCount(*board), 0);
}

void TestWindowRefresh::followStoresOnlyTheRunMode()
{
    // A first read in mode 0 unticks mode 0's start dead-zone box; mode 2's
    // stays ticked as the form has it.
    const BoardPtr board = addBoard(DEV_SINGLE);
    configureBoard(*board, {0, 0, 0, kSingleVersion}, 0, [](BoardConfig &c) { c.modeParamMask[0][e_TurntableDeadZone] = 0; });
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(!deadZoneCheck(w, 0)->isChecked());
    QVERIFY(deadZoneCheck(w, 2)->isChecked());

    // Found again, the board runs mode 0 with that box ticked.
    configureBoard(*board, {0, 0, 0, kSingleVersion}, 0, [](BoardConfig &c) {
        c.modeParamMask[0][e_TurntableDeadZone] = 1;
        c.modeParam[0][e_TurntableDeadZone] = 9;
        c.modeParamMask[2][e_TurntableDeadZone] = 0;
        c.modeParam[2][e_TurntableDeadZone] = 8;
    });
    QVERIFY(reconnect({board}));

    const int global = byName<QComboBox>(w, "ComboBoxTurntableDeadZone")->currentIndex();
    QCOMPARE(global, 5 - 2);
    QVERIFY(deadZoneCheck(w, 0)->isChecked());
    QCOMPARE(deadZoneCombo(w, 2)->currentIndex(), global);
    QCOMPARE(deadZoneCombo(w, 0)->currentIndex(), global);
    {
        QMutexLocker lock(&w->workerOf(0)->ioMutex);
        // Mode 2's own value stays; mode 0, the run mode, takes the global one.
        QCOMPARE(w->workerOf(0)->modeParam[2][e_TurntableDeadZone], quint16(8));
        QCOMPARE(w->workerOf(0)->modeParam[0][e_TurntableDeadZone], quint16(5));
    }
    QCOMPARE(board->config().modeParam[0][e_TurntableDeadZone], quint16(9));
    QCOMPARE(writeRequestCount(*board), 0);
}

void TestWindowRefresh::signalsBlocked()
{
    // First the opposite of what the boards will hold, so both radio pairs
    // change: 1P's turntable as buttons, 2P's as analogs.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, 2, [](BoardConfig &c) { c.modeKeyMap[3][9] = 0; });
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 2, [](BoardConfig &c) { c.modeKeyMap[3][9] = 1; });
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    TestWindow *w = window();
    QVERIFY(byName<QRadioButton>(w, "radioButton1PBtn")->isChecked());
    QVERIFY(byName<QRadioButton>(w, "radioButton2Panalogs")->isChecked());

    // Only the controller-mode radios are set unblocked: their slots react
    // to clicks, which a refresh never makes.
    const QList<QObject *> unblocked = {byName<QRadioButton>(w, "radioButton1Panalogs"), byName<QRadioButton>(w, "radioButton1PBtn"),
                                        byName<QRadioButton>(w, "radioButton2Panalogs"), byName<QRadioButton>(w, "radioButton2PBtn")};
    QList<QPair<QObject *, std::shared_ptr<QSignalSpy>>> spies;
    for (QComboBox *combo : w->findChildren<QComboBox *>())
        spies.append({combo, std::make_shared<QSignalSpy>(combo, QOverload<int>::of(&QComboBox::currentIndexChanged))});
    for (QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
        if (button->isCheckable() || qobject_cast<ElaToggleSwitch *>(button))
            spies.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::toggled)});
        spies.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked)});
    }
    for (QSlider *slider : w->findChildren<QSlider *>())
        spies.append({slider, std::make_shared<QSignalSpy>(slider, &QSlider::valueChanged)});

    // Found again with their own values: the whole reconnection, its
    // refreshes among them, emits nothing else.
    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, 2);
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 2);
    QVERIFY(reconnect(boards));
    int radioSignals = 0;
    for (const auto &[object, spy] : spies) {
        if (spy->isEmpty())
            continue;
        QVERIFY2(unblocked.contains(object) && spy->signal().contains("toggled"),
                 qPrintable(object->objectName() + QLatin1Char(' ') + QString::fromLatin1(spy->signal())));
        radioSignals += spy->count();
    }
    // Seed 0 (1P) shows analogs, seed 1 (2P) buttons: both pairs changed.
    QVERIFY(radioSignals >= 4);
    QVERIFY(byName<QRadioButton>(w, "radioButton1Panalogs")->isChecked());
    QVERIFY(byName<QRadioButton>(w, "radioButton2PBtn")->isChecked());
}

void TestWindowRefresh::valuesNoControlItemFits()
{
    // First the boards' light style "Trigger": both colour buttons shown.
    const QList<BoardPtr> boards = addConfiguredBoards(DEV_DOUBLE, kDistinctPair, 2);
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    TestWindow *w = window();
    QVERIFY(!byName<QPushButton>(w, "Btn1pLeftColor")->isHidden());
    const QString before = byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet();
    QCOMPARE(before, sheetOf(distinctiveBoard(0, 2, 0).turntableRgb[0]));

    // Found again, the boards hold light styles past the five their colour
    // blocks have and a global dead zone of 1 below its minimum of 2, with
    // the dead-zone boxes of mode 2 ticked: the worker takes the blocks as
    // they come. Their seeds are swapped, so other values come too.
    for (int side = 0; side < 2; ++side) {
        configureBoard(*boards.at(side), {side, 1 - side, quint8(side), kDoubleVersion}, 2, [side](BoardConfig &c) {
            c.globalParam[e_TurntableLightStyle] = side == 0 ? 7 : 5;
            c.globalParam[e_TurntableDeadZone] = 1;
            c.modeParamMask[2][e_TurntableDeadZone] = 1;
            c.modeParam[2][e_TurntableDeadZone] = quint16(6 + side);
        });
    }
    QVERIFY(reconnect(boards));

    for (QPushButton *button : {byName<QPushButton>(w, "Btn1pLeftColor"), byName<QPushButton>(w, "Btn1pRightColor"),
                                byName<QPushButton>(w, "Btn2pLeftColor"), byName<QPushButton>(w, "Btn2pRightColor")})
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));
    QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet(), before);
    // Past the combo's items, or below its minimum: no current item.
    QCOMPARE(byName<QComboBox>(w, "ComboBox1PTurntableLightStyle")->currentIndex(), -1);
    QCOMPARE(byName<QComboBox>(w, "ComboBox2PTurntableLightStyle")->currentIndex(), -1);
    QCOMPARE(byName<QComboBox>(w, "ComboBoxTurntableDeadZone")->currentIndex(), -1);
    for (int entry : {2, 6 + 2}) {
        QVERIFY(deadZoneCheck(w, entry)->isChecked());
        QCOMPARE(deadZoneCombo(w, entry)->currentIndex(), -1);
        QVERIFY(!deadZoneCombo(w, entry)->isEnabled());
    }
    for (quint8 side = 0; side < 2; ++side) {
        QMutexLocker lock(&w->workerOf(side)->ioMutex);
        // Nothing stored: not min - 1, not 65535.
        QCOMPARE(w->workerOf(side)->modeParam[2][e_TurntableDeadZone], quint16(6 + side));
    }
    // The rest of the refresh went on: the 2P board, seed 0 now, reported last.
    QCOMPARE(byName<QComboBox>(w, "comboBoxSleep")->currentIndex(), int(distinctiveBoard(0, 2, 1).sleep));
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequestCount(*board), 0);
}
void TestWindowRefresh::lightBarSlotOutsideTheBlocks()
{
    // First a stored slot in the block: index 1 shows the slot's colour.
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    configureBoard(*board, {0, 0, 0, kPlusVersion}, 2);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QPushButton *colour = byName<QPushButton>(w, "Btn1pLeftColor_2");
    QCOMPARE(byName<QComboBox>(w, "ComboBoxLightBar")->currentIndex(), kBarSlot);
    QVERIFY(!colour->isHidden());
    QCOMPARE(colour->styleSheet(), colourButtonStyleSheet(255, 0, 255));

    // Then the board holds slot 3 with a minimum of 2: the combo's index is
    // 1 again, the slot has no colour block, the button hides unpainted.
    configureBoard(*board, {0, 0, 0, kPlusVersion}, 2, [](BoardConfig &c) {
        c.globalParam[e_LightBarStyle] = 3;
        c.globalParamMin[e_LightBarStyle] = 2;
    });
    QVERIFY(reconnect({board}));
    QCOMPARE(byName<QComboBox>(w, "ComboBoxLightBar")->currentIndex(), 1);
    QVERIFY(colour->isHidden());
    QCOMPARE(colour->styleSheet(), colourButtonStyleSheet(255, 0, 255));
}

void TestWindowRefresh::runModeNotRead()
{
    // The 1P board runs mode 3, the 2P board mode 2 and reports last: the
    // selector and the page show mode 2. On mode 3 the 1P column follows
    // its global reverse dead zone and nothing else.
    constexpr int kOwnMode = 3;
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    const ConfigTweak ownPage = [](BoardConfig &c) {
        c.runMode = kOwnMode;
        for (int index : {e_TurntablReverseTimeInterval, e_TurntableDeadZone})
            c.modeParamMask[kOwnMode][index] = 0;
        c.modeParamMask[kOwnMode][e_TurntableReserveDeadZone] = 1;
    };
    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, kOwnMode, ownPage);
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 2);
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    TestWindow *w = window();
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), 2);
    QVERIFY(reserveDeadZoneCheck(w, kOwnMode)->isChecked());
    const int slider = reverseTimeSlider(w, kOwnMode)->value();
    const int combo = deadZoneCombo(w, kOwnMode)->currentIndex();

    // Found again, the 1P board sends a run mode no mode has, which its
    // worker refuses: its record keeps mode 3 from the earlier read, and
    // the board reports last with other values everywhere.
    configureBoard(*boards.at(0), {0, 2, 0, kDoubleVersion}, 7, [&ownPage](BoardConfig &c) {
        ownPage(c);
        c.runMode = 7;
    });
    tips.clear();
    tips.answer = kNoAnswer;
    QVERIFY(reconnect(boards, 1));
    QCOMPARE(tips.keys(), QStringList{TipKey::ReadParam_hint1});
    QCOMPARE(paramsReadOrder().mid(2), (QList<int>{1, 0}));

    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), 2);
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->currentIndex(), 2);
    QCOMPARE(reverseTimeSlider(w, kOwnMode)->value(), slider);
    QCOMPARE(deadZoneCombo(w, kOwnMode)->currentIndex(), combo);
    // The follow step still moves the widget; it stores nothing.
    const DistinctiveBoard now = distinctiveBoard(2, 7, 0);
    QCOMPARE(reserveDeadZoneCombo(w, kOwnMode)->currentIndex(),
             int(now.globalParam[e_TurntableReserveDeadZone] - now.globalParamMin[e_TurntableReserveDeadZone]));
    QCOMPARE(reserveDeadZoneCombo(w, kOwnMode)->currentIndex(),
             byName<QComboBox>(w, "ComboBoxTurntableReserveDeadZone")->currentIndex());
    {
        QMutexLocker lock(&w->workerOf(0)->ioMutex);
        QCOMPARE(w->workerOf(0)->run_mod, quint8(kOwnMode));
        QCOMPARE(w->workerOf(0)->modeParam[kOwnMode][e_TurntableReserveDeadZone],
                 now.modeParam[kOwnMode][e_TurntableReserveDeadZone]);
    }
    // What does not depend on the mode was refreshed.
    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(), int(now.globalParam[e_ReleaseTime]));
    QCOMPARE(byName<QComboBox>(w, "comboBoxBtnMap_11")->currentIndex(), int(now.modeKeyMap[5][21]) - 31);
    QVERIFY(!byName<QTabWidget>(w, "tabWidget")->tabBar()->isEnabled());
}

void TestWindowRefresh::roleConflictLeavesOnlyTheFollowStep()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    configureBoard(*board, {0, 0, 0, kSingleVersion}, 2);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // The user takes the global hold time to its end (the board's 230);
    // mode 4's box is ticked, so its slider follows.
    QSlider *globalHold = byName<QSlider>(w, "horizontalSliderTurntableHoldTime");
    QVERIFY(holdTimeCheck(w, 4)->isChecked());
    QTest::keyClick(globalHold, Qt::Key_End);
    QCOMPARE(globalHold->value(), 230);
    QCOMPARE(holdTimeSlider(w, 4)->value(), 230);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    const int release = byName<QSlider>(w, "horizontalSliderReleaseTime")->value();
    const int sleep = byName<QComboBox>(w, "comboBoxSleep")->currentIndex();
    const QString key = keyEdit(w, 0, 0)->text();

    // Found again, the board reports a role that is neither 1P nor 2P: the
    // role check opens a conflict at its connection, before its read is
    // handled. Its ranges still apply: hold time up to 200, clamped
    // without a signal; the labels show the clamped values.
    configureBoard(*board, {0, 1, 2, kSingleVersion}, 2, [](BoardConfig &c) { c.globalParamMax[e_TurntableHoldTime] = 200; });
    tips.clear();
    QVERIFY(reconnect({board}));
    QCOMPARE(tips.keys(), QStringList{TipKey::Tips_Blank_Conflict});

    // Only the follow step ran: the per-mode slider and its label show the
    // global slider's clamped value, the global label its slider's; the
    // rest stays.
    QCOMPARE(globalHold->value(), 200);
    QCOMPARE(holdTimeSlider(w, 4)->value(), 200);
    QCOMPARE(holdTimeLabel(w, 4)->text(), QStringLiteral("200ms"));
    QCOMPARE(byName<QLabel>(w, "labelTurntableHoldTime")->text(), QStringLiteral("200ms"));
    QCOMPARE(labelOffItsSlider(w), QString());
    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(), release);
    QCOMPARE(byName<QComboBox>(w, "comboBoxSleep")->currentIndex(), sleep);
    QCOMPARE(keyEdit(w, 0, 0)->text(), key);
}

void TestWindowRefresh::openComparisonLeavesOnlyTheFollowStep()
{
    // The boards differ: at the 2P board's read the comparison asks. While
    // the question is open a hot-plug pass finds both boards again, now with
    // other values and a hold-time minimum above the value shown.
    const QList<BoardPtr> boards = addConfiguredBoards(DEV_DOUBLE, kDistinctPair, 2);
    const int shownHold = distinctiveBoard(0, 2, 0).globalParam[e_TurntableHoldTime];
    int release = -1;
    int sleep = -1;
    QString key;
    bool rescanned = false;
    tips.holdNextUntil([&] {
        TestWindow *w = window();
        if (!rescanned) {
            rescanned = true;
            release = byName<QSlider>(w, "horizontalSliderReleaseTime")->value();
            sleep = byName<QComboBox>(w, "comboBoxSleep")->currentIndex();
            key = keyEdit(w, 0, 0)->text();
            for (int side = 0; side < 2; ++side) {
                configureBoard(*boards.at(side), {side, side + 2, quint8(side), kDoubleVersion}, 2, [](BoardConfig &c) {
                    c.globalParamMin[e_TurntableHoldTime] = 20;
                });
            }
            plugIn();
        }
        return passes->listed >= 2 && w->sidesRefreshed() == 3;
    });
    QVERIFY(openConnected(boards));
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QTRY_COMPARE(tips.openNow, 0);
    QVERIFY(rescanned);
    QCOMPARE(tips.choices, 1);

    TestWindow *w = window();
    QCOMPARE(release, int(distinctiveBoard(0, 2, 0).globalParam[e_ReleaseTime]));
    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(), release);
    QCOMPARE(byName<QComboBox>(w, "comboBoxSleep")->currentIndex(), sleep);
    QCOMPARE(keyEdit(w, 0, 0)->text(), key);
    // The hold time shown lay below the new minimum: the slider and its
    // label show the clamped value.
    QVERIFY(shownHold < 20);
    QCOMPARE(byName<QSlider>(w, "horizontalSliderTurntableHoldTime")->value(), 20);
    QCOMPARE(byName<QLabel>(w, "labelTurntableHoldTime")->text(), QStringLiteral("20ms"));
    QCOMPARE(labelOffItsSlider(w), QString());
    QCOMPARE(holdTimeSlider(w, 4)->value(), 20);
    QCOMPARE(holdTimeLabel(w, 4)->text(), QStringLiteral("20ms"));
    // The question's answer came after both boards were found again: nothing is copied.
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequestCount(*board), 0);
}

void TestWindowRefresh::sliderRanges()
{
    const QList<BoardPtr> boards = addConfiguredBoards(DEV_DOUBLE, kDistinctPair, 2);
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    TestWindow *w = window();
    QSlider *release = byName<QSlider>(w, "horizontalSliderReleaseTime");
    QSlider *hold = byName<QSlider>(w, "horizontalSliderTurntableHoldTime");
    // The user takes the hold time to its end, the boards' 230.
    QTest::keyClick(hold, Qt::Key_End);
    QCOMPARE(hold->value(), 230);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QSignalSpy moved(hold, &QSlider::valueChanged);

    // What the window shows right after it handled the 1P board's next
    // connection, before that board's read is refreshed.
    struct Shown
    {
        int releaseMin = -1, releaseMax = -1, holdValue = -1, resisHoldMin = -1, lightBarMax = -1, brightnessMax = -1,
            pwmMax = -1;
        QString holdLabel, labelOff;
    } shown;
    const QMetaObject::Connection watch = connect(
        w->workerOf(0), &UsbHandleThread::SendExecuteResult, this, [&shown, w, release, hold](quint8 code, quint8, quint32) {
            if (code != EXEC_CONNECTED || shown.releaseMin >= 0)
                return;
            shown = {release->minimum(), release->maximum(), hold->value(), resisHoldTimeSlider(w, 5)->minimum(),
                     byName<QSlider>(w, "horizontalSliderLightBarBrightness")->maximum(),
                     byName<QSlider>(w, "horizontalSliderTurntableBrightness")->maximum(),
                     byName<QSlider>(w, "horizontalSliderTurntablePWMReserveStartTime")->maximum(),
                     byName<QLabel>(w, "labelTurntableHoldTime")->text(), labelOffItsSlider(w)};
        });
    // Found again: the 1P board's hold time ends at 200, the 2P board's
    // release time runs from 3 to 90; the 1P board connects first.
    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, 2, [](BoardConfig &c) { c.globalParamMax[e_TurntableHoldTime] = 200; });
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 2, [](BoardConfig &c) {
        c.globalParamMin[e_ReleaseTime] = 3;
        c.globalParamMax[e_ReleaseTime] = 90;
    });
    const bool connected = reconnect(boards);
    disconnect(watch);
    QVERIFY(connected);

    QCOMPARE(shown.releaseMin, 1);
    QCOMPARE(shown.releaseMax, 200);
    // Clamped to the new maximum without a signal; every label shows its
    // slider's value before the read is refreshed.
    QCOMPARE(shown.holdValue, 200);
    QCOMPARE(shown.holdLabel, QStringLiteral("200ms"));
    QCOMPARE(shown.labelOff, QString());
    QCOMPARE(shown.resisHoldMin, 5);
    QCOMPARE(shown.lightBarMax, 240);
    QCOMPARE(shown.brightnessMax, 100);
    // The PWM sliders keep the form's ranges.
    QCOMPARE(shown.pwmMax, 500);
    QVERIFY(moved.isEmpty());
    // Worker 1's bounds stand last.
    QCOMPARE(release->minimum(), 3);
    QCOMPARE(release->maximum(), 90);
}

void TestWindowRefresh::perModeEditsStoreIntoTheRunModeBlocks()
{
    // 1P runs mode 2, 2P mode 3 with a resolution minimum of 4; both pages'
    // resolution boxes and the 2P dead-zone box of mode 3 are unticked.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    configureBoard(*boards.at(0), {0, 0, 0, kDoubleVersion}, 2, [](BoardConfig &c) { c.modeParamMask[2][e_TurntableResolution] = 0; });
    configureBoard(*boards.at(1), {1, 1, 1, kDoubleVersion}, 3, [](BoardConfig &c) {
        c.modeParamMask[3][e_TurntableResolution] = 0;
        c.globalParamMin[e_TurntableResolution] = 4;
    });
    tips.answer = kNoAnswer;
    QVERIFY(openConnected(boards));
    TestWindow *w = window();
    QVERIFY(resolutionCombo(w, 3)->isEnabled());
    QVERIFY(deadZoneCombo(w, 6 + 3)->isEnabled());

    // Resolution: every board's run-mode block, item plus that board's minimum.
    QVERIFY(resolutionCombo(w, 3)->currentIndex() != 1);
    resolutionCombo(w, 3)->setCurrentIndex(1);
    // A 2P column combo: the 2P board's run-mode block only.
    deadZoneCombo(w, 6 + 3)->setCurrentIndex(3);
    const DistinctiveBoard one = distinctiveBoard(0, 2, 0);
    {
        QMutexLocker lock0(&w->workerOf(0)->ioMutex);
        QMutexLocker lock1(&w->workerOf(1)->ioMutex);
        QCOMPARE(w->workerOf(0)->modeParam[2][e_TurntableResolution], quint16(1 + 1));
        QCOMPARE(w->workerOf(1)->modeParam[3][e_TurntableResolution], quint16(1 + 4));
        QCOMPARE(w->workerOf(1)->modeParam[3][e_TurntableDeadZone], quint16(3 + 2));
        QCOMPARE(w->workerOf(0)->modeParam[2][e_TurntableDeadZone], one.modeParam[2][e_TurntableDeadZone]);
        // The masks are not touched.
        QCOMPARE(w->workerOf(0)->modeParamMask[2][e_TurntableResolution], quint8(0));
        QCOMPARE(w->workerOf(0)->modeParamMask[2][e_TurntableDeadZone], one.modeParamMask[2][e_TurntableDeadZone]);
    }
    // The mode-parameter writes bring the blocks to the boards.
    QTRY_COMPARE_WITH_TIMEOUT(boards.at(1)->config().modeParam[3][e_TurntableDeadZone], quint16(3 + 2), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(boards.at(0)->config().modeParam[2][e_TurntableResolution], quint16(1 + 1), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(boards.at(1)->config().modeParam[3][e_TurntableResolution], quint16(1 + 4), kWaitMs);
    QCOMPARE(boards.at(0)->config().modeParam[2][e_TurntableDeadZone], one.modeParam[2][e_TurntableDeadZone]);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);

    // Found again, the 1P board does not answer the read of its run mode
    // and the 2P board is gone: neither block takes the next edit.
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    boards.at(0)->setReplyFault(CMD_SYNC_RUN_MODE, refused);
    SimulatedBus::instance().unplug(boards.at(1));
    QVERIFY(reconnect({boards.at(0)}));
    QCOMPARE(w->sidesStarted(), quint8(1));
    resolutionCombo(w, 3)->setCurrentIndex(0);
    {
        QMutexLocker lock0(&w->workerOf(0)->ioMutex);
        QMutexLocker lock1(&w->workerOf(1)->ioMutex);
        QCOMPARE(w->workerOf(0)->modeParam[2][e_TurntableResolution], quint16(1 + 1));
        QCOMPARE(w->workerOf(1)->modeParam[3][e_TurntableResolution], quint16(1 + 4));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QCOMPARE(boards.at(0)->config().modeParam[2][e_TurntableResolution], quint16(1 + 1));
}

void TestWindowRefresh::tailSwitchesAndEditors()
{
    // Seed 1: button lights off, turntable lights on.
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    configureBoard(*board, {0, 1, 0, kPlusVersion}, 2);
    TestWindow *w = openWindow();
    QSignalSpy restarts(buttonLightPowerSwitch(w), &ElaToggleSwitch::toggled);
    QVERIFY(waitConnected());
    QVERIFY(!buttonLightPowerSwitch(w)->isToggled());
    QVERIFY(turntableLightPowerSwitch(w)->isToggled());

    // The debug parameters go to the board, which never sends them back.
    // Their editors are kept hidden by the window; keys reach them all the
    // same: a value with Enter in each, then typing over them unsent.
    for (int i = 0; i < 8; ++i) {
        ElaLineEdit *edit = debugParamEdit(w, i);
        edit->clear();
        QTest::keyClicks(edit, QString::number(200 + i));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(board->config().extParam[7], quint8(207), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    for (int i = 0; i < 8; ++i)
        QTest::keyClicks(debugParamEdit(w, i), QStringLiteral("9"));

    // Seed 0, found again: the switches turn, the editors show the record.
    configureBoard(*board, {0, 0, 0, kPlusVersion}, 2);
    QVERIFY(reconnect({board}));
    QVERIFY(buttonLightPowerSwitch(w)->isToggled());
    QVERIFY(!turntableLightPowerSwitch(w)->isToggled());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(debugParamEdit(w, i)->text(), QString::number(200 + i));
    QVERIFY(restarts.isEmpty());
}

void TestWindowRefresh::screenshotsWhenAsked_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("double") << int(DEV_DOUBLE) << "double";
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << "model1";
    QTest::newRow("single") << int(DEV_SINGLE) << "model4";
}

void TestWindowRefresh::screenshotsWhenAsked()
{
    const QString dir = Screenshots::askedPictureDir("VELTRIX_VIEW_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_VIEW_SHOTS_DIR not set");
    QFETCH(int, kind);
    QFETCH(QString, name);
    const auto save = [this, &dir](const QString &picture) {
        QApplication::processEvents();
        QVERIFY(window()->grab().save(QDir(dir).filePath(picture + QStringLiteral(".png"))));
    };

    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    if (kind == DEV_DOUBLE)
        save(QStringLiteral("disconnected"));
    const QString version = kind == DEV_DOUBLE ? kDoubleVersion : kind == DEV_SINGLE ? kSingleVersion : kPlusVersion;
    const QVector<BoardSide> sides = kind == DEV_DOUBLE ? QVector<BoardSide>{{0, 0, 0, version}, {1, 1, 1, version}}
                                                   : QVector<BoardSide>{{0, 0, 0, version}};
    const QList<BoardPtr> boards = addConfiguredBoards(kind, sides, 2);
    tips.answer = kNoAnswer;
    QVERIFY(reconnect(boards));
    save(name + QStringLiteral("-mode2"));
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(2);
    save(name + QStringLiteral("-light"));
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(1);
    if (kind == DEV_DOUBLE) {
        save(name + QStringLiteral("-turntable"));
        return;
    }
    // The keyboard page is mode 4's: the board runs it when found again.
    configureBoard(*boards.first(), sides.first(), 4);
    QVERIFY(reconnect(boards));
    save(name + QStringLiteral("-keyboard"));
}

QTEST_MAIN(TestWindowRefresh)
#include "tst_windowrefresh.moc"
