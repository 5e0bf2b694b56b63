/*
 * Compares a report's bytes with those shown last and gathers the differences into a Plan.
 * planLiveInput drives the work: it picks the column, then, unless a role choice waits for a key,
 * collects indicator restyles, the motion plan, position and counter, and at the end plans the
 * weight take-over in either case. No state is kept between calls, so the caller supplies the
 * shown bytes and hold count and has to refresh them, or the same change is reported again.
 */
#include "liveinputview.h"

#include "devicelayout.h"
#include "devicemodels.h"

namespace LiveInputView {

namespace {

const QString kTraceSymbol = QStringLiteral("+");

// A label with a buttons choice lights when the choice is made or the
// motion is sustained.
TurnStyle byChoice(bool chosen, bool sustained, TurnStyle lit)
{
    // An unlit label gets Keep, not Idle, so one that was lit earlier in the turn is not cleared
    // by a later report.
    return chosen || sustained ? lit : TurnStyle::Keep;
}

} // namespace

Column displayColumn(int runRole, int windowKind)
{
    // A single board's layout hides the 2P column, whatever its role.
    return runRole != 0 && !DeviceLayout::isSingleBoardKind(windowKind) ? Column::P2 : Column::P1;
}

namespace {

// The rows of one report, on the stack: the view plans every report, many
// times a second.
struct Rows
{
    // Four extra buttons and two FN rows at most.
    static constexpr int kMaxRows = 6;
    IndicatorByte rows[kMaxRows];
    int count = 0;

    // There is no bounds check: another row in extraRows needs a larger kMaxRows first, or this
    // writes past the array. Entries from count on are uninitialised.
    void add(int byte, int indicator) { rows[count++] = {byte, indicator}; }
    QVector<IndicatorByte> toVector() const { return QVector<IndicatorByte>(rows, rows + count); }
};

int firstKeyIndicator(Column column)
{
    return column == Column::P1 ? kB1 : kB8;
}

Rows extraRows(int workerKind, int windowKind, int runRole)
{
    Rows rows;
    // The worker's kind picks the rows here, while the window's kind picks the FN rows below. On a
    // double board the role decides which two buttons its bytes light; any other kind lights all
    // four from one input.
    if (workerKind != DEV_DOUBLE) {
        rows.add(0, kE1);
        rows.add(1, kE2);
        rows.add(9, kE3);
        rows.add(10, kE4);
    } else if (runRole == 0) {
        rows.add(9, kE1);
        rows.add(10, kE2);
    } else {
        rows.add(0, kE3);
        rows.add(1, kE4);
    }

    // A kind without traits gives null here and gets no FN rows.
    const ModelTraits *traits = modelTraits(windowKind);
    const ModelTraits::FnKeys fnKeys = traits ? traits->fnKeys : ModelTraits::FnKeys::None;
    if (fnKeys == ModelTraits::FnKeys::OfRole) {
        if (runRole == 0)
            rows.add(11, kFN1);
        else
            rows.add(10, kFN2);
    } else if (fnKeys == ModelTraits::FnKeys::Both) {
        // Byte 10 already lights E4 or, on a 1P double board, E2, so one press can restyle that
        // indicator and FN2 together.
        rows.add(11, kFN1);
        rows.add(10, kFN2);
    }
    return rows;
}

} // namespace

QVector<IndicatorByte> keyRows(Column column)
{
    // For the 2P column, k = 6 pairs byte 8 with indicator 7 + 6 = 13, the entry of labelB14.
    const int first = firstKeyIndicator(column);
    QVector<IndicatorByte> rows;
    rows.reserve(kKeyCount);
    for (int k = 0; k < kKeyCount; ++k)
        rows.append({kFirstKeyByte + k, first + k});
    return rows;
}

QVector<IndicatorByte> extraButtonRows(int workerKind, int windowKind, int runRole)
{
    return extraRows(workerKind, windowKind, runRole).toVector();
}

QVector<Restyle> indicatorsToRestyle(const uint8_t *input, const uint8_t *shown, int workerKind,
                                     int windowKind, int runRole)
{
    QVector<Restyle> restyles;
    // Raw bytes are compared, so a change from 1 to 2 also adds a restyle, with pressed still
    // true.
    const auto collect = [&](int byte, int indicator) {
        if (input[byte] != shown[byte])
            restyles.append({indicator, input[byte] != 0});
    };
    const int first = firstKeyIndicator(displayColumn(runRole, windowKind));
    for (int k = 0; k < kKeyCount; ++k)
        collect(kFirstKeyByte + k, first + k);
    const Rows extra = extraRows(workerKind, windowKind, runRole);
    for (int r = 0; r < extra.count; ++r)
        collect(extra.rows[r].byte, extra.rows[r].indicator);
    return restyles;
}

bool motionStepRuns(uint8_t code, uint8_t shownCode, uint32_t holdCount, uint32_t holdCountShown)
{
    // The hold count matters because an unchanged code becomes sustained by count alone: going
    // from 1 to 2 has to run the step again.
    return code != shownCode || holdCount != holdCountShown;
}

MotionPlan planMotion(uint8_t code, Column column, uint32_t holdCount, const ButtonsChoices &choices)
{
    MotionPlan plan;
    plan.runs = true;
    const bool sustained = holdCount >= kSustainedHold;
    TurnStyle *modes = plan.modeLabels;

    if (code != kTurnCode3 && code != kTurnCode2) {
        plan.mainLabel = TurnStyle::Idle;
        for (int i = 0; i < kModeLabelCount; ++i)
            modes[i] = TurnStyle::Idle;
        // traceStep refuses while the symbol is "+", so emptying the symbols when the motion stops
        // is what lets the next turn add one.
        plan.clearSymbols = true;
        return plan;
    }

    const TurnStyle lit = code == kTurnCode3 ? TurnStyle::Code3 : TurnStyle::Code2;
    // The 2P column lights PS2 and EAC2x from the first poll of a code-2
    // turn; every other case waits until the motion is sustained.
    const bool earlyLabels = code == kTurnCode2 && column == Column::P2;
    // For code 3, a hold count of 1 leaves both labels at Keep and a count of 2 lights them.
    if (sustained || earlyLabels) {
        modes[kPS2Label] = lit;
        modes[kEAC2xLabel] = lit;
    }
    modes[kLR2Label] = lit;
    plan.mainLabel = lit;
    modes[kControllerLabel] = byChoice(choices.controller, sustained, lit);
    modes[kKeyboardLabel] = byChoice(choices.keyboard, sustained, lit);
    modes[kDS4Label] = byChoice(choices.ds4, sustained, lit);
    plan.trace = code == kTurnCode2 && column == Column::P1 && sustained;
    return plan;
}

bool traceStep(QString *text, QString *symbol)
{
    // The symbol acts as a latch: a turn adds one "+" however many reports it lasts.
    if (*symbol == kTraceSymbol)
        return false;
    // The cut comes before the append, so a text of 150 grows to 151, and one of 151 drops to 150
    // and returns to 151, where it settles.
    if (text->size() > kTraceLimit)
        text->remove(0, 1);
    text->append(kTraceSymbol);
    *symbol = kTraceSymbol;
    return true;
}

WeightTakeOver planWeightTakeOver(uint8_t changed, uint8_t shownChanged, uint8_t level, int runMode, bool runModeRead,
                                  Column column)
{
    WeightTakeOver take;
    // A mode that was not read, or a level no combo holds, would be sent
    // back to the board by the next mode write: nothing is taken over.
    if (changed == shownChanged || changed == 0 || !runModeRead || runMode < 0 || runMode >= kModeCount
        || level >= kWeightLevelCount)
        return take;
    take.apply = true;
    take.mode = runMode;
    // The 2P widgets follow the six 1P ones: mode 2 gives entry 2 for 1P and 2 + 6 = 8 for 2P.
    take.widget = column == Column::P1 ? runMode : runMode + kModeCount;
    take.level = level;
    return take;
}

Plan planLiveInput(const Facts &facts)
{
    const uint8_t *in = facts.input;
    const uint8_t *shown = facts.shown;
    Plan plan;
    plan.roleHandOff = facts.roleWaitsForKey;
    plan.column = displayColumn(facts.runRole, facts.windowKind);
    // When this is skipped, restyles stays empty and motion.runs and updateBars stay false, so the
    // plan asks for no change to keys, labels or bars.
    if (!plan.roleHandOff) {
        plan.restyles = indicatorsToRestyle(in, shown, facts.workerKind, facts.windowKind, facts.runRole);
        if (motionStepRuns(in[kMotionByte], shown[kMotionByte], facts.holdCount, facts.holdCountShown)) {
            const ButtonsChoices &choices = plan.column == Column::P1 ? facts.choices1P : facts.choices2P;
            plan.motion = planMotion(in[kMotionByte], plan.column, facts.holdCount, choices);
        }
        plan.showPosition = in[kPositionByte] != shown[kPositionByte];
        // Filled even when showPosition is false, since the bars are updated on each such report
        // and show this value.
        plan.position = in[kPositionByte];
        plan.showCounter = in[kCounterHighByte] != shown[kCounterHighByte]
            || in[kCounterLowByte] != shown[kCounterLowByte];
        // The bytes are promoted to int before the sum: high 1 and low 4 give 260, and the largest
        // result is 65535.
        plan.counter = in[kCounterHighByte] * 256 + in[kCounterLowByte];
        plan.updateBars = true;
        plan.ds4Bar = !facts.ds4TurntableAsButtons;
        plan.keyboardBar = !facts.keyboardTurntableAsKeys;
    }
    // Planned during a role hand-off too, so a level changed on the board at that moment is still
    // taken over.
    plan.weight = planWeightTakeOver(in[kWeightChangedByte], shown[kWeightChangedByte], in[kWeightLevelByte], facts.runMode,
                                     facts.runModeRead, plan.column);
    return plan;
}

} // namespace LiveInputView
