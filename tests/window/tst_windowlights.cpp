// The light page through the real window, its workers and the simulated
// boards: which colour buttons each style shows, light styles and bar slots
// outside the colour blocks, the colour picker (Cancel, a colour, a rescan
// while it is open) and the light-power switches of the KESTRELVOX boards.

#include "colourpickertestsupport.h"
#include "controlswindowsupport.h"
#include "screenshotsupport.h"

#include "colourconversion.h"
#include "devicekind.h"
#include "elatoggleswitch.h"
#include "globalparamindex.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPushButton>
#include <QSlider>
#include <QThread>

using namespace WindowWidgets;

using namespace ControlsTest;

namespace {

// Cuts one colour out of a 24-byte pair: which 0 reads from byte 0, which 1 from byte kWireSize
// (12). There is no range check, so callers must keep to 0 and 1; a 2 would read past the array.
HsvColor colourAt(const std::array<uint8_t, 24> &pair, int which)
{
    return HsvColor::fromWire(pair.data() + HsvColor::kWireSize * which);
}

// The expected sheet is built with the same colourButtonStyleSheet() the tests use for picked
// colours. A comparison therefore checks the colour, and a new sheet wording needs no change here.
QString sheetOf(const HsvColor &colour)
{
    quint8 rgb[3];
    HsvToRgb(&colour, 1, rgb);
    return colourButtonStyleSheet(rgb[0], rgb[1], rgb[2]);
}

// Exact comparison without a tolerance. An expected colour that starts as RGB has to go through
// RgbToHsv() first, or rounding would make equal colours differ.
bool sameColour(const HsvColor &a, const HsvColor &b)
{
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value;
}

} // namespace

// The tests share one pattern: add simulated boards, put the wanted values in their config, open
// the window so that its workers read them, then operate a widget. The result is checked in three
// places: the widget, the worker's record and what the board received. setConfig() comes before
// openWindow(), because the window shows what it read while connecting.
class TestWindowLights : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void buttonsPerStyle_data();
    void buttonsPerStyle();
    void lightBarPerStyle_data();
    void lightBarPerStyle();
    void lightBarAfterRoleChange_data();
    void lightBarAfterRoleChange();
    void colourBlockOutOfRange_data();
    void colourBlockOutOfRange();
    void styleWithoutBoard();
    void cancelChangesNothing();
    void pickedColourOnItsBoard_data();
    void pickedColourOnItsBoard();
    void pickedLightBarColour();
    void rescanInsidePicker();
    void lightPower_data();
    void lightPower();
    void lightPowerStaysUnderUsbTiming();
    void lightPowerHeldBehindAnotherWrite();
    void screenshotsWhenAsked();
};

// Ten rows, five styles for each of the two roles. The role also serves as the index into the list
// addBoards() returns.
void TestWindowLights::buttonsPerStyle_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    // Indexed by style, then left and right button: styles 0 and 1 have the left colour, 2 and 4
    // both, 3 neither.
    const bool shown[5][2] = {{true, false}, {true, false}, {true, true}, {false, false}, {true, true}};
    for (int role = 0; role < 2; ++role) {
        for (int style = 4; style >= 0; --style)
            QTest::addRow("%dP style %d", role + 1, style) << role << style << shown[style][0] << shown[style][1];
    }
}

// Changes the style of one player and checks that the other player's record stays as it was,
// although the global block goes out to both boards.
void TestWindowLights::buttonsPerStyle()
{
    QFETCH(int, role);
    QFETCH(int, style);
    QFETCH(bool, left);
    QFETCH(bool, right);
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        // QComboBox emits no index change when the index is already current. Row style 0 therefore
        // starts from 1, and the other rows start from 0.
        config.globalParam[e_TurntableLightStyle] = style == 0 ? 1 : 0;  // the change is a change
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QComboBox *combo = role == 0 ? byName<QComboBox>(w, "ComboBox1PTurntableLightStyle") : byName<QComboBox>(w, "ComboBox2PTurntableLightStyle");
    QPushButton *leftButton = role == 0 ? byName<QPushButton>(w, "Btn1pLeftColor") : byName<QPushButton>(w, "Btn2pLeftColor");
    QPushButton *rightButton = role == 0 ? byName<QPushButton>(w, "Btn1pRightColor") : byName<QPushButton>(w, "Btn2pRightColor");
    const BoardPtr board = boards[role];
    // Which worker holds which board is not fixed by the order of the list, so the side is looked
    // up; 1 - side is then the other board's worker.
    const int side = sideOf(w, board);
    // Write counts taken before the change, one per board, so that waitWrites() can tell the new
    // global write from earlier ones.
    QList<int> before;
    for (const BoardPtr &b : boards)
        before << writesOf(b, CMD_SYNC_GLOBAL_PARAM).size();

    // The combo's handlers run inside this call, so the record and the buttons can be checked
    // right after it without waiting. The write to the boards comes later and is waited for.
    combo->setCurrentIndex(style);
    QCOMPARE(w->workerOf(side)->globalParam[e_TurntableLightStyle], uint16_t(style));
    // The other side keeps its starting value: 1 in the style 0 rows, 0 in the others.
    QCOMPARE(w->workerOf(1 - side)->globalParam[e_TurntableLightStyle], uint16_t(style == 0 ? 1 : 0));
    // isVisibleTo() asks whether the button would show if the page did. The light page need not be
    // the current tab, where isVisible() would give false.
    QCOMPARE(leftButton->isVisibleTo(byName<QWidget>(w, "tab_2")), left);
    QCOMPARE(rightButton->isVisibleTo(byName<QWidget>(w, "tab_2")), right);
    // Painted with the pair of the style just chosen.
    const BoardConfig config = board->config();
    QCOMPARE(leftButton->styleSheet(), sheetOf(colourAt(config.turntableColor[style], 0)));
    QCOMPARE(rightButton->styleSheet(), sheetOf(colourAt(config.turntableColor[style], 1)));
    // The style goes out with the global block; no colour is sent.
    QVERIFY(waitWrites(w, boards, CMD_SYNC_GLOBAL_PARAM, before));
    QCOMPARE(int(globalValueAt(writesOf(board, CMD_SYNC_GLOBAL_PARAM).last(), e_TurntableLightStyle)), style);
    QCOMPARE(board->config().globalParam[e_TurntableLightStyle], uint16_t(style));
    for (const BoardPtr &b : boards)
        QCOMPARE(writesOf(b, CMD_SET_RGB).size(), 0);
    // Two boards were written, yet the save is announced by a single tip.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
}

// Styles 0 and 1 have a colour slot of their own; 2 and 3 have none, so the button has to
// disappear for them.
void TestWindowLights::lightBarPerStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("shown");
    QTest::newRow("audio") << 0 << true;
    QTest::newRow("keys") << 1 << true;
    QTest::newRow("1P") << 2 << false;
    QTest::newRow("2P") << 3 << false;
}

void TestWindowLights::lightBarPerStyle()
{
    QFETCH(int, style);
    QFETCH(bool, shown);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    BoardConfig config = board->config();
    // The rows go up to style 3, so the board has to report a maximum that admits it.
    config.globalParamMax[e_LightBarStyle] = 3;
    // A starting value unlike the chosen one, so that the combo really changes: row 1 starts from
    // 0, the others from 1.
    config.globalParam[e_LightBarStyle] = style == 1 ? 0 : 1;
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(byName<QComboBox>(w, "ComboBoxLightBar")->isVisibleTo(byName<QWidget>(w, "tab_2")));

    byName<QComboBox>(w, "ComboBoxLightBar")->setCurrentIndex(style);
    QCOMPARE(w->workerOf(0)->globalParam[e_LightBarStyle], uint16_t(style));
    QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor_2")->isVisibleTo(byName<QWidget>(w, "tab_2")), shown);
    // A slot is 12 bytes, so style 1 is painted from bytes 12 to 23. Styles 2 and 3 would start at
    // 24 and 36, past the 24-byte block, which is why the colour is compared for the shown rows
    // alone.
    if (shown)
        QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor_2")->styleSheet(), sheetOf(HsvColor::fromWire(config.lightBarColor.data() + 12 * style)));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // Read after the tip was seen: by then the write has finished and the board holds the new
    // style.
    QCOMPARE(board->config().globalParam[e_LightBarStyle], uint16_t(style));
}

void TestWindowLights::lightBarAfterRoleChange_data()
{
    QTest::addColumn<int>("stored");   // the bar style the board reports
    QTest::addColumn<int>("chosen");   // chosen before the role changes; -1 none
    QTest::addColumn<bool>("shown");
    QTest::newRow("keys chosen") << 0 << 1 << true;
    QTest::newRow("1P chosen") << 0 << 2 << false;
    QTest::newRow("2P chosen") << 0 << 3 << false;
    // With nothing chosen, the hidden button results from the style read while connecting, not
    // from the combo's handler.
    QTest::newRow("2P reported") << 3 << -1 << false;
}

void TestWindowLights::lightBarAfterRoleChange()
{
    // The role change lays the window out again for its model: the bar's
    // colour button keeps what the bar style gives it, painted from the slot
    // of that style, not the colour of a slot shown before.
    QFETCH(int, stored);
    QFETCH(int, chosen);
    QFETCH(bool, shown);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    BoardConfig config = board->config();
    config.globalParamMax[e_LightBarStyle] = 3;
    config.globalParam[e_LightBarStyle] = uint16_t(stored);
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QWidget *page = byName<QWidget>(w, "tab_2");
    QPushButton *barColour = byName<QPushButton>(w, "Btn1pLeftColor_2");
    // A choice is saved completely before the role changes; otherwise two writes would overlap and
    // the result would not belong to the role change alone.
    if (chosen >= 0) {
        byName<QComboBox>(w, "ComboBoxLightBar")->setCurrentIndex(chosen);
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    }
    QCOMPARE(barColour->isVisibleTo(page), shown);

    // The slot is called by its name through the meta-object system. If it is renamed the code
    // still compiles, but invokeMethod() returns false and the test fails here.
    QVERIFY(QMetaObject::invokeMethod(w, "on_BtnSet2P_clicked"));
    // The role text in this combo is the visible sign that the role change has come through, so
    // the board and the button are checked after it.
    QTRY_VERIFY(byName<QComboBox>(w, "comboBox_3")->itemText(0).startsWith(QLatin1String("2P :")));
    QCOMPARE(board->config().runRole, uint8_t(1));
    QCOMPARE(barColour->isVisibleTo(page), shown);
    // The one row with a shown button has chosen = 1, so the -1 of the last row cannot get into
    // colourAt() as an index.
    if (shown)
        QCOMPARE(barColour->styleSheet(), sheetOf(colourAt(config.lightBarColor, chosen)));
}

// A combo index is the stored value less the board's minimum: 7 - 5 = 2. Index 2 alone would pass
// for a style with two colours, so these rows tell apart code that looks at the index from code
// that looks at the stored value.
void TestWindowLights::colourBlockOutOfRange_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("minimum");   // the board's lowest value of the style
    QTest::newRow("style 7, C1") << "Btn1pLeftColor" << 7 << 0;
    QTest::newRow("style 7, C2") << "Btn1pRightColor" << 7 << 0;
    // Combo index 2 stands for style 7 on this board.
    QTest::newRow("style 2 above minimum 5, C1") << "Btn1pLeftColor" << 7 << 5;
    QTest::newRow("style 2 above minimum 5, C2") << "Btn1pRightColor" << 7 << 5;
    QTest::newRow("bar slot 3") << "Btn1pLeftColor_2" << 3 << 0;
}

// A hidden button is clicked all the same, to show that the handler itself refuses a slot outside
// the colour block and does not rely on the button being hidden.
void TestWindowLights::colourBlockOutOfRange()
{
    QFETCH(QString, button);
    QFETCH(int, stored);
    QFETCH(int, minimum);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    BoardConfig config = board->config();
    // The bar's button depends on another parameter than the two turntable buttons, so the range
    // and the stored value have to go to the matching one.
    const int index = button == QLatin1String("Btn1pLeftColor_2") ? e_LightBarStyle : e_TurntableLightStyle;
    config.globalParamMin[index] = uint16_t(minimum);
    // 9 admits the stored 7, and with minimum 5 it leaves combo indexes 0 to 4, of which the last
    // is used further down.
    config.globalParamMax[index] = 9;
    config.globalParam[index] = uint16_t(stored);
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ScriptedColourPicker scripted;
    // An answer is ready although no question is expected. If the handler did open the picker, it
    // would be answered and show up in asked().
    scripted.pick(Qt::green);
    auto *colourButton = w->findChild<QPushButton *>(button);
    QVERIFY(colourButton);
    QVERIFY(!colourButton->isVisibleTo(byName<QWidget>(w, "tab_2")));
    QVERIFY(!w->writeTimeoutRunning());
    const int framesBefore = board->frameLog().size();

    // Emitted directly, since a hidden button takes no mouse click.
    Q_EMIT colourButton->clicked();
    QCOMPARE(scripted.asked().size(), 0);
    QVERIFY(!w->writeTimeoutRunning());
    // The whole config is compared, so a stray write to another field would be noticed too.
    QCOMPARE(board->config(), config);
    // Still nothing after a few poll turns.
    QTRY_VERIFY(board->frameLog().size() > framesBefore + 3);
    // Both colour commands are counted, because the rows cover turntable buttons and the bar
    // button.
    QCOMPARE(writesOf(board, CMD_SET_RGB).size() + writesOf(board, CMD_SYNC_LIGHTBARCOLOR).size(), 0);

    // A style chosen whose stored value lies outside the block shows no
    // button, though its combo index names a style with two.
    if (minimum > 0) {
        QComboBox *styles = byName<QComboBox>(w, "ComboBox1PTurntableLightStyle");
        // Confirms the offset before it is used: stored 7 with minimum 5 stands at index 2.
        QCOMPARE(styles->currentIndex(), stored - minimum);
        // Index 4 is stored as 4 + 5 = 9.
        styles->setCurrentIndex(4);
        QCOMPARE(underLock(w->workerOf(0), [](const UsbHandleThread &worker) {
                     return worker.globalParam[e_TurntableLightStyle];
                 }),
                 uint16_t(4 + minimum));
        QVERIFY(!byName<QPushButton>(w, "Btn1pLeftColor")->isVisibleTo(byName<QWidget>(w, "tab_2")));
        QVERIFY(!byName<QPushButton>(w, "Btn1pRightColor")->isVisibleTo(byName<QWidget>(w, "tab_2")));
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
        QCOMPARE(board->config().globalParam[e_TurntableLightStyle], uint16_t(4 + minimum));
    }
}

void TestWindowLights::styleWithoutBoard()
{
    // Both boards 1P: the 2P style has no board. Nothing is stored, sent or
    // said saved; the combo and its buttons show again what they showed.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    BoardConfig config = boards[1]->config();
    // Takes the 2P role away from the second board before the window opens, so both workers read
    // role 0.
    config.runRole = 0;
    boards[1]->setConfig(config);
    TestWindow *w = openWindow();
    QTRY_VERIFY(w->workerOf(0)->isConnected && w->workerOf(1)->isConnected);
    QTRY_VERIFY(recorder(0).count(EXEC_PARAMS_READ) && recorder(1).count(EXEC_PARAMS_READ));
    // An open write cycle left from connecting would make the later writeTimeoutRunning() checks
    // fail for a reason unrelated to the style.
    QTRY_VERIFY(!w->writeCycles().isOpen());
    QComboBox *styles = byName<QComboBox>(w, "ComboBox2PTurntableLightStyle");
    QWidget *page = byName<QWidget>(w, "tab_2");
    QPushButton *left = byName<QPushButton>(w, "Btn2pLeftColor");
    QPushButton *right = byName<QPushButton>(w, "Btn2pRightColor");
    const int shown = styles->currentIndex();
    const bool leftShown = left->isVisibleTo(page);
    const bool rightShown = right->isVisibleTo(page);
    const QString sheet = left->styleSheet();
    // Connecting two boards of the same role can bring up a tip of its own, so the count is
    // compared with this one and not with zero.
    const int tipsBefore = tips.shown.size();
    const int frames = boards[0]->frameLog().size();
    // A style with neither colour (3) and one with both (4).
    for (const int index : {3, 4}) {
        // If the combo already shows the index, 2 is set instead, so that both rounds make a real
        // change. The old index has to be back when the call returns, which the next check relies
        // on.
        styles->setCurrentIndex(index == shown ? 2 : index);
        QCOMPARE(styles->currentIndex(), shown);
        QCOMPARE(left->isVisibleTo(page), leftShown);
        QCOMPARE(right->isVisibleTo(page), rightShown);
        QVERIFY(!w->writeTimeoutRunning());
    }
    QCOMPARE(left->styleSheet(), sheet);
    // 0 is the style both boards reported, so neither record took over the 3 or the 4.
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(worker->globalParam[e_TurntableLightStyle], uint16_t(0));
    // Nothing reaches the boards over a few poll turns.
    QTRY_VERIFY(boards[0]->frameLog().size() > frames + 3);
    for (const BoardPtr &board : boards)
        QVERIFY(writesOf(board, CMD_SYNC_GLOBAL_PARAM).isEmpty());
    QCOMPARE(tips.shown.size(), tipsBefore);
}

void TestWindowLights::cancelChangesNothing()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ScriptedColourPicker scripted;
    scripted.cancel();
    const QString sheet = byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet();
    const int side = sideOf(w, boards[0]);
    // A copy of the colour, not a reference, so that it still holds the old value if the record
    // changes.
    const HsvColor before = w->workerOf(side)->turntableColor[0][0];
    QVERIFY(!w->writeTimeoutRunning());
    Q_EMIT byName<QPushButton>(w, "Btn1pLeftColor")->clicked();
    QCOMPARE(scripted.asked().size(), 1);
    QCOMPARE(scripted.asked().first(), QColor(255, 0, 0));  // hue 0, full saturation and value
    QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet(), sheet);
    QVERIFY(sameColour(w->workerOf(side)->turntableColor[0][0], before));
    // No running write timeout means that the cancelled dialog did not start a save.
    QVERIFY(!w->writeTimeoutRunning());
    QCOMPARE(tips.shown.size(), 0);
}

void TestWindowLights::pickedColourOnItsBoard_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("right");
    QTest::newRow("1P C1") << 0 << false;
    QTest::newRow("1P C2") << 0 << true;
    QTest::newRow("2P C1") << 1 << false;
    QTest::newRow("2P C2") << 1 << true;
}

// A colour is picked for one player and followed through the button, the worker's record, the
// payload and the board, while the other board must keep its colours.
void TestWindowLights::pickedColourOnItsBoard()
{
    QFETCH(int, role);
    QFETCH(bool, right);
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        // Style 2 shows both buttons, so the C1 and C2 rows can use the same setup, and the colour
        // lands in pair 2.
        config.globalParam[e_TurntableLightStyle] = 2;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const BoardPtr board = boards[role];
    const BoardPtr other = boards[1 - role];
    // Taken before the click, to prove afterwards that the write to the other board repeated its
    // own colours.
    const BoardConfig otherConfig = other->config();
    const int side = sideOf(w, board);
    ScriptedColourPicker scripted;
    scripted.pick(QColor(255, 0, 128));
    QPushButton *button = right ? (role == 0 ? byName<QPushButton>(w, "Btn1pRightColor") : byName<QPushButton>(w, "Btn2pRightColor"))
                                : (role == 0 ? byName<QPushButton>(w, "Btn1pLeftColor") : byName<QPushButton>(w, "Btn2pLeftColor"));

    Q_EMIT button->clicked();
    QCOMPARE(scripted.asked().size(), 1);
    QCOMPARE(button->styleSheet(), colourButtonStyleSheet(255, 0, 128));
    const quint8 rgb[3] = {255, 0, 128};
    // The picked RGB takes the same conversion as in the window, which lets the exact comparison
    // hold.
    HsvColor expected;
    RgbToHsv(rgb, 1, &expected);
    QVERIFY(sameColour(w->workerOf(side)->turntableColor[2][right ? 1 : 0], expected));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);

    // Both boards get CMD_SET_RGB; only this one's pair carries the colour.
    const QList<QByteArray> writes = writesOf(board, CMD_SET_RGB);
    QCOMPARE(writes.size(), 1);
    // Byte 1 of the payload names the style whose pair is sent.
    QCOMPARE(int(writes.first().at(1)), 2);
    // The pair starts at byte 2, after the style: C1 at 2, C2 at 2 + 12 = 14.
    const HsvColor sent = HsvColor::fromWire(reinterpret_cast<const uint8_t *>(writes.first().constData()) + 2 + 12 * (right ? 1 : 0));
    QVERIFY(sameColour(sent, expected));
    QVERIFY(sameColour(colourAt(board->config().turntableColor[2], right ? 1 : 0), expected));
    QCOMPARE(writesOf(other, CMD_SET_RGB).size(), 1);
    QCOMPARE(other->config().turntableColor, otherConfig.turntableColor);
}

// The bar's two slots travel in one write, so changing slot 1 must send slot 0 along with its old
// colour.
void TestWindowLights::pickedLightBarColour()
{
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    BoardConfig config = board->config();
    // Style 1 makes slot 1 the one shown and edited.
    config.globalParam[e_LightBarStyle] = 1;
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(byName<QPushButton>(w, "Btn1pLeftColor_2")->isVisibleTo(byName<QWidget>(w, "tab_2")));
    ScriptedColourPicker scripted;
    scripted.pick(QColor(0, 128, 255));

    Q_EMIT byName<QPushButton>(w, "Btn1pLeftColor_2")->clicked();
    // The dialog starts from slot 1's colour (hue 240).
    QCOMPARE(scripted.asked(), QList<QColor>{QColor(0, 0, 255)});
    QCOMPARE(byName<QPushButton>(w, "Btn1pLeftColor_2")->styleSheet(), colourButtonStyleSheet(0, 128, 255));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    const quint8 rgb[3] = {0, 128, 255};
    HsvColor expected;
    RgbToHsv(rgb, 1, &expected);
    const QList<QByteArray> writes = writesOf(board, CMD_SYNC_LIGHTBARCOLOR);
    QCOMPARE(writes.size(), 1);
    // The slots start after the first byte of the payload: slot 0 at 1, slot 1 at 13.
    const auto *payload = reinterpret_cast<const uint8_t *>(writes.first().constData()) + 1;
    QVERIFY(sameColour(HsvColor::fromWire(payload), HsvColor::fromWire(config.lightBarColor.data())));
    QVERIFY(sameColour(HsvColor::fromWire(payload + HsvColor::kWireSize), expected));
    QCOMPARE(writesOf(board, CMD_SET_RGB).size(), 0);
}

void TestWindowLights::rescanInsidePicker()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // A reconnected board gets a new session number. Comparing the numbers tells a new connection
    // from one that was merely never dropped.
    const quint16 sessions[2] = {w->workerOf(0)->currentSession(), w->workerOf(1)->currentSession()};
    const int listed = passes->listed;
    ScriptedColourPicker scripted;
    // A rescan while the dialog is open: the same boards come back, in new
    // sessions; the colour picked meanwhile must not be stored.
    bool rescanned = false;
    // The scripted answer comes with a condition. It turns true when another pass has listed the
    // boards, both sessions are new and both sides are connected; 3 is the sum of the two side
    // bits.
    scripted.push({QColor(1, 2, 3), [&] {
                       rescanned = passes->listed > listed && w->workerOf(0)->currentSession() != sessions[0]
                           && w->workerOf(1)->currentSession() != sessions[1] && w->sidesConnected() == 3;
                       return rescanned;
                   }});
    // Queued before the click, because the handler does not return until the picker closes. The
    // timer fires in the event loop that runs while the picker is open.
    QTimer::singleShot(0, w, [w] { w->UsbPlugIn(QString()); });
    Q_EMIT byName<QPushButton>(w, "Btn1pLeftColor")->clicked();
    QCOMPARE(scripted.asked().size(), 1);
    // Shows that the picker closed after the rescan; without it the checks below could pass with
    // no rescan having happened.
    QVERIFY(rescanned);
    QVERIFY(waitConnected());
    const quint8 rgb[3] = {1, 2, 3};
    HsvColor picked;
    RgbToHsv(rgb, 1, &picked);
    // Both workers are checked, since the 1P board may come back on the other side.
    for (int side = 0; side < 2; ++side)
        QVERIFY(!sameColour(w->workerOf(side)->turntableColor[0][0], picked));
    for (const BoardPtr &board : boards) {
        QCOMPARE(writesOf(board, CMD_SET_RGB).size(), 0);
        QVERIFY(!sameColour(colourAt(board->config().turntableColor[0], 0), picked));
    }
    QVERIFY(byName<QPushButton>(w, "Btn1pLeftColor")->styleSheet() != colourButtonStyleSheet(1, 2, 3));
}

void TestWindowLights::lightPower_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("KESTRELVOX+") << int(DEV_KESTRELVOX_PLUS);
    QTest::newRow("KESTRELVOX Entry") << int(DEV_KESTRELVOX_ENTRY);
}

void TestWindowLights::lightPower()
{
    QFETCH(int, kind);
    const BoardPtr board = addBoard(DeviceKind(kind));
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ElaToggleSwitch *button = buttonLightPowerSwitch(w);
    ElaToggleSwitch *turntable = turntableLightPowerSwitch(w);
    QVERIFY(button->isVisibleTo(byName<QWidget>(w, "tab_2")) && turntable->isVisibleTo(byName<QWidget>(w, "tab_2")));
    // Both lights start on, so that the first click on either switch turns it off.
    QVERIFY(button->isToggled() && turntable->isToggled());

    // The switch: CMD_SYNC_SLEEP [1, sleep, turntable, button].
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isToggled());
    // The record changes within the click; the write follows and is awaited through the tip.
    QCOMPARE(w->workerOf(0)->buttonLightPower, uint8_t(0));
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QList<QByteArray> writes = writesOf(board, CMD_SYNC_SLEEP);
    QCOMPARE(writes.size(), 1);
    // The length is given because the payload contains a zero byte, at which a plain C string
    // would end. The sleep setting, 2 here, goes out with the light flags although it did not
    // change.
    QCOMPARE(writes.first(), QByteArray("\x01\x02\x01\x00", 4));
    QCOMPARE(board->config().buttonLightPower, uint8_t(0));

    QTest::mouseClick(turntable, Qt::LeftButton);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 2);
    writes = writesOf(board, CMD_SYNC_SLEEP);
    // The button's byte is still 0 from the first click: a write carries the state of both
    // switches, not just the one that was flipped.
    QCOMPARE(writes.last(), QByteArray("\x01\x02\x00\x00", 4));

    // The board's own change reaches the switches and is not written back.
    const int flagsBefore = recorder(0).count(EXEC_BOARD_FLAGS);
    QVERIFY(!w->writeTimeoutRunning());
    board->setLightPower(1, 1);
    QTRY_VERIFY(recorder(0).count(EXEC_BOARD_FLAGS) > flagsBefore);
    QVERIFY(button->isToggled());
    QVERIFY(turntable->isToggled());
    QVERIFY(!w->writeTimeoutRunning());
    // Still the two writes from the clicks. If setting the switches from the board's report
    // started a save, this would be three.
    QCOMPARE(writesOf(board, CMD_SYNC_SLEEP).size(), 2);
    QCOMPARE(tips.shown.size(), 2);
}

void TestWindowLights::lightPowerStaysUnderUsbTiming()
{
    // Turned on before the board is added and the window opens, so the connection runs with the
    // timing as well.
    SimulatedBus::instance().setUsbTiming(true);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ElaToggleSwitch *turntable = turntableLightPowerSwitch(w);
    QVERIFY(turntable->isToggled());
    // Reports from connecting are already in the count, so the comparison at the end concerns the
    // time after the click.
    const int flagsBefore = recorder(0).count(EXEC_BOARD_FLAGS);

    QTest::mouseClick(turntable, Qt::LeftButton);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(board->config().turntableLightPower, uint8_t(0));
    // The poll runs again after the write and finds the board as written.
    const int polls = board->receivedCommands().count(CMD_POLL_INPUT);
    QTRY_VERIFY(board->receivedCommands().count(CMD_POLL_INPUT) > polls + 5);
    QVERIFY(!turntable->isToggled());
    // A poll that brought the old flag after the write would count as a change made by the board,
    // raise this result and turn the switch back on.
    QCOMPARE(recorder(0).count(EXEC_BOARD_FLAGS), flagsBefore);
    QCOMPARE(w->workerOf(0)->turntableLightPower, uint8_t(0));
}

void TestWindowLights::lightPowerHeldBehindAnotherWrite()
{
    const BoardPtr board = addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ElaToggleSwitch *turntable = turntableLightPowerSwitch(w);
    QVERIFY(turntable->isToggled());

    // The board answers a global write slowly: a step of a global slider,
    // sent at once. The switch is flipped meanwhile, so its sleep job waits
    // behind that write.
    ReplyFault slow;
    // The delay holds the reply back, which keeps side 0 busy long enough for the click to fall
    // inside the write.
    slow.delayMs = 300;
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, slow);
    QSlider *brightness = byName<QSlider>(w, "horizontalSliderButtonBrightness");
    QVERIFY(brightness->isEnabled());
    // Jumps to the opposite end of the range: at the minimum it goes to the maximum, otherwise to
    // the minimum. Setting the value the slider already has would emit nothing and send no write.
    brightness->setValue(brightness->value() == brightness->minimum() ? brightness->maximum() : brightness->minimum());
    // The write has reached the board, but its reply is still held back, so the click that follows
    // meets a busy side.
    QTRY_COMPARE(writesOf(board, CMD_SYNC_GLOBAL_PARAM).size(), 1);
    QTest::mouseClick(turntable, Qt::LeftButton);
    // Held: the sleep write has not reached the board.
    QVERIFY(w->writeCycles().isBusy(0));
    QVERIFY(writesOf(board, CMD_SYNC_SLEEP).isEmpty());

    // The GUI thread handles nothing until the idle poll that follows the
    // global write has run: that poll finds the board's old byte.
    const int polls = board->receivedCommands().count(CMD_POLL_INPUT);
    QElapsedTimer waited;
    waited.start();
    // A plain sleep loop, since QTRY_VERIFY() would process events and let the GUI thread start
    // the sleep job too early. When a second poll arrives the first one is over, so the worker has
    // already seen the old byte. kWaitMs keeps the loop from running for ever.
    while (board->receivedCommands().count(CMD_POLL_INPUT) < polls + 2 && waited.elapsed() < kWaitMs)
        QThread::msleep(1);
    QVERIFY(board->receivedCommands().count(CMD_POLL_INPUT) >= polls + 2);

    // The sleep job still writes what the switch chose, and the switch
    // keeps showing it.
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(board->config().globalParam[e_ButtonBrightness], uint16_t(brightness->value()));
    const QList<QByteArray> writes = writesOf(board, CMD_SYNC_SLEEP);
    QCOMPARE(writes.size(), 1);
    // Byte 2 is the turntable light. It must be 0, as the switch chose, and not the 1 that the
    // poll in between read from the board.
    QCOMPARE(writes.first().at(2), char(0));
    QCOMPARE(board->config().turntableLightPower, uint8_t(0));
    QTRY_VERIFY(board->receivedCommands().count(CMD_POLL_INPUT) > polls + 5);
    QVERIFY(!turntable->isToggled());
    // The slider's write and the held sleep write end in one common tip, and no failure tip stands
    // beside it.
    QCOMPARE(tips.keys(), QStringList({TipKey::SetParam_hint}));
}

// With VELTRIX_SCREENSHOT_DIR set: the light page of a double controller
// per 1P style (the 2P side two styles on), of a KESTRELVOX+ board per
// light-bar style, and of a KESTRELVOX Entry board with one light off.
void TestWindowLights::screenshotsWhenAsked()
{
    const QString dir = Screenshots::askedPictureDir("VELTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_SCREENSHOT_DIR not set");
    // Events are processed first so that pending layout and style changes are in the picture. A
    // failed QVERIFY() leaves the lambda alone: the test is marked as failed, but the remaining
    // pictures are still taken.
    const auto save = [&dir](TestWindow *w, const QString &name) {
        QApplication::processEvents();
        QVERIFY(w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };

    addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // grab() paints the tab that is current, so the light page has to be selected first.
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(2);
    int shownTips = 0;
    // Each step changes both combos (they start at style 0).
    for (int style : {4, 3, 2, 1, 0}) {
        byName<QComboBox>(w, "ComboBox1PTurntableLightStyle")->setCurrentIndex(style);
        ++shownTips;
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), shownTips);
        // Two styles on, wrapped at 5: for 4, 3, 2, 1, 0 this gives 1, 0, 4, 3, 2. No value
        // follows itself, so a tip comes after every step and the count can be waited for.
        byName<QComboBox>(w, "ComboBox2PTurntableLightStyle")->setCurrentIndex((style + 2) % 5);
        ++shownTips;
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), shownTips);
        save(w, QStringLiteral("light-double-style%1").arg(style));
    }
    // The window is closed before the bus is cleared, so that its workers are not left talking to
    // boards that have been removed.
    closeWindow();
    SimulatedBus::instance().clear();

    addBoard(DEV_KESTRELVOX_PLUS);
    w = openWindow();
    QVERIFY(waitConnected());
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(2);
    // The tip count runs on from the previous window, so it is read again as the starting point.
    shownTips = tips.count(TipKey::SetParam_hint);
    // Ends with style 0, which is then reached by a change like the others and brings a tip to
    // wait for.
    for (int style : {1, 2, 0}) {
        byName<QComboBox>(w, "ComboBoxLightBar")->setCurrentIndex(style);
        ++shownTips;
        QTRY_COMPARE(tips.count(TipKey::SetParam_hint), shownTips);
        save(w, QStringLiteral("light-plus-bar%1").arg(style));
    }
    closeWindow();
    SimulatedBus::instance().clear();

    addBoard(DEV_KESTRELVOX_ENTRY);
    w = openWindow();
    QVERIFY(waitConnected());
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentIndex(2);
    shownTips = tips.count(TipKey::SetParam_hint);
    QTest::mouseClick(buttonLightPowerSwitch(w), Qt::LeftButton);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), shownTips + 1);
    save(w, QStringLiteral("light-entry-button-light-off"));
}

// The class with Q_OBJECT is defined in this source, so the moc output has to be included below
// it; without it the meta-object code would be missing when linking.
QTEST_MAIN(TestWindowLights)
#include "tst_windowlights.moc"
