// The window's layout by device model and its connected look, on a window
// whose workers' records the test fills (no connection).

#include "windowrecordfixture.h"

#include "devicekind.h"
#include "devicelayout.h"
#include "elaapplication.h"
#include "elatoggleswitch.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

using namespace WindowWidgets;

using namespace WindowRecords;

namespace {

// Both sheets are built during static initialisation, before QTEST_MAIN has created the
// application object, so sideIndicatorSheet() must not need one. The tests compare labels with the
// production sheets, so a restyling there needs no edit here.
const QString kActiveSide = DeviceLayout::sideIndicatorSheet(true);
const QString kInactiveSide = DeviceLayout::sideIndicatorSheet(false);

// Widgets whose visibility the model decides, with the models showing them.
struct ShownBy
{
    // The object name in the form. It is both the lookup key for widget() and the message printed
    // when the row fails.
    const char *name;
    // Model numbers for which the widget must not be hidden. A number left out is a claim too: for
    // that model the widget must be hidden.
    QVector<int> models;
};

// layoutByModel() runs the whole table for each model from 0 to 4, so every row is checked in both
// directions. For example, lineEdit_4 with {0, 4} must be showing for models 0 and 4 and hidden
// for 1, 2 and 3. A widget whose visibility changes for one model needs its list edited here.
const ShownBy kShownBy[] = {
    {"BtnSet1p2P", {0}},
    {"BtnSet1P", {1, 2, 3, 4}},
    {"BtnSet2P", {1, 2, 3, 4}},
    {"groupBox_9", {0}},
    {"groupBox_5", {0}},
    {"labelB8", {0}},
    {"labelB14", {0}},
    {"label2PTurntable", {0}},
    {"lineEdit_3", {0}},
    {"lineEdit_4", {0, 4}},
    {"labelFN1", {0, 4}},
    {"labelFN2", {0}},
    {"label_52", {0}},
    {"labelMapA_5", {0}},
    {"groupBox_15", {0, 4}},
    {"groupBox_17", {0, 4}},
    {"groupBox_10", {0, 4}},
    {"label_79", {0, 4}},
    {"label_80", {0}},
    {"ComboBoxLightBar", {1}},
    {"label_276", {1}},
    {"Btn1pLeftColor_2", {1}},
    {"labelButtonBrightness_3", {1, 2, 3}},
    {"labelButtonBrightness_2", {1, 2, 3}},
    {"ComboBoxTurnTableRotation", {0, 4}},
    {"label_89", {0, 4}},
    {"horizontalSliderLightBarBrightness", {0, 4}},
    {"label_309", {0}},
    {"Btn2pRightColor", {0}},
    {"label_101", {0, 4}},
    {"ComboBoxTurnTableRotation_1", {0, 4}},
    {"checkBoxTurntableResDeadZone_6", {0, 4}},
    {"label_14", {0}},
    {"horizontalSliderTurntableResisHoldTime_3", {0}},
    {"label_132", {0}},
    {"checkBoxHIDturntableResistance", {0, 4}},
    {"checkBoxLR2Turntable2", {0}},
    {"checkBoxE1E4", {0, 1, 2, 3}},
    {"lineEditKeyboardMap2p_1", {0}},
    {"btnKeyboardClear2p_7", {0}},
    {"label_289", {0, 4}},
    {"btnKeyboardBindFN2", {0}},
    {"comboBoxBtnMap2P_1", {0}},
    {"comboBoxBtnMap_10", {0, 4}},
    {"comboBoxBtnMap2P_10", {0}},
    // Left as the form has them by every model.
    {"comboBoxBtnMap2P_8", {0, 1, 2, 3, 4}},
    {"groupBox_7", {0, 1, 2, 3, 4}},
};

// The widget's own flag, whatever its parents say.
bool ownEnabled(const QWidget *widget)
{
    // Qt sets WA_ForceDisabled when the widget itself was disabled, not when it is only greyed out
    // through a disabled parent. isEnabled() mixes the two, so it could not tell whether
    // SetConnectedStyle() reached a control inside a disabled box.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Keeps the order of the labels, so a comparison with a list of points also catches two labels
// that swapped places. The points are relative to each label's parent.
QVector<QPoint> positionsOf(const QList<QLabel *> &labels)
{
    QVector<QPoint> points;
    for (QLabel *label : labels)
        points << label->pos();
    return points;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and around each of its data rows, so
// every row starts with a new, disconnected window. A slot ending in _data supplies the rows for
// the slot of the same name without that ending.
class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void disconnectedAtStart();
    void layoutByModel_data();
    void layoutByModel();
    void doubleAfterSingle_data();
    void doubleAfterSingle();
    void noEntryChangesNothing_data();
    void noEntryChangesNothing();
    void connectedStyleOneSide();
    void connectedStyleOtherSideStays();
    void connectedStyleWithNothingConnected();
    void connectedStyleSingleBoard();
    void weightLevelsBox_data();
    void weightLevelsBox();
    void captions_data();
    void captions();
    void captionsAfterTwoAdjustments();

private:
    // Side 0 (and for a double controller side 1, the other role) become
    // connected boards of `model`; the entry is current; the window is
    // given what EXEC_CONNECTED and EXEC_PARAMS_READ give it.
    void connectModel(int model, int role);
    // Looks a widget up by object name. It does not return null, so callers use the result
    // directly.
    QWidget *widget(const char *name) const;

    // Filled by init() and emptied by cleanup(); valid only between the two.
    std::unique_ptr<TestWindow> m_window;
};

void TestWindowLayout::initTestCase()
{
    // Runs once, ahead of the first init(), so the application object is set up before any window
    // is built.
    ElaApplication::instance()->init();
}

void TestWindowLayout::init()
{
    m_window = std::make_unique<TestWindow>();
    // The scan is silenced before the window is shown, so that the records the test fills are the
    // only source of devices. If this check fails, QtTest does not run the test function.
    QVERIFY(silenceScan(*m_window));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWindowLayout::cleanup()
{
    // Destroys the window with its records and entries, so no layout, caption or style carries
    // over into the next row.
    m_window.reset();
}

QWidget *TestWindowLayout::widget(const char *name) const
{
    // Searches all descendants, not just direct children. A missing name ends the whole run
    // through qFatal(), because carrying on would mean dereferencing null in the middle of a test.
    QWidget *found = m_window->findChild<QWidget *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// The order matters. The records come first, because the style and caption steps depend on which
// boards are connected. The entry must be current before ApplyDeviceLayout(), which changes
// nothing without one.
void TestWindowLayout::connectModel(int model, int role)
{
    connectBoard(*m_window, 0, model, quint8(role));
    // A double controller takes both sides, with opposite roles: role 1 on side 0 gives 1 - 1 = 0
    // on side 1. Other models leave side 1 unconnected.
    if (model == DEV_DOUBLE)
        connectBoard(*m_window, 1, DEV_DOUBLE, quint8(1 - role));
    m_window->deviceKind = model;
    showEntry(*m_window, model, role);
    m_window->ShowConnectionState(true);
    m_window->SetConnectedStyle(true, quint8(role));
    m_window->AdjustSingleBoardCaptions();
    m_window->ApplyDeviceLayout();
}

// Pins the state of a window to which no board was ever given. The other tests start from here, so
// a failure in this one can explain failures further down.
void TestWindowLayout::disconnectedAtStart()
{
    TestWindow &w = *m_window;
    QCOMPARE(byName<QLabel>(&w, "label_97")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(byName<QLabel>(&w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(false));
    QVERIFY(byName<QTabWidget>(&w, "tabWidget")->isHidden());
    QVERIFY(byName<QTabWidget>(&w, "tabWidgetGlobal")->isHidden());
    QVERIFY(byName<QGroupBox>(&w, "groupBox_6")->isHidden());
    QVERIFY(byName<QGroupBox>(&w, "groupBox_10")->isHidden());
    QVERIFY(!byName<QTabWidget>(&w, "tabWidgetGlobal")->isEnabled());
    QVERIFY(!byName<QComboBox>(&w, "comboBox")->isEnabled());
    QVERIFY(!byName<QPushButton>(&w, "BtnChangeModeBtn")->isEnabled());
    QVERIFY(!byName<QGroupBox>(&w, "groupBox_21")->isEnabled());
    QVERIFY(!byName<QGroupBox>(&w, "groupBox_7")->isEnabled());
    QVERIFY(!byName<QPushButton>(&w, "Btn2pLeftColor")->isEnabled());
    // Index 11 is the last of the twelve entries, 0 to 11, that are switched together with a side.
    QVERIFY(!bindButton(&w, 0, 11)->isEnabled());
    QVERIFY(!btnMapCombo(&w, 1, 11)->isEnabled());
    // The thirteenth map combo is in neither set.
    QVERIFY(btnMapCombo(&w, 0, 12)->isEnabled());
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kInactiveSide);
    QCOMPARE(sideLabel(&w, 1)->styleSheet(), kInactiveSide);
    QCOMPARE(w.currentDeviceEntry(), nullptr);
}

void TestWindowLayout::layoutByModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("role");
    // Five models times two roles give ten rows. The plain numbers are the ones kShownBy lists, so
    // a new model needs a wider range here and a decision in each row of that table.
    for (int model = 0; model <= 4; ++model) {
        for (int role = 0; role <= 1; ++role)
            QTest::addRow("model %d, role %d", model, role) << model << role;
    }
}

// Checks everything connectModel() leaves behind for one model and role: banner, visibility,
// positions and captions. Positions fall into two groups, the double controller's and one shared
// by all the other models.
void TestWindowLayout::layoutByModel()
{
    QFETCH(int, model);
    QFETCH(int, role);
    connectModel(model, role);
    TestWindow &w = *m_window;
    const bool isDouble = model == DEV_DOUBLE;

    // The model number is the index into the display names, so the list must stay in the order of
    // the model numbers.
    QCOMPARE(byName<QLabel>(&w, "label_97")->text(), DeviceDisplayNames2.at(model));
    QCOMPARE(byName<QLabel>(&w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(true));

    // The two sides must differ: a listed model needs isHidden() to be false, an unlisted one
    // needs it to be true. For BtnSet1p2P and model 1, contains() is false and so the button has
    // to be hidden.
    for (const ShownBy &row : kShownBy)
        QVERIFY2(widget(row.name)->isHidden() != row.models.contains(model), row.name);

    // Positions.
    const QList<QLabel *> extraKeys = {byName<QLabel>(&w, "labelE1"), byName<QLabel>(&w, "labelE2"), byName<QLabel>(&w, "labelE3"), byName<QLabel>(&w, "labelE4")};
    const QList<QLabel *> lowerKeys = {byName<QLabel>(&w, "labelB1"), byName<QLabel>(&w, "labelB3"), byName<QLabel>(&w, "labelB5"), byName<QLabel>(&w, "labelB7")};
    const QList<QLabel *> upperKeys = {byName<QLabel>(&w, "labelB2"), byName<QLabel>(&w, "labelB4"), byName<QLabel>(&w, "labelB6")};
    const QList<QWidget *> rightHand = {byName<QGroupBox>(&w, "groupBox_21"), byName<QGroupBox>(&w, "groupBox_34"), byName<QGroupBox>(&w, "groupBox_36"),
                                        byName<QGroupBox>(&w, "groupBox_33"), byName<QGroupBox>(&w, "groupBox_19"), byName<QGroupBox>(&w, "groupBox_20")};
    if (isDouble) {
        // The double controller uses the form's own positions; E1 to E4 are key labels 14 to 17.
        QCOMPARE(positionsOf(extraKeys), QVector<QPoint>({keyLabelHome(&w, 14), keyLabelHome(&w, 15), keyLabelHome(&w, 16),
                                                          keyLabelHome(&w, 17)}));
        QCOMPARE(byName<QLabel>(&w, "labelB1")->pos(), keyLabelHome(&w, 0));
        QCOMPARE(byName<QLabel>(&w, "label1PTurntable")->pos(), QPoint(10, 130));
        QCOMPARE(byName<QLabel>(&w, "label_51")->pos(), QPoint(180, 30));
        QCOMPARE(byName<QLabel>(&w, "labelMapA_3")->geometry(), QRect(180, 50, 151, 23));
        for (QWidget *box : rightHand)
            QCOMPARE(box->pos(), QPoint(1245, 10));
    } else {
        // On the other models the keys sit 35 pixels apart in each row. The upper row starts 15
        // pixels right of the lower one, 225 against 210, which puts its three keys between the
        // lower four.
        QCOMPARE(positionsOf(extraKeys), QVector<QPoint>({{205, 60}, {240, 60}, {275, 60}, {310, 60}}));
        QCOMPARE(positionsOf(upperKeys), QVector<QPoint>({{225, 110}, {260, 110}, {295, 110}}));
        QCOMPARE(positionsOf(lowerKeys), QVector<QPoint>({{210, 165}, {245, 165}, {280, 165}, {315, 165}}));
        // Of the positions checked here, only this one depends on the role: the turntable label
        // goes to the right of the keys for role 1 and to the left for role 0.
        QCOMPARE(byName<QLabel>(&w, "label1PTurntable")->pos(), role == 1 ? QPoint(360, 125) : QPoint(130, 125));
        QCOMPARE(byName<QLabel>(&w, "label_51")->pos(), QPoint(20, 95));
        // The field is twice as wide here as in the double layout, 302 against 151 pixels.
        // doubleAfterSingle() relies on the difference.
        QCOMPARE(byName<QLabel>(&w, "labelMapA_3")->geometry(), QRect(20, 115, 302, 23));
        // The right-hand boxes share one position and move together, 360 pixels to the left of
        // their place for the double controller (1245 - 885).
        for (QWidget *box : rightHand)
            QCOMPARE(box->pos(), QPoint(885, 10));
    }

    // What the user sees: a child of a hidden box is not hidden itself.
    QVERIFY(!byName<QComboBox>(&w, "ComboBoxTurntableDeadZone_7")->isHidden());
    // isVisibleTo() also follows the parents up to the window, so a box hidden by the layout
    // counts here even though the combo box itself was never hidden.
    QCOMPARE(byName<QComboBox>(&w, "ComboBoxTurntableDeadZone_7")->isVisibleTo(&w), isDouble);
    QCOMPARE(byName<QComboBox>(&w, "ComboBoxTurnTableRotation_1")->isVisibleTo(&w), isDouble || model == DEV_SINGLE);
    QCOMPARE(byName<QLabel>(&w, "labelE4")->isVisibleTo(&w), true);
    QCOMPARE(byName<QLabel>(&w, "labelB9")->isVisibleTo(&w), isDouble);
    // The two light power switches belong to models 1, 2 and 3 only.
    QCOMPARE(buttonLightPowerSwitch(&w)->isVisibleTo(&w), !isDouble && model != DEV_SINGLE);
    QCOMPARE(turntableLightPowerSwitch(&w)->isVisibleTo(&w), !isDouble && model != DEV_SINGLE);
    QVERIFY(!byName<QLabel>(&w, "labelPowerLightBar")->isVisibleTo(&w));
    QVERIFY(!byName<QComboBox>(&w, "comboBox_3")->isHidden());
    if (model == DEV_SINGLE) {
        // The buttons boxes keep their FN1 rows only.
        for (const char *name : {"label_308", "LineEditLR2ModeFn1", "BtnConytrollerModeFn1Clear"})
            QVERIFY2(!widget(name)->isHidden(), name);
        for (const char *name : {"label_326", "LineEditEAC2dxHidModeFn2", "BtnLR2ModeFn2Bind", "BtnConytrollerModeFn2Clear"})
            QVERIFY2(widget(name)->isHidden(), name);
        // Asked relative to "tab", so whatever is hidden above that widget does not affect the
        // answer.
        QVERIFY(byName<QLabel>(&w, "label_5")->isVisibleTo(byName<QWidget>(&w, "tab")));
    }

    // Captions: the two KESTRELVOX boards drop "1P".
    const bool dropped = model == DEV_KESTRELVOX_PLUS || model == DEV_KESTRELVOX_ENTRY;
    // Only the characters "1P" go; the space after them stays, so the expected texts begin with a
    // blank.
    QCOMPARE(byName<QLabel>(&w, "label_50")->text(), dropped ? QStringLiteral(" Main PCBA version:") : QStringLiteral("1P Main PCBA version:"));
    QCOMPARE(byName<QLabel>(&w, "label1PTurntable")->text(), dropped ? QStringLiteral(" TT") : QStringLiteral("1P TT"));
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_7")->title(),
             dropped ? QStringLiteral(" Turntable setting") : QStringLiteral("1P Turntable setting"));
    // This title is cut up to and including "2P". As it ends there, nothing is left and the
    // expected title is empty.
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_21")->title(), dropped ? QString() : QStringLiteral("Others for 1P and 2P"));
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_9")->title(), QStringLiteral("2P Turntable setting"));
}

// Both rows start from a board that is not a double controller, one whose captions stay and one
// whose captions lose "1P".
void TestWindowLayout::doubleAfterSingle_data()
{
    QTest::addColumn<int>("single");
    QTest::newRow("after model 4") << int(DEV_SINGLE);
    QTest::newRow("after model 1") << int(DEV_KESTRELVOX_PLUS);
}

void TestWindowLayout::doubleAfterSingle()
{
    QFETCH(int, single);
    // Role 1 puts the turntable label at (360, 125), so the later check for (10, 130) proves that
    // it was moved back.
    connectModel(single, 1);
    // Only the record is cleared and the window is not told. The second connectModel() must
    // therefore undo the first layout by itself.
    disconnectBoard(*m_window, 0);
    connectModel(DEV_DOUBLE, 0);
    TestWindow &w = *m_window;

    // All twenty key labels are compared, since the earlier layout moved the E and B keys of the
    // 1P side away from home.
    for (int key = 0; key < 20; ++key)
        QCOMPARE(keyLabel(&w, key)->pos(), keyLabelHome(&w, key));
    QCOMPARE(byName<QLabel>(&w, "label1PTurntable")->pos(), QPoint(10, 130));
    QCOMPARE(byName<QLabel>(&w, "label_51")->pos(), QPoint(180, 30));
    // Moved back, the width the single board's layout gave it stays.
    QCOMPARE(byName<QLabel>(&w, "labelMapA_3")->geometry(), QRect(180, 50, 302, 23));
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_20")->pos(), QPoint(1245, 10));
    // Every widget kept for the double controller must be showing again, including those the
    // previous model hid.
    for (QWidget *shown : w.doubleControllerWidgets())
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    QVERIFY(!byName<QPushButton>(&w, "BtnSet1p2P")->isHidden());
    QVERIFY(byName<QPushButton>(&w, "BtnSet1P")->isHidden());
    QVERIFY(byName<QPushButton>(&w, "BtnSet2P")->isHidden());
    QVERIFY(buttonLightPowerSwitch(&w)->isHidden());
    QVERIFY(turntableLightPowerSwitch(&w)->isHidden());
    QVERIFY(byName<QComboBox>(&w, "ComboBoxLightBar")->isHidden());
    // The E1/E4 swap a model-4 board hid is back for the double controller.
    QVERIFY(!byName<QCheckBox>(&w, "checkBoxE1E4")->isHidden());
}

// The two ways a selector can name no entry: nothing selected, and an index past the end of the
// entry list.
void TestWindowLayout::noEntryChangesNothing_data()
{
    QTest::addColumn<int>("selectorIndex");
    QTest::newRow("no current item") << -1;
    QTest::newRow("beyond the entries") << 1;
}

void TestWindowLayout::noEntryChangesNothing()
{
    QFETCH(int, selectorIndex);
    connectModel(DEV_SINGLE, 0);
    TestWindow &w = *m_window;
    {
        // A list republished with fewer entries than the selector shows.
        const QSignalBlocker blocker(byName<QComboBox>(&w, "comboBox_3"));
        // The extra item makes index 1 valid for the combo box while the entry list has no such
        // entry. Signals are blocked, so the window does not react to the change before
        // ApplyDeviceLayout() is called.
        byName<QComboBox>(&w, "comboBox_3")->addItem(QStringLiteral("gone"));
        byName<QComboBox>(&w, "comboBox_3")->setCurrentIndex(selectorIndex);
    }
    // A bait: if the layout fell back to the first entry, it would now draw a double controller,
    // showing BtnSet1p2P and moving groupBox_21 to x 1245. The checks below would notice.
    w.deviceEntries.first().model = DEV_DOUBLE;
    QCOMPARE(w.currentDeviceEntry(), nullptr);
    w.ApplyDeviceLayout();
    QCOMPARE(byName<QLabel>(&w, "label_97")->text(), DeviceDisplayNames2.at(DEV_SINGLE));
    QVERIFY(byName<QPushButton>(&w, "BtnSet1p2P")->isHidden());
    QVERIFY(byName<QGroupBox>(&w, "groupBox_9")->isHidden());
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_21")->pos(), QPoint(885, 10));
}

// One half of a double controller is enough to open the shared widgets, but only the controls and
// indicator of its own side may come on.
void TestWindowLayout::connectedStyleOneSide()
{
    TestWindow &w = *m_window;
    connectBoard(w, 1, DEV_DOUBLE, 1);
    w.deviceKind = DEV_DOUBLE;
    w.SetConnectedStyle(true, 1);
    QVERIFY(!byName<QTabWidget>(&w, "tabWidget")->isHidden());
    QVERIFY(byName<QTabWidget>(&w, "tabWidgetGlobal")->isEnabled());
    QVERIFY(byName<QGroupBox>(&w, "groupBox_34")->isEnabled());
    QCOMPARE(byName<QLabel>(&w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(true));
    // ownEnabled() is used so that each control's own flag is checked, whatever state its parents
    // are in.
    for (QWidget *control : w.sideControls(1))
        QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
    for (QWidget *control : w.sideControls(0))
        QVERIFY2(!ownEnabled(control), qPrintable(control->objectName()));
    QCOMPARE(sideLabel(&w, 1)->styleSheet(), kActiveSide);
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kInactiveSide);
}

// Sides are independent: styling one must not undo the other, whether the call switches it on or
// off.
void TestWindowLayout::connectedStyleOtherSideStays()
{
    TestWindow &w = *m_window;
    connectBoard(w, 0, DEV_DOUBLE, 0);
    connectBoard(w, 1, DEV_DOUBLE, 1);
    w.deviceKind = DEV_DOUBLE;
    w.SetConnectedStyle(true, 0);
    w.SetConnectedStyle(true, 1);
    // Checked after side 1 was styled, so a call that first cleared both indicators would fail
    // here.
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kActiveSide);

    // The 1P board leaves while the 2P board stays.
    w.SetConnectedStyle(false, 0);
    for (QWidget *control : w.sideControls(0))
        QVERIFY2(!ownEnabled(control), qPrintable(control->objectName()));
    for (QWidget *control : w.sideControls(1))
        QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kInactiveSide);
    QCOMPARE(sideLabel(&w, 1)->styleSheet(), kActiveSide);
    // The shared widgets stay usable as long as one board is connected.
    QVERIFY(!byName<QTabWidget>(&w, "tabWidget")->isHidden());
    QVERIFY(byName<QComboBox>(&w, "comboBox")->isEnabled());
}

// SetConnectedStyle() looks at the connection records as well as at its argument. With no board
// connected the shared widgets go off even when it is called with true.
void TestWindowLayout::connectedStyleWithNothingConnected()
{
    TestWindow &w = *m_window;
    connectBoard(w, 0, DEV_DOUBLE, 0);
    w.deviceKind = DEV_DOUBLE;
    w.SetConnectedStyle(true, 0);
    // Leaves the first tab on purpose; otherwise the later check for index 0 would hold without
    // any reset.
    byName<QTabWidget>(&w, "tabWidget")->setCurrentIndex(3);
    // Clears the record only, so the window still looks connected until the next
    // SetConnectedStyle().
    disconnectBoard(w, 0);

    // Nothing connected: everything off first, then the chosen side on again.
    w.SetConnectedStyle(true, 0);
    QVERIFY(byName<QTabWidget>(&w, "tabWidget")->isHidden());
    QCOMPARE(byName<QTabWidget>(&w, "tabWidget")->currentIndex(), 0);
    QVERIFY(!byName<QTabWidget>(&w, "tabWidgetGlobal")->isEnabled());
    QVERIFY(!byName<QGroupBox>(&w, "groupBox_10")->isEnabled());
    QVERIFY(!byName<QGroupBox>(&w, "groupBox_21")->isEnabled());
    QCOMPARE(byName<QLabel>(&w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(false));
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kInactiveSide);
    // Here the plain isEnabled() could mislead, because shared boxes are disabled at this point.
    // The controls' own flags show that the chosen side was switched on after the general
    // switch-off.
    for (QWidget *control : w.sideControls(0))
        QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
    for (QWidget *control : w.sideControls(1))
        QVERIFY2(!ownEnabled(control), qPrintable(control->objectName()));

    // 255 is neither side 0 nor side 1. The call must not switch on the controls of side 1.
    w.SetConnectedStyle(false, 255);
    for (QWidget *control : w.sideControls(1))
        QVERIFY2(!ownEnabled(control), qPrintable(control->objectName()));
}

void TestWindowLayout::connectedStyleSingleBoard()
{
    TestWindow &w = *m_window;
    // The board is on side 0 but has role 1, so this test can tell the side of the record from the
    // role passed to the style.
    connectBoard(w, 0, DEV_SINGLE, 1);
    w.deviceKind = DEV_SINGLE;
    w.SetConnectedStyle(true, 1);
    // A 2P single board is served through the 1P controls, its E3/E4 keys
    // through the 2P key arrays; no indicator lights.
    for (QWidget *control : w.sideControls(0))
        QVERIFY2(ownEnabled(control), qPrintable(control->objectName()));
    // All twelve key rows of the second array come on, although the 2P turntable box and light
    // style below stay off.
    for (int i = 0; i < 12; ++i) {
        QVERIFY(ownEnabled(bindButton(&w, 1, i)));
        QVERIFY(ownEnabled(clearButton(&w, 1, i)));
        QVERIFY(ownEnabled(btnMapCombo(&w, 1, i)));
    }
    QVERIFY(ownEnabled(byName<QComboBox>(&w, "comboBoxBtnMap2P_9")));
    QVERIFY(!ownEnabled(byName<QGroupBox>(&w, "groupBox_9")));
    QVERIFY(!ownEnabled(byName<QComboBox>(&w, "ComboBox2PTurntableLightStyle")));
    QCOMPARE(sideLabel(&w, 0)->styleSheet(), kInactiveSide);
    QCOMPARE(sideLabel(&w, 1)->styleSheet(), kInactiveSide);

    // Switching off has to reach both groups the connection turned on: the 2P key rows and the 1P
    // controls.
    w.SetConnectedStyle(false, 1);
    QVERIFY(!ownEnabled(bindButton(&w, 1, 7)));
    QVERIFY(!ownEnabled(byName<QComboBox>(&w, "comboBoxBtnMap2P_8")));
    QVERIFY(!ownEnabled(byName<QGroupBox>(&w, "groupBox_7")));
}

// The version text is stored in the board's record. Of the three rows only the model 4 board keeps
// the box, which agrees with the {0, 4} listed for groupBox_10 in kShownBy.
void TestWindowLayout::weightLevelsBox_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << QByteArray("QM410_KESTRELVOX+_V3") << false;
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY) << QByteArray("QM410_KESTRELVOX-Entry-Model_V1") << false;
    QTest::newRow("single") << int(DEV_SINGLE) << QByteArray("QM410_VJS_V2") << true;
}

void TestWindowLayout::weightLevelsBox()
{
    QFETCH(int, model);
    QFETCH(QByteArray, version);
    QFETCH(bool, shown);
    TestWindow &w = *m_window;
    // The lambda holds a reference to the local version, so it must not be kept beyond this test.
    connectBoard(w, 0, model, 0, [&version](DeviceConfigRecord &r) { storeText(r.firmwareVersion, version); });
    w.deviceKind = model;
    showEntry(w, model, 0);
    // Goes before ApplyDeviceLayout(), as in connectModel(): the layout has the last word on
    // groupBox_10.
    w.ShowConnectionState(true);
    w.ApplyDeviceLayout();
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_10")->isHidden(), !shown);
    QVERIFY(!byName<QGroupBox>(&w, "groupBox_6")->isHidden());
    // A reconnection keeps it as the layout left it.
    w.ShowConnectionState(true);
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_10")->isHidden(), !shown);

    disconnectBoard(w, 0);
    // A disconnection hides the box for every row, including the one where the layout had left it
    // showing.
    w.ShowConnectionState(false);
    QVERIFY(byName<QGroupBox>(&w, "groupBox_10")->isHidden());
    QVERIFY(byName<QGroupBox>(&w, "groupBox_6")->isHidden());
    QVERIFY(byName<QTabWidget>(&w, "tabWidget")->isHidden());
    QCOMPARE(byName<QLabel>(&w, "label_97")->text(), QStringLiteral("Disconnect"));
}

// The two boards differ when nothing is connected: "plus" keeps its captions until a board is
// connected, while "entry" drops "1P" either way.
void TestWindowLayout::captions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("single") << int(DEV_SINGLE) << true << false;
    QTest::newRow("plus, nothing connected") << int(DEV_KESTRELVOX_PLUS) << false << false;
    QTest::newRow("plus, connected") << int(DEV_KESTRELVOX_PLUS) << true << true;
    QTest::newRow("entry, nothing connected") << int(DEV_KESTRELVOX_ENTRY) << false << true;
}

void TestWindowLayout::captions()
{
    QFETCH(int, kind);
    QFETCH(bool, connected);
    QFETCH(bool, dropped);
    TestWindow &w = *m_window;
    // The board is put on side 1, so a connection there must count as well as one on side 0.
    if (connected)
        connectBoard(w, 1, kind, 0);
    w.deviceKind = kind;
    // A text with "1P" twice proves that every occurrence is removed, not just the first: "1P
    // light 1P" becomes " light ".
    byName<QLabel>(&w, "label_275")->setText(QStringLiteral("1P light 1P"));
    w.AdjustSingleBoardCaptions();
    QCOMPARE(byName<QLabel>(&w, "label_275")->text(), dropped ? QStringLiteral(" light ") : QStringLiteral("1P light 1P"));
    QCOMPARE(byName<QLabel>(&w, "label_51")->text(),
             dropped ? QStringLiteral(" Main firmware version:") : QStringLiteral("1P Main firmware version:"));
    QCOMPARE(byName<QLabel>(&w, "label1PTurntableControllerMode")->text(), dropped ? QStringLiteral(" TT") : QStringLiteral("1P TT"));
    // Here "1P" stands in the middle of the text, so removing a prefix would not be enough.
    QCOMPARE(byName<QCheckBox>(&w, "checkBoxLR2Turntable1")->text(),
             dropped ? QStringLiteral("转盘调节 LIFT") : QStringLiteral("转盘调节1P LIFT"));
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_2")->title(),
             dropped ? QStringLiteral(" Turntable setting") : QStringLiteral("1P Turntable setting"));
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_21")->title(), dropped ? QString() : QStringLiteral("Others for 1P and 2P"));
    // Not among the edited captions.
    QCOMPARE(byName<QLabel>(&w, "label1PTurntableKeyboardMode")->text().contains(QLatin1String("1P")), true);
}

// The captions may be adjusted again on a window that is already adjusted, so a second call must
// change nothing more.
void TestWindowLayout::captionsAfterTwoAdjustments()
{
    TestWindow &w = *m_window;
    w.deviceKind = DEV_KESTRELVOX_ENTRY;
    // Text after "2P" shows where the cut ends: "Others 2P rest" loses everything up to and
    // including "2P" and keeps " rest".
    byName<QGroupBox>(&w, "groupBox_21")->setTitle(QStringLiteral("Others 2P rest"));
    w.AdjustSingleBoardCaptions();
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_21")->title(), QStringLiteral(" rest"));
    // A title without "2P" is left as it is.
    w.AdjustSingleBoardCaptions();
    QCOMPARE(byName<QGroupBox>(&w, "groupBox_21")->title(), QStringLiteral(" rest"));
    QCOMPARE(byName<QLabel>(&w, "label_50")->text(), QStringLiteral(" Main PCBA version:"));
}

// Supplies main() with the application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
