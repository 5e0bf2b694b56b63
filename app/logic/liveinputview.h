#pragma once

#include "protocolsizes.h"

#include <QString>
#include <QVector>

#include <cstdint>

// What one live-input report changes in the key-test view, decided over
// plain values: the window fetches the report's bytes and the worker's
// fields, asks planLiveInput, and applies the plan to its widgets. Nothing
// here touches a widget or a worker.
namespace LiveInputView {

// Bytes of the live input as the view reads them.
constexpr int kShownBytes = 64;
constexpr int kFirstKeyByte = 2;   // keys 1 to 7 in bytes 2 to 8
constexpr int kKeyCount = 7;
constexpr int kMotionByte = 21;
constexpr int kPositionByte = 22;
constexpr int kCounterHighByte = 25;
constexpr int kCounterLowByte = 26;
constexpr int kWeightChangedByte = 29;
constexpr int kWeightLevelByte = 30;

// Motion codes of byte 21; any other value is no motion.
constexpr uint8_t kTurnCode3 = 3;
constexpr uint8_t kTurnCode2 = 2;
// A motion is sustained from this many polls in a row on.
constexpr uint32_t kSustainedHold = 2;
// A debug trace keeps at most this many characters before its next "+".
constexpr int kTraceLimit = 150;

// Entries of the window's keyLabels: labelB1 to labelB14, then E1 to E4,
// FN1, FN2.
enum Indicator : int {
    kB1 = 0,
    kB8 = 7,
    kE1 = 14,
    kE2 = 15,
    kE3 = 16,
    kE4 = 17,
    kFN1 = 18,
    kFN2 = 19,
    kIndicatorCount = 20,
};

// The per-mode turntable labels of a column, by mode.
enum ModeLabel : int {
    kPS2Label = 0,
    kEAC2xLabel = 1,
    kLR2Label = 2,
    kControllerLabel = 3,
    kKeyboardLabel = 4,
    kDS4Label = 5,
    kModeLabelCount = kModeCount,
};

enum class Column { P1, P2 };

// A report shows in the column the layout shows for its board: the 2P
// column when the board is not 1P, unless the window serves a single board,
// whose layout has the 1P column only. Keys, turntable labels, progress
// bars and the rotation-weight widgets all follow it.
Column displayColumn(int runRole, int windowKind);

struct IndicatorByte
{
    int byte;
    int indicator;
};

// Keys 1 to 7 of the column.
QVector<IndicatorByte> keyRows(Column column);
// The extra and FN buttons, by the worker's kind, the window's kind and the
// board's role, in the order they are applied (a byte may light two).
QVector<IndicatorByte> extraButtonRows(int workerKind, int windowKind, int runRole);

struct Restyle
{
    int indicator;
    bool pressed;
};

// The key and button indicators whose byte differs from the shown copy,
// with the style each takes; keys first, then the extra rows in order.
QVector<Restyle> indicatorsToRestyle(const uint8_t *input, const uint8_t *shown, int workerKind,
                                     int windowKind, int runRole);

// How a turntable label is styled by a report.
enum class TurnStyle { Keep, Code3, Code2, Idle };

// The buttons choices of a column's Controller, Keyboard and DS4 pages.
struct ButtonsChoices
{
    bool controller = false;
    bool keyboard = false;
    bool ds4 = false;
};

struct MotionPlan
{
    bool runs = false;
    TurnStyle mainLabel = TurnStyle::Keep;
    TurnStyle modeLabels[kModeLabelCount] = {TurnStyle::Keep, TurnStyle::Keep, TurnStyle::Keep,
                                             TurnStyle::Keep, TurnStyle::Keep, TurnStyle::Keep};
    bool trace = false;          // the 1P debug trace takes a step
    bool clearSymbols = false;   // the column's debug symbols become empty
};

// The motion step runs when the code or the hold count moved since the
// shown copy; then the labels follow the code and whether it is sustained.
bool motionStepRuns(uint8_t code, uint8_t shownCode, uint32_t holdCount, uint32_t holdCountShown);
MotionPlan planMotion(uint8_t code, Column column, uint32_t holdCount, const ButtonsChoices &choices);

// One step of a debug trace label: unless the label's last symbol is "+"
// already, its text loses its first character when longer than the limit
// and gains a "+". True when text and symbol changed.
bool traceStep(QString *text, QString *symbol);

// A rotation-weight change made on the board, to take over into the record
// and the run mode's widgets of the column: only when byte 29 turned
// non-zero, the run mode was read and is 0 to 5, and the level is a combo
// index.
struct WeightTakeOver
{
    bool apply = false;
    int mode = 0;
    int widget = 0;   // entry of rotationCombos / rotationChecks
    uint8_t level = 0;
};
WeightTakeOver planWeightTakeOver(uint8_t changed, uint8_t shownChanged, uint8_t level, int runMode, bool runModeRead,
                                  Column column);

// Everything a report asks of the window, in the order it is applied.
struct Facts
{
    const uint8_t *input = nullptr;   // kShownBytes bytes of the report
    const uint8_t *shown = nullptr;   // kShownBytes bytes shown last
    uint32_t holdCount = 0;
    uint32_t holdCountShown = 0;
    int workerKind = 0;
    int windowKind = 0;
    int runRole = 0;
    int runMode = 0;
    bool runModeRead = false;
    bool keyboardTurntableAsKeys = false;   // modeKeyMap[4][23] not 0
    bool ds4TurntableAsButtons = false;     // modeKeyMap[5][24] not 0
    ButtonsChoices choices1P;
    ButtonsChoices choices2P;
    bool roleWaitsForKey = false;
};

struct Plan
{
    bool roleHandOff = false;   // the report picks a board; the view stays
    Column column = Column::P1;
    QVector<Restyle> restyles;
    MotionPlan motion;
    bool showPosition = false;
    bool showCounter = false;
    int position = 0;
    int counter = 0;
    bool updateBars = false;
    bool ds4Bar = false;        // the DS4 bar and label show the position
    bool keyboardBar = false;   // the Keyboard bar and label show the position
    WeightTakeOver weight;
};

Plan planLiveInput(const Facts &facts);

} // namespace LiveInputView
