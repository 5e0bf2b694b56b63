// The window's layout by device model and its connected look, through real
// simulated boards: each model and role connected by the window's own scan,
// a second model picked in the device selector or plugged in, boards that
// leave the bus, and the captions of the KESTRELVOX boards.

#include "connectedwindowfixture.h"

#include "devicelayout.h"
#include "devicemodels.h"
#include "globalparamindex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <optional>

using namespace WindowWidgets;

namespace {

const QString kActiveSide = DeviceLayout::sideIndicatorSheet(true);
const QString kInactiveSide = DeviceLayout::sideIndicatorSheet(false);
const char kPackFile[] = "languagepack.xml";

// Widgets whose visibility the model decides, with the models showing them.
struct ShownBy
{
    const char *name;
    QVector<int> models;
};

const ShownBy kShownBy[] = {
    {"BtnSet1p2P", {0}}, {"BtnSet1P", {1, 2, 3, 4}}, {"BtnSet2P", {1, 2, 3, 4}}, {"groupBox_9", {0}},
    {"groupBox_5", {0}}, {"labelB8", {0}}, {"labelB14", {0}}, {"label2PTurntable", {0}}, {"lineEdit_3", {0}},
    {"lineEdit_4", {0, 4}}, {"labelFN1", {0, 4}}, {"labelFN2", {0}}, {"label_52", {0}}, {"labelMapA_5", {0}},
    {"groupBox_15", {0, 4}}, {"groupBox_17", {0, 4}}, {"groupBox_10", {0, 4}}, {"label_79", {0, 4}},
    {"label_80", {0}}, {"ComboBoxLightBar", {1}}, {"label_276", {1}}, {"Btn1pLeftColor_2", {1}},
    {"labelButtonBrightness_3", {1, 2, 3}}, {"labelButtonBrightness_2", {1, 2, 3}},
    {"ComboBoxTurnTableRotation", {0, 4}}, {"label_89", {0, 4}}, {"horizontalSliderLightBarBrightness", {0, 4}},
    {"label_309", {0}}, {"Btn2pRightColor", {0}}, {"label_101", {0, 4}},
    {"ComboBoxTurnTableRotation_1", {0, 4}}, {"checkBoxTurntableResDeadZone_6", {0, 4}}, {"label_14", {0}},
    {"horizontalSliderTurntableResisHoldTime_3", {0}}, {"label_132", {0}},
    {"checkBoxHIDturntableResistance", {0, 4}}, {"checkBoxLR2Turntable2", {0}}, {"checkBoxE1E4", {0, 1, 2, 3}},
    {"lineEditKeyboardMap2p_1", {0}}, {"btnKeyboardClear2p_7", {0}}, {"label_289", {0, 4}},
    {"btnKeyboardBindFN2", {0}}, {"comboBoxBtnMap2P_1", {0}}, {"comboBoxBtnMap_10", {0, 4}},
    {"comboBoxBtnMap2P_10", {0}},
    // Left as the form has them by every model.
    {"comboBoxBtnMap2P_8", {0, 1, 2, 3, 4}}, {"groupBox_7", {0, 1, 2, 3, 4}},
};

// The controls of one side that its connection enables and its
// disconnection disables, besides the side's first twelve bind, clear and
// button-map entries (as veltrixoptions_connectedstyle.cpp groups them).
const char *const kSideControls[2][16] = {
    {"groupBox_7", "BtnEAC2dxHidModeFn1Bind", "BtnEAC2dxHidModeFn1Clear", "groupBox_13", "groupBox_32",
     "checkBoxLR2Turntable1", "groupBox_37", "groupBox_11", "radioBtnAnalogs1p", "BtnLR2ModeFn1Bind",
     "BtnLR2ModeFn1Clear", "BtnConytrollerModeFn1Bind", "BtnConytrollerModeFn1Clear",
     "ComboBox1PTurntableLightStyle", "Btn1pRightColor", "Btn1pLeftColor"},
    {"groupBox_9", "BtnEAC2dxHidModeFn2Bind", "BtnEAC2dxHidModeFn2Clear", "groupBox_31", "groupBox_14",
     "checkBoxLR2Turntable2", "groupBox_38", "groupBox_12", "radioBtnAnalogs2p", "BtnLR2ModeFn2Bind",
     "BtnLR2ModeFn2Clear", "BtnConytrollerModeFn2Bind", "BtnConytrollerModeFn2Clear",
     "ComboBox2PTurntableLightStyle", "Btn2pRightColor", "Btn2pLeftColor"},
};

QList<QWidget *> sideControls(const QWidget *w, int side)
{
    QList<QWidget *> controls;
    for (const char *name : kSideControls[side])
        controls << byName<QWidget>(w, name);
    for (int key = 0; key < 12; ++key)
        controls << bindButton(w, side, key) << clearButton(w, side, key) << btnMapCombo(w, side, key);
    return controls;
}

// The side's controls whose own enabled flag in `look` is not `enabled`.
QStringList sideControlsNot(bool enabled, const WindowLook &look, const QWidget *w, int side)
{
    QStringList names;
    for (const QWidget *control : sideControls(w, side)) {
        if (look.ownEnabled(control) != enabled)
            names << control->objectName();
    }
    return names;
}

// Shown for a double controller only (as veltrixoptions_layout.cpp lists
// them), besides the 2P key rows 1 to 7, labelB8 to labelB14 and the
// per-mode rows of doubleControllerOnly().
const char *const kDoubleControllerOnly[] = {
    // Key-test box, 2P version lines, global turntable page.
    "lineEdit_4", "lineEdit_3", "labelFN1", "labelFN2", "label2PTurntable",
    "label_52", "labelMapA_6", "label_105", "labelMapA_5",
    "label_5", "horizontalSliderLightBarBrightness", "labelLightBarBrightness", "label_93",
    "ComboBoxTurnTableRotation", "label_89", "ComboBoxTurntableResDeadZone",
    // 2P turntable light, the DS4 page's 2P rows, the buttons boxes.
    "label_309", "ComboBox2PTurntableLightStyle", "Btn2pLeftColor", "Btn2pRightColor",
    "label_132", "ComboBoxTurntableResDeadZone_12", "checkBoxTurntableResDeadZone_12",
    "label_130", "ComboBoxTurnTableRotation_12", "checkBoxTurnTableRotation_12",
    "groupBox_15", "groupBox_16", "groupBox_17", "checkBoxHIDturntableResistance", "checkBoxLR2Turntable2",
    // Keyboard and DS4 pages: 2P key captions, FN1 and FN2 rows; the window.
    "label_301", "label_294", "label_295", "label_292", "label_298", "label_303", "label_304",
    "label_289", "lineEditKeyboardMapFN1", "btnKeyboardBindFN1", "btnKeyboardClearFN1",
    "label_306", "lineEditKeyboardMapFN2", "btnKeyboardBindFN2", "btnKeyboardClearFN2",
    "label_273", "label_266", "label_257", "label_269", "label_265", "label_270", "label_259",
    "label_264", "comboBoxBtnMap_10", "label_277", "comboBoxBtnMap2P_10",
    "groupBox_10", "label_79", "label_80",
};
// Per mode page: the resistance dead zone, rotation and resistance hold
// time captions, and the 2P turntable box.
const char *const kModePageDoubleOnly[6][4] = {
    {"label_101", "label_99", "label_14", "groupBox_9"},   {"label_123", "label_121", "label_13", "groupBox_14"},
    {"label_190", "label_188", "label_15", "groupBox_31"}, {"label_201", "label_199", "label_16", "groupBox_38"},
    {"label_110", "label_108", "label_17", "groupBox_12"}, {"label_98", "label_95", "label_18", "groupBox_5"},
};

QList<QWidget *> doubleControllerOnly(const QWidget *w)
{
    QList<QWidget *> widgets;
    for (const char *name : kDoubleControllerOnly)
        widgets << byName<QWidget>(w, name);
    for (int key = 7; key < 14; ++key)
        widgets << keyLabel(w, key);
    for (int key = 0; key < 7; ++key)
        widgets << keyEdit(w, 1, key) << bindButton(w, 1, key) << clearButton(w, 1, key) << btnMapCombo(w, 1, key);
    for (int mode = 0; mode < 6; ++mode) {
        for (const char *name : kModePageDoubleOnly[mode])
            widgets << byName<QWidget>(w, name);
        widgets << resDeadZoneCombo(w, mode) << resDeadZoneCheck(w, mode) << rotationCombo(w, mode)
                << rotationCheck(w, mode) << resisHoldTimeSlider(w, mode) << resisHoldTimeLabel(w, mode)
                << resisHoldTimeCheck(w, mode);
    }
    return widgets;
}

QVector<QPoint> positionsOf(const QWidget *w, const QStringList &names)
{
    QVector<QPoint> points;
    for (const QString &name : names)
        points << byName<QLabel>(w, name)->pos();
    return points;
}

// Two languages with the same captions, so that a switch applies them again.
QByteArray captionsPack()
{
    const QByteArray record = "<Label label_275=\"1P light 1P\"/><GroupBox groupBox_21=\"Others 2P rest\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n<type name=\"English\">"
        + record + "</type>\n<type name=\"Second\">" + record + "</type>\n</language>\n";
}

// Unplugs `board` in the worker's thread as soon as the worker reports its
// connection, before the window can handle it; `lost` once the worker has
// reported the loss it noticed itself. The worker has ended then: stop()
// leaves the next run alone.
class UnplugAtConnection : public QObject
{
public:
    UnplugAtConnection(const UsbHandleThread *worker, const BoardPtr &board)
    {
        const auto onResult = [this, board](quint8 code, quint8, quint32) {
            if (code == EXEC_CONNECTED && !m_unplugged.exchange(true))
                SimulatedBus::instance().unplug(board);
            else if (code == EXEC_DISCONNECTED && m_unplugged)
                lost = true;
        };
        m_connection = connect(worker, &UsbHandleThread::SendExecuteResult, this, onResult, Qt::DirectConnection);
    }
    void stop() { disconnect(m_connection); }
    std::atomic<bool> lost{false};

private:
    QMetaObject::Connection m_connection;
    std::atomic<bool> m_unplugged{false};
};

// A caption as a board that drops "1P" from it shows it, or another board.
QString caption(bool dropped, const char *without, const char *with)
{
    return QString::fromUtf8(dropped ? without : with);
}

bool installPack(const QByteArray &bytes)
{
    QFile file{QString::fromLatin1(kPackFile)};
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestWindowLayout : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void cleanup();

    void disconnectedAtStart();
    void layoutByModel_data();
    void layoutByModel();
    void doubleAfterSingle_data();
    void doubleAfterSingle();
    void layoutStaysUntilARead_data();
    void layoutStaysUntilARead();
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
    // On the bus before the window: one single board of `model` reporting
    // `role`, or a double controller whose first interface reports `role`
    // and whose second reports the other role.
    QList<BoardPtr> addModel(int model, int role);
    void checkPlaces(int model, int role);
    void checkCaptions(int model, const WindowLook &look);
};

void TestWindowLayout::cleanup()
{
    QFile::remove(QLatin1String(kPackFile));
    ConnectedWindowTest::cleanup();
}

QList<BoardPtr> TestWindowLayout::addModel(int model, int role)
{
    const QList<BoardPtr> boards = model == DEV_DOUBLE ? addBoards(DEV_DOUBLE) : addBoards(DeviceKind(model));
    for (int i = 0; i < boards.size(); ++i) {
        BoardConfig config = boards.at(i)->config();
        config.runRole = uint8_t(i == 0 ? role : 1 - role);
        // A two-colour light style: the read leaves both colour buttons as
        // the layout put them.
        config.globalParam[e_TurntableLightStyle] = 2;
        boards.at(i)->setConfig(config);
    }
    return boards;
}

void TestWindowLayout::disconnectedAtStart()
{
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    QCOMPARE(byName<QLabel>(w, "label_97")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(byName<QLabel>(w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(false));
    QVERIFY(byName<QTabWidget>(w, "tabWidget")->isHidden());
    QVERIFY(byName<QTabWidget>(w, "tabWidgetGlobal")->isHidden());
    QVERIFY(byName<QGroupBox>(w, "groupBox_6")->isHidden());
    QVERIFY(byName<QGroupBox>(w, "groupBox_10")->isHidden());
    QVERIFY(!byName<QTabWidget>(w, "tabWidgetGlobal")->isEnabled());
    QVERIFY(!byName<QComboBox>(w, "comboBox")->isEnabled());
    QVERIFY(!byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
    QVERIFY(!byName<QGroupBox>(w, "groupBox_21")->isEnabled());
    QVERIFY(!byName<QGroupBox>(w, "groupBox_7")->isEnabled());
    QVERIFY(!byName<QPushButton>(w, "Btn2pLeftColor")->isEnabled());
    QVERIFY(!bindButton(w, 0, 11)->isEnabled());
    QVERIFY(!btnMapCombo(w, 1, 11)->isEnabled());
    // The thirteenth map combo is in neither set.
    QVERIFY(btnMapCombo(w, 0, 12)->isEnabled());
    QCOMPARE(sideLabel(w, 0)->styleSheet(), kInactiveSide);
    QCOMPARE(sideLabel(w, 1)->styleSheet(), kInactiveSide);
    // No entry: the selector lists nothing and has no current item.
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->currentIndex(), -1);
}

void TestWindowLayout::layoutByModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("role");
    for (int model = 0; model <= 4; ++model) {
        for (int role = 0; role <= 1; ++role)
            QTest::addRow("model %d, role %d", model, role) << model << role;
    }
}

void TestWindowLayout::layoutByModel()
{
    QFETCH(int, model);
    QFETCH(int, role);
    addModel(model, role);
    const bool isDouble = model == DEV_DOUBLE;
    // The captions as the connection of the board with the 1P role left them.
    WindowLook connected;
    QVERIFY(openLookingAtConnection(isDouble && role == 1 ? 1 : 0, &connected));
    TestWindow *w = window();
    QCOMPARE(w->sidesStarted(), quint8(isDouble ? 3 : 1));

    QCOMPARE(byName<QLabel>(w, "label_97")->text(), DeviceDisplayNames2.at(model));
    QCOMPARE(byName<QLabel>(w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(true));
    for (const ShownBy &row : kShownBy)
        QVERIFY2(byName<QWidget>(w, row.name)->isHidden() != row.models.contains(model), row.name);

    checkPlaces(model, role);
    if (QTest::currentTestFailed())
        return;

    // What the user sees: a child of a hidden box is not hidden itself.
    QVERIFY(!byName<QComboBox>(w, "ComboBoxTurntableDeadZone_7")->isHidden());
    QCOMPARE(byName<QComboBox>(w, "ComboBoxTurntableDeadZone_7")->isVisibleTo(w), isDouble);
    QCOMPARE(byName<QComboBox>(w, "ComboBoxTurnTableRotation_1")->isVisibleTo(w), isDouble || model == DEV_SINGLE);
    QCOMPARE(byName<QLabel>(w, "labelE4")->isVisibleTo(w), true);
    QCOMPARE(byName<QLabel>(w, "labelB9")->isVisibleTo(w), isDouble);
    QCOMPARE(buttonLightPowerSwitch(w)->isVisibleTo(w), !isDouble && model != DEV_SINGLE);
    QCOMPARE(turntableLightPowerSwitch(w)->isVisibleTo(w), !isDouble && model != DEV_SINGLE);
    QVERIFY(!byName<QLabel>(w, "labelPowerLightBar")->isVisibleTo(w));
    QVERIFY(!byName<QComboBox>(w, "comboBox_3")->isHidden());
    if (model == DEV_SINGLE) {
        // The buttons boxes keep their FN1 rows only.
        for (const char *name : {"label_308", "LineEditLR2ModeFn1", "BtnConytrollerModeFn1Clear"})
            QVERIFY2(!byName<QWidget>(w, name)->isHidden(), name);
        for (const char *name :
             {"label_326", "LineEditEAC2dxHidModeFn2", "BtnLR2ModeFn2Bind", "BtnConytrollerModeFn2Clear"})
            QVERIFY2(byName<QWidget>(w, name)->isHidden(), name);
        QVERIFY(byName<QLabel>(w, "label_5")->isVisibleTo(byName<QWidget>(w, "tab")));
    }
    checkCaptions(model, connected);
}

void TestWindowLayout::checkPlaces(int model, int role)
{
    const TestWindow *w = window();
    const QStringList extraKeys = {"labelE1", "labelE2", "labelE3", "labelE4"};
    const QStringList rightHand = {"groupBox_21", "groupBox_34", "groupBox_36",
                                   "groupBox_33", "groupBox_19", "groupBox_20"};
    if (model == DEV_DOUBLE) {
        QCOMPARE(positionsOf(w, extraKeys), QVector<QPoint>({keyLabelHome(w, 14), keyLabelHome(w, 15),
                                                             keyLabelHome(w, 16), keyLabelHome(w, 17)}));
        QCOMPARE(byName<QLabel>(w, "labelB1")->pos(), keyLabelHome(w, 0));
        QCOMPARE(byName<QLabel>(w, "label1PTurntable")->pos(), QPoint(10, 130));
        QCOMPARE(byName<QLabel>(w, "label_51")->pos(), QPoint(180, 30));
        QCOMPARE(byName<QLabel>(w, "labelMapA_3")->geometry(), QRect(180, 50, 151, 23));
        for (const QString &box : rightHand)
            QCOMPARE(byName<QGroupBox>(w, box)->pos(), QPoint(1245, 10));
        return;
    }
    QCOMPARE(positionsOf(w, extraKeys), QVector<QPoint>({{205, 60}, {240, 60}, {275, 60}, {310, 60}}));
    QCOMPARE(positionsOf(w, {"labelB2", "labelB4", "labelB6"}),
             QVector<QPoint>({{225, 110}, {260, 110}, {295, 110}}));
    QCOMPARE(positionsOf(w, {"labelB1", "labelB3", "labelB5", "labelB7"}),
             QVector<QPoint>({{210, 165}, {245, 165}, {280, 165}, {315, 165}}));
    QCOMPARE(byName<QLabel>(w, "label1PTurntable")->pos(), role == 1 ? QPoint(360, 125) : QPoint(130, 125));
    QCOMPARE(byName<QLabel>(w, "label_51")->pos(), QPoint(20, 95));
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->geometry(), QRect(20, 115, 302, 23));
    for (const QString &box : rightHand)
        QCOMPARE(byName<QGroupBox>(w, box)->pos(), QPoint(885, 10));
}

void TestWindowLayout::checkCaptions(int model, const WindowLook &look)
{
    // The two KESTRELVOX boards drop "1P".
    const bool dropped = model == DEV_KESTRELVOX_PLUS || model == DEV_KESTRELVOX_ENTRY;
    QCOMPARE(look.caption("label_50"), caption(dropped, " Main PCBA version:", "1P Main PCBA version:"));
    QCOMPARE(look.caption("label1PTurntable"), caption(dropped, " TT", "1P TT"));
    QCOMPARE(look.caption("groupBox_7"), caption(dropped, " Turntable setting", "1P Turntable setting"));
    QCOMPARE(look.caption("groupBox_21"), caption(dropped, "", "Others for 1P and 2P"));
    QCOMPARE(look.caption("groupBox_9"), QStringLiteral("2P Turntable setting"));
}

void TestWindowLayout::doubleAfterSingle_data()
{
    QTest::addColumn<int>("single");
    QTest::addColumn<bool>("byHotPlug");
    QTest::newRow("after model 4, picked in the selector") << int(DEV_SINGLE) << false;
    QTest::newRow("after model 1, picked in the selector") << int(DEV_KESTRELVOX_PLUS) << false;
    QTest::newRow("after model 4, plugged in") << int(DEV_SINGLE) << true;
    QTest::newRow("after model 1, plugged in") << int(DEV_KESTRELVOX_PLUS) << true;
}

void TestWindowLayout::doubleAfterSingle()
{
    QFETCH(int, single);
    QFETCH(bool, byHotPlug);
    const BoardPtr singleBoard = addModel(single, 1).first();
    if (!byHotPlug)
        addModel(DEV_DOUBLE, 0);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QLabel>(w, "label_97")->text(), DeviceDisplayNames2.at(single));
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    if (byHotPlug) {
        QVERIFY(passAfter([&] { SimulatedBus::instance().unplug(singleBoard); }));
        QCOMPARE(selector->count(), 0);
        addModel(DEV_DOUBLE, 0);
        QTRY_COMPARE_WITH_TIMEOUT(selector->count(), 1, kWaitMs);
    } else {
        selector->setCurrentIndex(1);
    }
    QCOMPARE(selector->currentText(), DeviceDisplayNames.at(DEV_DOUBLE));
    QVERIFY(waitConnected());
    QCOMPARE(w->sidesStarted(), quint8(3));

    for (int key = 0; key < 20; ++key)
        QCOMPARE(keyLabel(w, key)->pos(), keyLabelHome(w, key));
    QCOMPARE(byName<QLabel>(w, "label1PTurntable")->pos(), QPoint(10, 130));
    QCOMPARE(byName<QLabel>(w, "label_51")->pos(), QPoint(180, 30));
    // Moved back, the width the single board's layout gave it stays.
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->geometry(), QRect(180, 50, 302, 23));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_20")->pos(), QPoint(1245, 10));
    for (QWidget *shown : doubleControllerOnly(w))
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    QVERIFY(!byName<QPushButton>(w, "BtnSet1p2P")->isHidden());
    QVERIFY(byName<QPushButton>(w, "BtnSet1P")->isHidden());
    QVERIFY(byName<QPushButton>(w, "BtnSet2P")->isHidden());
    QVERIFY(buttonLightPowerSwitch(w)->isHidden());
    QVERIFY(turntableLightPowerSwitch(w)->isHidden());
    QVERIFY(byName<QComboBox>(w, "ComboBoxLightBar")->isHidden());
    // The E1/E4 swap a model-4 board hid is back for the double controller.
    QVERIFY(!byName<QCheckBox>(w, "checkBoxE1E4")->isHidden());
}

void TestWindowLayout::layoutStaysUntilARead_data()
{
    QTest::addColumn<bool>("doubleListed");
    QTest::newRow("the board left, nothing listed") << false;
    QTest::newRow("a double controller listed, not read yet") << true;
}

void TestWindowLayout::layoutStaysUntilARead()
{
    QFETCH(bool, doubleListed);
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(passAfter([&] { SimulatedBus::instance().unplug(board); }));
    QComboBox *selector = byName<QComboBox>(w, "comboBox_3");
    QCOMPARE(selector->count(), 0);
    QCOMPARE(selector->currentIndex(), -1);

    std::optional<HeldDeviceOpen> held;
    if (doubleListed) {
        held.emplace();
        addBoards(DEV_DOUBLE);
        QTRY_VERIFY_WITH_TIMEOUT(selector->count() == 1 && !w->scanPassRunning(), kWaitMs);
        QCOMPARE(selector->currentText(), DeviceDisplayNames.at(DEV_DOUBLE));
        QTRY_VERIFY_WITH_TIMEOUT(w->workerOf(0)->isRunning(), kWaitMs);
    }
    // The disconnected look over the single board's layout.
    QCOMPARE(recorder(0).count(EXEC_PARAMS_READ), 1);
    QCOMPARE(byName<QLabel>(w, "label_97")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(byName<QLabel>(w, "label_97")->styleSheet(), DeviceLayout::bannerSheet(false));
    QVERIFY(byName<QTabWidget>(w, "tabWidget")->isHidden());
    QVERIFY(byName<QPushButton>(w, "BtnSet1p2P")->isHidden());
    QVERIFY(byName<QGroupBox>(w, "groupBox_9")->isHidden());
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->pos(), QPoint(885, 10));
}

void TestWindowLayout::connectedStyleOneSide()
{
    // Only the 2P board of a double controller is on the bus; the window
    // serves it through worker 0.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    SimulatedBus::instance().unplug(boards.at(0));
    WindowLook look;
    QVERIFY(openLookingAtConnection(0, &look));
    const TestWindow *w = window();
    QCOMPARE(w->sidesStarted(), quint8(1));

    // As the connection left it, before the read refreshed the controls.
    QVERIFY(!look.hidden("tabWidget"));
    QVERIFY(look.enabled("tabWidgetGlobal"));
    QVERIFY(look.enabled("groupBox_34"));
    QCOMPARE(look.sheet("label_97"), DeviceLayout::bannerSheet(true));
    QCOMPARE(sideControlsNot(true, look, w, 1), QStringList());
    QCOMPARE(sideControlsNot(false, look, w, 0), QStringList());
    QCOMPARE(look.sheet(sideLabel(w, 1)), kActiveSide);
    QCOMPARE(look.sheet(sideLabel(w, 0)), kInactiveSide);
}

void TestWindowLayout::connectedStyleOtherSideStays()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(w->sidesStarted(), quint8(3));
    QCOMPARE(sideLabel(w, 0)->styleSheet(), kActiveSide);
    QCOMPARE(sideLabel(w, 1)->styleSheet(), kActiveSide);

    // The 1P board leaves; the pass that follows stops worker 0 while the
    // 2P board is still served.
    const WindowLook before(w);
    const LookAfter left(w, w->workerOf(0), EXEC_DISCONNECTED);
    QVERIFY(passAfter([&] { SimulatedBus::instance().unplug(boards.at(0)); }));
    QVERIFY(left.taken());
    const WindowLook &look = left.look();
    QCOMPARE(sideControlsNot(false, look, w, 0), QStringList());
    // The 2P controls stay as its connection and read left them.
    for (QWidget *control : sideControls(w, 1))
        QVERIFY2(look.ownEnabled(control) == before.ownEnabled(control), qPrintable(control->objectName()));
    QCOMPARE(look.sheet(sideLabel(w, 0)), kInactiveSide);
    QCOMPARE(look.sheet(sideLabel(w, 1)), kActiveSide);
    QVERIFY(!look.hidden("tabWidget"));
    QVERIFY(look.enabled("comboBox"));
    QVERIFY(waitConnected());
    QCOMPARE(w->sidesStarted(), quint8(1));
}

void TestWindowLayout::connectedStyleWithNothingConnected()
{
    // The page follows the run mode 3 of the single board served first.
    // The user then picks a factory board, whose worker notices a lost
    // board itself; it leaves as soon as its worker has connected, so the
    // worker reports the connection and the loss before the window handled
    // either.
    const BoardPtr single = addBoard(DEV_SINGLE);
    BoardConfig config = single->config();
    config.runMode = 3;
    single->setConfig(config);
    const BoardPtr factory = addBoard(DEV_FACTORY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->currentIndex(), 3);

    const UsbHandleThread *worker = w->workerOf(0);
    UnplugAtConnection unplug(worker, factory);
    HeldDeviceOpen held;
    const int listed = passes->listed;
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(1);
    const LookAfter connected(w, worker, EXEC_CONNECTED);
    const LookAfter disconnected(w, worker, EXEC_DISCONNECTED);
    held.release();
    QElapsedTimer clock;
    clock.start();
    while (!unplug.lost && clock.elapsed() < kWaitMs)
        QThread::msleep(5);
    QVERIFY(unplug.lost);
    unplug.stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.taken(), kWaitMs);
    QVERIFY(connected.taken());

    // Nothing connected: everything off first, then the chosen side on again.
    const WindowLook &look = connected.look();
    QVERIFY(look.hidden("tabWidget"));
    QCOMPARE(look.tabIndex(), 0);
    QVERIFY(!look.enabled("tabWidgetGlobal"));
    QVERIFY(!look.enabled("groupBox_10"));
    QVERIFY(!look.enabled("groupBox_21"));
    QCOMPARE(look.sheet("label_97"), DeviceLayout::bannerSheet(false));
    QCOMPARE(look.sheet(sideLabel(w, 0)), kInactiveSide);
    QCOMPARE(sideControlsNot(true, look, w, 0), QStringList());
    QCOMPARE(sideControlsNot(false, look, w, 1), QStringList());

    // The loss turns the side off again; the other stays off.
    QCOMPARE(sideControlsNot(false, disconnected.look(), w, 0), QStringList());
    QCOMPARE(sideControlsNot(false, disconnected.look(), w, 1), QStringList());
    QVERIFY(waitPassesListed(listed + 1));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 1);
}

void TestWindowLayout::connectedStyleSingleBoard()
{
    const BoardPtr board = addBoard(DEV_SINGLE, 1);
    WindowLook look;
    QVERIFY(openLookingAtConnection(0, &look));
    const TestWindow *w = window();

    // A 2P single board is served through the 1P controls, its E3/E4 keys
    // through the 2P key arrays; no indicator lights.
    QCOMPARE(sideControlsNot(true, look, w, 0), QStringList());
    for (int i = 0; i < 12; ++i) {
        QVERIFY(look.ownEnabled(bindButton(w, 1, i)));
        QVERIFY(look.ownEnabled(clearButton(w, 1, i)));
        QVERIFY(look.ownEnabled(btnMapCombo(w, 1, i)));
    }
    QVERIFY(look.ownEnabled(byName<QComboBox>(w, "comboBoxBtnMap2P_9")));
    QVERIFY(!look.ownEnabled(byName<QGroupBox>(w, "groupBox_9")));
    QVERIFY(!look.ownEnabled(byName<QComboBox>(w, "ComboBox2PTurntableLightStyle")));
    QCOMPARE(look.sheet(sideLabel(w, 0)), kInactiveSide);
    QCOMPARE(look.sheet(sideLabel(w, 1)), kInactiveSide);

    const LookAfter left(w, w->workerOf(0), EXEC_DISCONNECTED);
    QVERIFY(passAfter([&] { SimulatedBus::instance().unplug(board); }));
    QVERIFY(left.taken());
    QVERIFY(!left.look().ownEnabled(bindButton(w, 1, 7)));
    QVERIFY(!left.look().ownEnabled(byName<QComboBox>(w, "comboBoxBtnMap2P_8")));
    QVERIFY(!left.look().ownEnabled(byName<QGroupBox>(w, "groupBox_7")));
}

void TestWindowLayout::weightLevelsBox_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V3")
                          << false;
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY) << QStringLiteral("QM410_KESTRELVOX-Entry-Model_V1")
                           << false;
    QTest::newRow("single") << int(DEV_SINGLE) << QStringLiteral("QM410_VJS_V2") << true;
}

void TestWindowLayout::weightLevelsBox()
{
    QFETCH(int, model);
    QFETCH(QString, version);
    QFETCH(bool, shown);
    const BoardPtr board = addBoard(DeviceKind(model));
    board->setVersion(version);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QGroupBox>(w, "groupBox_10")->isHidden(), !shown);
    QVERIFY(!byName<QGroupBox>(w, "groupBox_6")->isHidden());

    // A reconnection: its connection shows the box by the version, and the
    // layout that follows keeps it so.
    const LookAfter reconnected(w, w->workerOf(0), EXEC_CONNECTED);
    QVERIFY(passAfter([w] { w->UsbPlugIn(QString()); }));
    QVERIFY(waitConnected());
    QVERIFY(reconnected.taken());
    QCOMPARE(reconnected.look().hidden("groupBox_10"), !shown);
    QCOMPARE(byName<QGroupBox>(w, "groupBox_10")->isHidden(), !shown);

    QVERIFY(passAfter([&] { SimulatedBus::instance().unplug(board); }));
    QVERIFY(byName<QGroupBox>(w, "groupBox_10")->isHidden());
    QVERIFY(byName<QGroupBox>(w, "groupBox_6")->isHidden());
    QVERIFY(byName<QTabWidget>(w, "tabWidget")->isHidden());
    QCOMPARE(byName<QLabel>(w, "label_97")->text(), QStringLiteral("Disconnect"));
}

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
    QVERIFY(installPack(captionsPack()));
    addBoard(DeviceKind(kind));
    WindowLook look;
    if (connected) {
        QVERIFY(openLookingAtConnection(0, &look));
    } else {
        // Listed, its worker trying to open it: the window has the entry's
        // kind. The user picks the other language meanwhile.
        HeldDeviceOpen held;
        TestWindow *w = openWindow();
        QVERIFY(waitPassesListed(1));
        QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_RECONNECT_BEGIN) > 0, kWaitMs);
        QComboBox *languages = byName<QComboBox>(w, "comboBox_2");
        languages->setCurrentIndex(languages->findText(QStringLiteral("Second")));
        QCOMPARE(languages->currentText(), QStringLiteral("Second"));
        QCOMPARE(w->sidesConnected(), quint8(0));
        look = WindowLook(w);
    }
    QCOMPARE(look.caption("label_275"), caption(dropped, " light ", "1P light 1P"));
    QCOMPARE(look.caption("label_51"), caption(dropped, " Main firmware version:", "1P Main firmware version:"));
    QCOMPARE(look.caption("label1PTurntableControllerMode"), caption(dropped, " TT", "1P TT"));
    QCOMPARE(look.caption("checkBoxLR2Turntable1"), caption(dropped, "转盘调节 LIFT", "转盘调节1P LIFT"));
    QCOMPARE(look.caption("groupBox_2"), caption(dropped, " Turntable setting", "1P Turntable setting"));
    QCOMPARE(look.caption("groupBox_21"), caption(dropped, " rest", "Others 2P rest"));
    // Not among the edited captions.
    QVERIFY(look.caption("label1PTurntableKeyboardMode").contains(QLatin1String("1P")));
}

void TestWindowLayout::captionsAfterTwoAdjustments()
{
    QVERIFY(installPack(captionsPack()));
    addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), QStringLiteral(" rest"));

    // The next connection adjusts again: a title without "2P" is left as it is.
    QVERIFY(passAfter([w] { w->UsbPlugIn(QString()); }));
    QVERIFY(waitConnected());
    QCOMPARE(recorder(0).count(EXEC_CONNECTED), 2);
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), QStringLiteral(" rest"));
    QCOMPARE(byName<QLabel>(w, "label_50")->text(), QStringLiteral(" Main PCBA version:"));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
