// The key-test view's decisions over plain values: which column a report
// shows in, which indicators it restyles, how the turntable labels follow
// the motion, the debug trace, and the take-over of a weight changed on the
// board. The window applying them is tested end to end elsewhere.

#include "devicekind.h"
#include "liveinputstyle.h"
#include "liveinputview.h"

#include <QtTest>

#include <array>

using namespace LiveInputView;

// The expected indicators of buttonRows travel through the table as a QVector<int>, which QVariant
// has to know as a type.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

using Bytes = std::array<uint8_t, kShownBytes>;

// '.' keeps, '3' and '2' light with that code's style, 'i' idles.
char styleChar(TurnStyle style)
{
    // There is no default case, so a compiler can warn when a style is added without a letter. A
    // value outside the enum falls through to '?', which no expected text contains.
    switch (style) {
    case TurnStyle::Keep:
        return '.';
    case TurnStyle::Code3:
        return '3';
    case TurnStyle::Code2:
        return '2';
    case TurnStyle::Idle:
        return 'i';
    }
    return '?';
}

// Main label, then PS2, EAC2x, LR2, Controller, Keyboard, DS4; then 't'
// for a trace step and 'c' for cleared symbols.
QString motionText(const MotionPlan &plan)
{
    // Seven style letters, a space and two flags make one string for a whole plan, so a failing
    // row shows all labels at once. Code 3 at the first poll on 1P gives "3..3... --": the main
    // label and LR2 light, the others keep their look, with no trace and no clearing.
    QString text(QLatin1Char(styleChar(plan.mainLabel)));
    // The letters follow the order of modeLabels. Reordering that array changes the meaning of
    // every expected string in motion_data.
    for (TurnStyle style : plan.modeLabels)
        text += QLatin1Char(styleChar(style));
    text += QLatin1Char(' ');
    text += plan.trace ? QLatin1Char('t') : QLatin1Char('-');
    text += plan.clearSymbols ? QLatin1Char('c') : QLatin1Char('-');
    return text;
}

// Keeps the order of the plan and drops the releases, so a test can compare what lights up apart
// from what is merely restyled.
QVector<int> lit(const QVector<Restyle> &restyles)
{
    QVector<int> indicators;
    for (const Restyle &r : restyles) {
        if (r.pressed)
            indicators.append(r.indicator);
    }
    return indicators;
}

} // namespace

// The tests feed byte arrays and plain numbers to the planning functions and look at the plan that
// comes back. Most compare two buffers, the report and the copy last shown, since a change between
// them is what asks for a restyle.
class TestLiveInputView : public QObject
{
    Q_OBJECT

private slots:
    void displayColumn_data();
    void displayColumn();
    void wholeReportInTheBoardsColumn_data();
    void wholeReportInTheBoardsColumn();
    void buttonRows_data();
    void buttonRows();
    void restyleOnlyChangedBytes_data();
    void restyleOnlyChangedBytes();
    void firstReportRestylesTheColumn();
    void motionStepRuns_data();
    void motionStepRuns();
    void motion_data();
    void motion();
    void traceOnePlusPerTurn();
    void traceLimit_data();
    void traceLimit();
    void weightTakeOver_data();
    void weightTakeOver();
    void weightSequence();
    void roleHandOffLeavesTheView();
    void barsAndGatedTextsByRole_data();
    void barsAndGatedTextsByRole();
    void positionAndCounterWhenChanged();
    void stylesByCode();
};

// Only a double controller uses the 2P column, and there any role but 0 leads to it, which role 7
// shows. The other kinds stay in the 1P column whatever their role.
void TestLiveInputView::displayColumn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("twoP");
    QTest::newRow("double 1P") << int(DEV_DOUBLE) << 0 << false;
    QTest::newRow("double 2P") << int(DEV_DOUBLE) << 1 << true;
    QTest::newRow("plus 1P") << int(DEV_KESTRELVOX_PLUS) << 0 << false;
    QTest::newRow("plus 2P shows as 1P") << int(DEV_KESTRELVOX_PLUS) << 1 << false;
    QTest::newRow("entry 1P") << int(DEV_KESTRELVOX_ENTRY) << 0 << false;
    QTest::newRow("entry 2P shows as 1P") << int(DEV_KESTRELVOX_ENTRY) << 1 << false;
    QTest::newRow("single 1P") << int(DEV_SINGLE) << 0 << false;
    QTest::newRow("single 2P shows as 1P") << int(DEV_SINGLE) << 1 << false;
    QTest::newRow("single, role 7 shows as 1P") << int(DEV_SINGLE) << 7 << false;
    QTest::newRow("double, role 7 is not 1P") << int(DEV_DOUBLE) << 7 << true;
}

void TestLiveInputView::displayColumn()
{
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(bool, twoP);
    QCOMPARE(LiveInputView::displayColumn(role, kind) == Column::P2, twoP);
}

void TestLiveInputView::wholeReportInTheBoardsColumn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("twoP");
    // A single board's layout has the 1P column only, whatever its role.
    for (int kind : {int(DEV_KESTRELVOX_PLUS), int(DEV_KESTRELVOX_ENTRY), int(DEV_SINGLE)}) {
        // Three kinds with two roles each give six rows. addRow formats the name, so each row can
        // be told apart in the output.
        for (int role : {0, 1})
            QTest::addRow("kind %d, role %d", kind, role) << kind << role << false;
    }
    QTest::newRow("double, 1P") << int(DEV_DOUBLE) << 0 << false;
    QTest::newRow("double, 2P") << int(DEV_DOUBLE) << 1 << true;
}

void TestLiveInputView::wholeReportInTheBoardsColumn()
{
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(bool, twoP);
    // The first report after the open: key 1 held, a sustained turn, and
    // a weight changed on the board in mode 2.
    Bytes shown;
    // With 0xFF as the copy last shown, each byte set below counts as changed, and so do the bytes
    // left at zero. That makes the whole column restyle at once.
    shown.fill(0xFF);
    Bytes input{};
    input[kFirstKeyByte] = 1;
    input[kMotionByte] = kTurnCode3;
    input[kPositionByte] = 40;
    input[kWeightChangedByte] = 1;
    input[kWeightLevelByte] = 3;
    Facts facts;
    facts.input = input.data();
    facts.shown = shown.data();
    // The hold count is what makes the turn a sustained one; the motion code alone does not say
    // how long it has lasted.
    facts.holdCount = kSustainedHold;
    facts.workerKind = kind;
    facts.windowKind = kind;
    facts.runRole = role;
    facts.runMode = 2;
    facts.runModeRead = true;
    const Plan plan = planLiveInput(facts);

    const Column column = twoP ? Column::P2 : Column::P1;
    QVERIFY(plan.column == column);
    const int firstKey = twoP ? kB8 : kB1;
    // The key range of the column that must stay untouched; kB1 and kB8 each begin a run of
    // kKeyCount indicators.
    const int otherFirstKey = twoP ? kB1 : kB8;
    QVERIFY(lit(plan.restyles).contains(firstKey));
    // Containing the right key is not enough, as a report shown in both columns would pass that
    // check too. So no restyle may fall into the other column's keys, from otherFirstKey up to but
    // not including otherFirstKey + kKeyCount.
    for (const Restyle &restyle : plan.restyles)
        QVERIFY(restyle.indicator < otherFirstKey || restyle.indicator >= otherFirstKey + kKeyCount);
    // Turntable labels, bars and gated texts go with the same column.
    QVERIFY(plan.motion.runs);
    QCOMPARE(plan.motion.mainLabel, TurnStyle::Code3);
    QVERIFY(plan.updateBars);
    QVERIFY(plan.showPosition);
    QVERIFY(plan.weight.apply);
    // The weight widgets of the 2P column follow those of the 1P column, one for each mode, so
    // mode 2 lands on widget 2 or on 2 + kModeCount.
    QCOMPARE(plan.weight.widget, twoP ? 2 + kModeCount : 2);
}

// The same byte lights different labels by kind and column. The worker's kind and the window's
// kind are equal in each row here, so the table does not settle which of the two a lookup uses.
void TestLiveInputView::buttonRows_data()
{
    QTest::addColumn<int>("workerKind");
    QTest::addColumn<int>("windowKind");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QVector<int>>("lights");
    // A single board of the model with FN keys lights two labels with byte 10.
    QTest::newRow("single byte 10") << int(DEV_SINGLE) << int(DEV_SINGLE) << 0 << 10 << QVector<int>{kE4, kFN2};
    QTest::newRow("single byte 11") << int(DEV_SINGLE) << int(DEV_SINGLE) << 0 << 11 << QVector<int>{kFN1};
    QTest::newRow("single byte 0") << int(DEV_SINGLE) << int(DEV_SINGLE) << 0 << 0 << QVector<int>{kE1};
    QTest::newRow("single byte 9") << int(DEV_SINGLE) << int(DEV_SINGLE) << 0 << 9 << QVector<int>{kE3};
    // On a double controller 1P shows E1, E2 and FN1 from bytes 9, 10 and 11, while 2P shows E3,
    // E4 and FN2 from bytes 0, 1 and 10. The rows with empty lists make sure that a byte of one
    // column does nothing in the other.
    QTest::newRow("double 1P byte 10") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 10 << QVector<int>{kE2};
    QTest::newRow("double 1P byte 9") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 9 << QVector<int>{kE1};
    QTest::newRow("double 1P byte 11") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 11 << QVector<int>{kFN1};
    QTest::newRow("double 1P byte 0") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 0 << QVector<int>{};
    QTest::newRow("double 1P byte 1") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 1 << QVector<int>{};
    QTest::newRow("double 2P byte 10") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 10 << QVector<int>{kFN2};
    QTest::newRow("double 2P byte 9") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 9 << QVector<int>{};
    QTest::newRow("double 2P byte 11") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 11 << QVector<int>{};
    QTest::newRow("double 2P byte 0") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 0 << QVector<int>{kE3};
    QTest::newRow("double 2P byte 1") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 1 << QVector<int>{kE4};
    // This kind has no FN label, so byte 10 lights E4 alone where the single board above lights
    // FN2 with it.
    QTest::newRow("plus byte 10, no FN") << int(DEV_KESTRELVOX_PLUS) << int(DEV_KESTRELVOX_PLUS) << 1 << 10
                                         << QVector<int>{kE4};
    QTest::newRow("plus byte 11 shows nothing") << int(DEV_KESTRELVOX_PLUS) << int(DEV_KESTRELVOX_PLUS) << 0 << 11
                                                << QVector<int>{};
    // The seven keys start at byte 2, so key 1 is byte 2 and key 7 is byte 8. On 2P the latter
    // gives kB8 + 6.
    QTest::newRow("double key 1, 1P") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 2 << QVector<int>{kB1};
    QTest::newRow("double key 7, 2P") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 1 << 8 << QVector<int>{kB8 + 6};
    QTest::newRow("entry in role 1, key 1 on 1P") << int(DEV_KESTRELVOX_ENTRY) << int(DEV_KESTRELVOX_ENTRY) << 1 << 2
                                                  << QVector<int>{kB1};
    QTest::newRow("single in role 1, key 2 on 1P") << int(DEV_SINGLE) << int(DEV_SINGLE) << 1 << 3 << QVector<int>{kB1 + 1};
    QTest::newRow("turntable byte lights no key") << int(DEV_DOUBLE) << int(DEV_DOUBLE) << 0 << 21 << QVector<int>{};
}

void TestLiveInputView::buttonRows()
{
    QFETCH(int, workerKind);
    QFETCH(int, windowKind);
    QFETCH(int, role);
    QFETCH(int, byte);
    QFETCH(QVector<int>, lights);
    Bytes shown{};
    Bytes input{};
    input[size_t(byte)] = 1;
    const QVector<Restyle> restyles = indicatorsToRestyle(input.data(), shown.data(), workerKind, windowKind, role);
    QCOMPARE(lit(restyles), lights);
    // lit() leaves releases out, so the sizes are compared as well: one changed byte must not
    // restyle a further label as released.
    QCOMPARE(restyles.size(), lights.size());
}

// Any value but 0 counts as pressed, and a byte is restyled when its value changed, not only when
// pressed turns into released. That is why 1 to 2 gives a restyle with the same look.
void TestLiveInputView::restyleOnlyChangedBytes_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("restyled");   // -1 none, 0 released, 1 pressed
    QTest::newRow("pressed") << 0 << 1 << 1;
    QTest::newRow("1 to 2 stays pressed") << 1 << 2 << 1;
    QTest::newRow("2 to 0 releases") << 2 << 0 << 0;
    QTest::newRow("held") << 2 << 2 << -1;
    QTest::newRow("still released") << 0 << 0 << -1;
}

void TestLiveInputView::restyleOnlyChangedBytes()
{
    QFETCH(int, shown);
    QFETCH(int, now);
    QFETCH(int, restyled);
    Bytes before{};
    Bytes input{};
    // Byte 4 is the third key, counting from byte 2, and the role is 1, so the one indicator
    // expected below is kB8 + 2.
    before[4] = uint8_t(shown);   // key 3
    input[4] = uint8_t(now);
    const QVector<Restyle> restyles = indicatorsToRestyle(input.data(), before.data(), DEV_DOUBLE, DEV_DOUBLE, 1);
    if (restyled < 0) {
        QVERIFY(restyles.isEmpty());
        return;
    }
    QCOMPARE(restyles.size(), 1);
    QCOMPARE(restyles[0].indicator, kB8 + 2);
    QCOMPARE(restyles[0].pressed, restyled == 1);
}

void TestLiveInputView::firstReportRestylesTheColumn()
{
    // The worker fills the shown copy with 0xFF when it opens the board.
    Bytes shown;
    shown.fill(0xFF);
    Bytes input{};
    input[2] = 1;
    const QVector<Restyle> restyles = indicatorsToRestyle(input.data(), shown.data(), DEV_DOUBLE, DEV_DOUBLE, 0);
    QVector<int> indicators;
    for (const Restyle &r : restyles)
        indicators.append(r.indicator);
    // All ten labels of the 1P column are expected: the seven keys, then E1, E2 and FN1. Bytes 0
    // and 1 differ from 0xFF too, but they show nothing in this column.
    QCOMPARE(indicators, (QVector<int>{0, 1, 2, 3, 4, 5, 6, kE1, kE2, kFN1}));
    // The other nine restyles are releases, which bring the labels to their idle look after the
    // open.
    QCOMPARE(lit(restyles), QVector<int>{kB1});
}

// The step runs when the motion code or the hold count differs from what was shown. Code 3 after
// code 3 still runs with hold 4 against 0, while 0 after 0 with hold 0 has nothing to do.
void TestLiveInputView::motionStepRuns_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shownCode");
    QTest::addColumn<int>("hold");
    QTest::addColumn<bool>("runs");
    QTest::newRow("still and idle") << 0 << 0 << 0 << false;
    QTest::newRow("turn begins") << 3 << 0 << 1 << true;
    QTest::newRow("turn goes on") << 3 << 3 << 4 << true;
    QTest::newRow("turn ends") << 0 << 2 << 0 << true;
    // The 0xFF of a fresh open differs from code 0, so the labels are brought to idle even when
    // the turntable rests.
    QTest::newRow("first report") << 0 << 0xFF << 0 << true;
}

void TestLiveInputView::motionStepRuns()
{
    QFETCH(int, code);
    QFETCH(int, shownCode);
    QFETCH(int, hold);
    QFETCH(bool, runs);
    // The shown hold count stays 0, so a turn runs the step at every report.
    QCOMPARE(LiveInputView::motionStepRuns(uint8_t(code), uint8_t(shownCode), uint32_t(hold), 0), runs);
}

// At the first poll of a turn, hold 1, only the main label, LR2 and the labels set to act as
// buttons light. From hold 2 on all seven do. Codes other than 2 and 3 idle all labels and clear
// the symbols.
void TestLiveInputView::motion_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("twoP");
    QTest::addColumn<int>("hold");
    QTest::addColumn<QString>("choices");   // c, k, d: Controller, Keyboard, DS4 as buttons
    QTest::addColumn<QString>("styles");
    // main PS2 EAC2x LR2 Controller Keyboard DS4, trace, clear
    QTest::newRow("3 1P first poll") << 3 << false << 1 << "" << "3..3... --";
    QTest::newRow("3 1P first poll, buttons") << 3 << false << 1 << "ckd" << "3..3333 --";
    QTest::newRow("3 1P sustained") << 3 << false << 2 << "" << "3333333 --";
    QTest::newRow("3 1P sustained, buttons") << 3 << false << 2 << "ckd" << "3333333 --";
    QTest::newRow("3 2P first poll") << 3 << true << 1 << "" << "3..3... --";
    QTest::newRow("3 2P first poll, buttons") << 3 << true << 1 << "ckd" << "3..3333 --";
    QTest::newRow("3 2P sustained") << 3 << true << 2 << "" << "3333333 --";
    QTest::newRow("3 2P sustained, buttons") << 3 << true << 2 << "ckd" << "3333333 --";
    QTest::newRow("3 controller only") << 3 << false << 1 << "c" << "3..33.. --";
    QTest::newRow("3 keyboard only") << 3 << true << 1 << "k" << "3..3.3. --";
    QTest::newRow("3 DS4 only") << 3 << false << 1 << "d" << "3..3..3 --";
    QTest::newRow("2 1P first poll") << 2 << false << 1 << "" << "2..2... --";
    QTest::newRow("2 1P first poll, buttons") << 2 << false << 1 << "ckd" << "2..2222 --";
    // Tracing needs three things at once: code 2, the 1P column and a sustained hold. The rows for
    // code 3 and for 2P show '-' in its place.
    QTest::newRow("2 1P sustained traces") << 2 << false << 2 << "" << "2222222 t-";
    QTest::newRow("2 1P sustained, buttons") << 2 << false << 2 << "ckd" << "2222222 t-";
    // Code 2 on 2P lights PS2 and EAC2x at the first poll already, unlike code 2 on 1P and code 3
    // on either column. Merging the branches would lose this difference.
    QTest::newRow("2 2P first poll") << 2 << true << 1 << "" << "2222... --";
    QTest::newRow("2 2P first poll, buttons") << 2 << true << 1 << "ckd" << "2222222 --";
    QTest::newRow("2 2P sustained, no trace") << 2 << true << 2 << "" << "2222222 --";
    QTest::newRow("2 2P sustained, buttons") << 2 << true << 2 << "ckd" << "2222222 --";
    QTest::newRow("2 2P keyboard only") << 2 << true << 1 << "k" << "2222.2. --";
    QTest::newRow("0 1P idles") << 0 << false << 0 << "" << "iiiiiii -c";
    QTest::newRow("0 2P idles") << 0 << true << 0 << "ckd" << "iiiiiii -c";
    // The hold count of 2 does not help: the code is checked first, so an unknown code looks like
    // a resting turntable.
    QTest::newRow("1 is no motion") << 1 << false << 2 << "ckd" << "iiiiiii -c";
    QTest::newRow("7 is no motion") << 7 << true << 1 << "" << "iiiiiii -c";
}

void TestLiveInputView::motion()
{
    QFETCH(int, code);
    QFETCH(bool, twoP);
    QFETCH(int, hold);
    QFETCH(QString, choices);
    QFETCH(QString, styles);
    ButtonsChoices buttons;
    buttons.controller = choices.contains(QLatin1Char('c'));
    buttons.keyboard = choices.contains(QLatin1Char('k'));
    buttons.ds4 = choices.contains(QLatin1Char('d'));
    const MotionPlan plan = planMotion(uint8_t(code), twoP ? Column::P2 : Column::P1, uint32_t(hold), buttons);
    // planMotion plans a step that is due and so reports runs even for idle codes. Whether one is
    // due is the question of motionStepRuns, tested above.
    QVERIFY(plan.runs);
    QCOMPARE(motionText(plan), styles);
}

// Plays a row of reports through planMotion and traceStep the way a caller has to: clear the
// symbols first when the plan says so, then trace. The symbol is the latch: while it is not empty,
// traceStep adds nothing.
void TestLiveInputView::traceOnePlusPerTurn()
{
    // Reports of the 1P board: (code, hold count).
    const QVector<QPair<int, int>> reports = {
        {2, 1}, {2, 2}, {2, 3}, {2, 5}, {2, 5},   // one turn
        {0, 0},                                    // re-armed
        {3, 1}, {3, 2},                            // the other way traces nothing
        {2, 1}, {2, 2},                            // the next turn
        {0, 0}, {2, 1},                            // a short turn
    };
    // Three text and symbol pairs run side by side. Each needs its own symbol, since a shared one
    // would be set by the first pair and block the other two.
    QString texts[3];
    QString symbols[3];
    QStringList seen;
    for (const auto &report : reports) {
        const MotionPlan plan = planMotion(uint8_t(report.first), Column::P1, uint32_t(report.second), {});
        if (plan.clearSymbols) {
            for (QString &symbol : symbols)
                symbol.clear();
        }
        if (plan.trace) {
            for (int i = 0; i < 3; ++i)
                traceStep(&texts[i], &symbols[i]);
        }
        seen.append(texts[0]);
    }
    // The second report, hold 2, writes the first plus; holds 3 and 5 find the symbol set. Code 0
    // clears it, so the next sustained turn makes "++". The last turn gets no further than hold 1
    // and adds nothing.
    QCOMPARE(seen, (QStringList{"", "+", "+", "+", "+", "+", "+", "+", "+", "++", "++", "++"}));
    QCOMPARE(texts[1], texts[0]);
    QCOMPARE(texts[2], texts[0]);
}

// A text of up to 150 characters just grows, so 151 is the longest it reaches from empty. Longer
// ones lose one character at the front for the one added; a text of 200 stays at 200 and is not
// cut down to the limit.
void TestLiveInputView::traceLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("firstKept");
    QTest::newRow("empty") << 0 << 1 << true;
    QTest::newRow("150 grow") << 150 << 151 << true;
    QTest::newRow("151 lose the first") << 151 << 151 << false;
    QTest::newRow("200 lose one only") << 200 << 200 << false;
}

void TestLiveInputView::traceLimit()
{
    QFETCH(int, length);
    QFETCH(int, after);
    QFETCH(bool, firstKept);
    // The first character is marked so that the test can see which end was cut. An empty text has
    // no first character to mark.
    QString text = QString(length, QLatin1Char('x'));
    if (length > 0)
        text[0] = QLatin1Char('F');
    QString symbol;
    QVERIFY(traceStep(&text, &symbol));
    QCOMPARE(text.size(), after);
    QVERIFY(text.endsWith(QLatin1Char('+')));
    if (length > 0)
        QCOMPARE(text.startsWith(QLatin1Char('F')), firstKept);
    QCOMPARE(symbol, QStringLiteral("+"));
    // Armed no more: the same turn adds nothing.
    QVERIFY(!traceStep(&text, &symbol));
    QCOMPARE(text.size(), after);
}

// A weight is taken over when the flag byte is not 0 and differs from the one shown, the level is
// 0 to 9, and the mode was read and is 0 to 5. The widget is the mode on 1P and the mode plus 6 on
// 2P, so mode 5 gives 11.
void TestLiveInputView::weightTakeOver_data()
{
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("shownChanged");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("modeRead");
    QTest::addColumn<bool>("twoP");
    QTest::addColumn<int>("widget");   // -1: nothing taken over
    QTest::newRow("0 to 4, 1P") << 4 << 0 << 3 << 2 << true << false << 2;
    QTest::newRow("0 to 4, 2P") << 4 << 0 << 3 << 2 << true << true << 8;
    QTest::newRow("mode 5, 2P") << 1 << 0 << 9 << 5 << true << true << 11;
    // The flag stays up over several reports. Only its first appearance counts, or the same change
    // would be applied again at each report.
    QTest::newRow("4 stays 4") << 4 << 4 << 3 << 2 << true << false << -1;
    QTest::newRow("4 back to 0") << 0 << 4 << 3 << 2 << true << false << -1;
    QTest::newRow("first report after open") << 4 << 0xFF << 3 << 0 << true << false << 0;
    // Equal to the filling of a fresh open, this flag shows no change. The row above, 4 against
    // 0xFF, is taken over.
    QTest::newRow("first report, 0xFF") << 0xFF << 0xFF << 3 << 0 << true << false << -1;
    QTest::newRow("level 9 is the last") << 1 << 0 << 9 << 0 << true << false << 0;
    QTest::newRow("level 10 skipped") << 1 << 0 << 10 << 0 << true << false << -1;
    QTest::newRow("level 255 skipped") << 1 << 0 << 255 << 0 << true << false << -1;
    // The mode here is 0, which would be a valid widget. Without the modeRead check the weight
    // would go to mode 0 although the board's mode is not known.
    QTest::newRow("mode not read") << 1 << 0 << 3 << 0 << false << false << -1;
    QTest::newRow("mode 6") << 1 << 0 << 3 << 6 << true << false << -1;
}

void TestLiveInputView::weightTakeOver()
{
    QFETCH(int, changed);
    QFETCH(int, shownChanged);
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(bool, modeRead);
    QFETCH(bool, twoP);
    QFETCH(int, widget);
    const WeightTakeOver take = planWeightTakeOver(uint8_t(changed), uint8_t(shownChanged), uint8_t(level), mode, modeRead,
                                                   twoP ? Column::P2 : Column::P1);
    QCOMPARE(take.apply, widget >= 0);
    // The other fields are compared only for a take-over, as they carry nothing to rely on when
    // apply is false.
    if (widget >= 0) {
        QCOMPARE(take.widget, widget);
        QCOMPARE(take.mode, mode);
        QCOMPARE(int(take.level), level);
    }
}

void TestLiveInputView::weightSequence()
{
    // Byte 29 over four reports, each compared with the one shown before.
    const QVector<int> flag = {0, 4, 4, 0};
    QVector<bool> taken;
    Bytes shown{};
    for (int value : flag) {
        Bytes input{};
        input[kWeightChangedByte] = uint8_t(value);
        input[kWeightLevelByte] = 3;
        Facts facts;
        facts.input = input.data();
        facts.shown = shown.data();
        facts.runMode = 1;
        facts.runModeRead = true;
        taken.append(planLiveInput(facts).weight.apply);
        // Copying the report makes it the one shown for the next round. Without this step the
        // second 4 would still be compared with 0 and be taken over twice.
        shown = input;
    }
    // Only the step from 0 to 4 is taken. The repeated 4 is no change, and the fall to 0 is a
    // change without a flag.
    QCOMPARE(taken, (QVector<bool>{false, true, false, false}));
}

// The report changes a key, the motion, the position and the weight, so an empty view in the first
// plan can only come from the role step that waits for a key.
void TestLiveInputView::roleHandOffLeavesTheView()
{
    Bytes shown{};
    Bytes input{};
    input[2] = 1;
    input[kMotionByte] = 3;
    input[kPositionByte] = 40;
    input[kWeightChangedByte] = 1;
    input[kWeightLevelByte] = 2;
    Facts facts;
    facts.input = input.data();
    facts.shown = shown.data();
    facts.holdCount = 1;
    facts.runModeRead = true;
    facts.roleWaitsForKey = true;
    const Plan plan = planLiveInput(facts);
    QVERIFY(plan.roleHandOff);
    QVERIFY(plan.restyles.isEmpty());
    QVERIFY(!plan.motion.runs);
    QVERIFY(!plan.showPosition);
    QVERIFY(!plan.showCounter);
    QVERIFY(!plan.updateBars);
    // The weight taken over on the board still reaches the record.
    QVERIFY(plan.weight.apply);

    // The facts hold pointers to the same two buffers, so only the flag differs between the plans.
    // The second one proves that the report did have something to show.
    facts.roleWaitsForKey = false;
    const Plan shownPlan = planLiveInput(facts);
    QCOMPARE(lit(shownPlan.restyles), QVector<int>{kB1});
    QVERIFY(shownPlan.motion.runs);
    QVERIFY(shownPlan.showPosition);
}

// The two choice columns are the opposite of what the plan carries: a bar is shown when the
// turntable is not set to act as keys or buttons.
void TestLiveInputView::barsAndGatedTextsByRole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("keyboardAsKeys");
    QTest::addColumn<bool>("ds4AsButtons");
    QTest::addColumn<bool>("twoPColumn");
    QTest::addColumn<bool>("bars2P");
    QTest::newRow("double 1P, mouse and analog") << int(DEV_DOUBLE) << 0 << false << false << false << false;
    QTest::newRow("double 2P, keys and buttons") << int(DEV_DOUBLE) << 1 << true << true << true << true;
    QTest::newRow("double, role 5: 2P") << int(DEV_DOUBLE) << 5 << false << true << true << true;
}

void TestLiveInputView::barsAndGatedTextsByRole()
{
    QFETCH(int, kind);
    QFETCH(int, role);
    QFETCH(bool, keyboardAsKeys);
    QFETCH(bool, ds4AsButtons);
    QFETCH(bool, twoPColumn);
    QFETCH(bool, bars2P);
    Bytes shown{};
    Bytes input{};
    Facts facts;
    facts.input = input.data();
    facts.shown = shown.data();
    facts.workerKind = kind;
    facts.windowKind = kind;
    facts.runRole = role;
    facts.keyboardTurntableAsKeys = keyboardAsKeys;
    facts.ds4TurntableAsButtons = ds4AsButtons;
    const Plan plan = planLiveInput(facts);
    QCOMPARE(plan.column == Column::P2, twoPColumn);
    // At every report, changed or not.
    QVERIFY(plan.updateBars);
    // The plan has no column of its own for the bars; they follow the column of the report.
    QCOMPARE(plan.column == Column::P2, bars2P);
    QCOMPARE(plan.keyboardBar, !keyboardAsKeys);
    QCOMPARE(plan.ds4Bar, !ds4AsButtons);
}

void TestLiveInputView::positionAndCounterWhenChanged()
{
    Bytes shown{};
    Bytes input{};
    Facts facts;
    facts.input = input.data();
    facts.shown = shown.data();
    // Equal buffers: neither text is due, even though the position and the counter hold valid
    // values.
    Plan plan = planLiveInput(facts);
    QVERIFY(!plan.showPosition);
    QVERIFY(!plan.showCounter);

    input[kPositionByte] = 200;
    input[kCounterLowByte] = 0x34;
    // The facts point at input and need no new assignment after the bytes are edited. Planning
    // again reads the new values.
    plan = planLiveInput(facts);
    QVERIFY(plan.showPosition);
    QCOMPARE(plan.position, 200);
    QVERIFY(plan.showCounter);
    QCOMPARE(plan.counter, 0x34);

    shown = input;
    input[kCounterHighByte] = 0x12;
    plan = planLiveInput(facts);
    QVERIFY(!plan.showPosition);
    QVERIFY(plan.showCounter);
    // Only the high byte changed, yet the counter shown is built from both: 0x12 above 0x34 gives
    // 0x1234. Watching the low byte alone would miss this report.
    QCOMPARE(plan.counter, 0x1234);
}

void TestLiveInputView::stylesByCode()
{
    using LiveInputStyle::indicator;
    using LiveInputStyle::mainLabel;
    using LiveInputStyle::modeLabel;
    QCOMPARE(indicator(true),
             QStringLiteral("background-color: rgba(241,105,105,200);font: 8pt \"Microsoft YaHei \";color: #666666;"
                            "border:0px groove #272727;border-radius:35px;padding:0px 0px;"));
    QCOMPARE(indicator(false),
             QStringLiteral("background-color: #272727;font: 8pt \"Microsoft YaHei \";color: #666666;"
                            "border:0px groove #272727;border-radius:35px;padding:0px 0px;"));
    // The two gradients are mirror images: x runs from 0 to 1 for code 3 and from 1 to 0 for code
    // 2, which puts the red at the left or at the right edge.
    const QString code3 = QStringLiteral(
        "background-color:qlineargradient(x1:0, y1:0 , x2:1 ,y2:0 stop:0 red ,stop:0.5 rgb(45, 45, 45));");
    const QString code2 = QStringLiteral(
        "background-color:qlineargradient(x1:1, y1:0 , x2:0 ,y2:0 stop:0 red ,stop:0.5 rgb(45, 45, 45));");
    QCOMPARE(mainLabel(TurnStyle::Code3), code3);
    QCOMPARE(mainLabel(TurnStyle::Code2), code2);
    QCOMPARE(mainLabel(TurnStyle::Idle), QStringLiteral("background-color: rgb(45, 45, 45);"));
    const QString round = QStringLiteral("border-radius:40px;padding:0px 0px;");
    QVERIFY(modeLabel(TurnStyle::Code3).startsWith(code3));
    QVERIFY(modeLabel(TurnStyle::Code2).startsWith(code2));
    QVERIFY(modeLabel(TurnStyle::Idle).startsWith(QStringLiteral("background-color: #272727;")));
    // Keep is left out because it means that a label is not restyled, so there is no style text to
    // compare. The checks at the start, the end and in between allow further properties in the
    // text.
    for (TurnStyle style : {TurnStyle::Code3, TurnStyle::Code2, TurnStyle::Idle}) {
        QVERIFY(modeLabel(style).endsWith(round));
        QVERIFY(modeLabel(style).contains(QStringLiteral("font: 8pt \"Microsoft YaHei \";color: #666666;")));
    }
}

// Plans and style texts are plain values that no widget takes up here, so the tests run without an
// application object.
QTEST_APPLESS_MAIN(TestLiveInputView)
#include "tst_liveinputview.moc"
