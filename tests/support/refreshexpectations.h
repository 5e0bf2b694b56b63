/*
 * Derives one board's values from a seed and uses them twice: as data for a worker's record or a
 * simulated board, and as the list of widget states that data must lead to. distinctiveBoard is
 * the common source; the applyTo overloads write it out, and expectations reads the same struct,
 * so both ends agree. mismatch checks one widget against one entry, and mismatchesShown gathers
 * what differs. In an end-to-end test the boards are added first, the window refreshes, and the
 * Reports compared with it must carry the seed, run mode, role and versions the boards were given.
 */
#pragma once

// A distinctive board configuration and the widget values the window must
// show after its refresh. The same table serves a test that fills the
// workers' records directly and an end-to-end test whose simulated boards
// carry the same values (applyTo(BoardConfig &)): every value differs from
// the form's initial state and between the two boards, and the odd
// mappings are in it (globalParam[4] on horizontalSliderLightBarBrightness,
// comboBoxBtnMap_11 = byte - 31, only the run mode's page, the tab bar
// disabled, the last reporter's globals, E3/E4 on a single board).

#include "boardconfig.h"
#include "colourconversion.h"
#include "commandframe.h"
#include "deviceconfigrecord.h"
#include "devicelayout.h"
#include "keycodes.h"
#include "simulatedboard.h"
#include "simulatedbus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstring>
#include <functional>

namespace RefreshExpectations {

// Channels from 0 to 255, narrowed to quint8 by sheetOf. They are written out by hand and not
// computed from the HSV values, so a wrong conversion on the way to the window shows as a
// differing style sheet.
struct Rgb
{
    int r, g, b;
};

// One board's values; `seed` 0 and 1 give two boards that differ everywhere.
struct DistinctiveBoard
{
    std::array<quint16, 25> globalParam{};
    std::array<quint16, 25> globalParamMin{};
    std::array<quint16, 25> globalParamMax{};
    // The first index is the run mode, 0 to 5; the second is the same parameter index as in
    // globalParam, so modeParam[2][9] is mode 2's own value for globalParam[9].
    quint16 modeParam[6][25] = {};
    // Nonzero means the mode follows the global value; zero means its own modeParam entry counts.
    quint8 modeParamMask[6][25] = {};
    quint8 modeKeyMap[6][50] = {};
    quint8 weightLevels[10] = {};
    quint8 sleep = 0;
    quint8 buttonLightPower = 0;
    quint8 turntableLightPower = 0;
    // Used unchecked as an index into the mode tables, so it must be 0 to 5.
    quint8 runMode = 0;
    quint8 runRole = 0;
    HsvColor turntablePair[2];  // of the stored style
    // The RGB form of turntablePair, entry by entry; change the two together.
    Rgb turntableRgb[2];
    HsvColor lightBar;          // of the stored slot
    Rgb lightBarRgb;
};

// Stored as globalParam[13] and also used as the row of turntableColor, so the selected style is
// the one whose colours are filled in.
constexpr int kStyle = 2;   // "Trigger": both colour buttons
// Stored as globalParam[14] and used as the light bar slot in the same way.
constexpr int kBarSlot = 1; // "按键"

// The seed must be 0 or 1. Flags are computed as s or 1 - s, which would wrap to 255 for seed 2,
// and parameter 9 already reaches its maximum of 4 with seed 1.
inline DistinctiveBoard distinctiveBoard(int seed, quint8 runMode, quint8 runRole)
{
    DistinctiveBoard b;
    const int s = seed;
    // For parameters shown in a combo box the minimum is the value of item 0, so parameter 9 with
    // minimum 1 and value 3 is item 2. Parameter 8 has the range 0 to 0 and is 0 for both seeds;
    // entries 19 to 24 stay zero.
    const quint16 mins[25] = {1, 2, 3, 4, 5, 1, 1, 1, 0, 1, 2, 2, 1, 0, 0, 2, 0, 0, 0};
    const quint16 maxs[25] = {200, 210, 220, 230, 240, 250, 100, 100, 0, 4, 15, 12, 10, 4, 3, 15, 100, 500, 500};
    for (int i = 0; i < 25; ++i) {
        b.globalParamMin[i] = mins[i];
        b.globalParamMax[i] = maxs[i];
    }
    // Each value lies within its minimum and maximum above. Keep it so when editing: a slider with
    // that range would clamp anything outside it, and the expected number could not appear.
    const quint16 values[19] = {quint16(11 + s), quint16(12 + s), quint16(13 + s), quint16(14 + s), quint16(15 + s),
                                quint16(16 + s), quint16(17 + s), quint16(18 + s), 0, quint16(3 + s), quint16(5 + s),
                                quint16(6 + s), quint16(7 + s), kStyle, kBarSlot, quint16(9 + s), quint16(21 + s),
                                quint16(22 + s), quint16(23 + s)};
    for (int i = 0; i < 19; ++i)
        b.globalParam[i] = values[i];
    for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 25; ++i) {
            // Mode, parameter and seed each shift the number: modeParam[2][3] is 53 for seed 0 and
            // 54 for seed 1, so a read from the neighbouring row or column gives another value.
            b.modeParam[k][i] = quint16(30 + 10 * k + i + s);
            // The parity is opposite for neighbouring parameters, neighbouring modes and the two
            // seeds, so both the following and the independent case occur. Mode 0 of seed 0 has
            // its own value for parameter 2 and follows for parameter 3.
            b.modeParamMask[k][i] = quint8((i + k + s) % 2);
        }
        // These five are shown in combo boxes with short ranges, so they overwrite the general
        // formula, which would give 39 for mode 0 where parameter 9 allows at most 4. The modulo
        // keeps them in range: 1 + (k + s) % 4 runs from 1 to 4.
        b.modeParam[k][9] = quint16(1 + (k + s) % 4);
        b.modeParam[k][10] = quint16(3 + (k + s) % 12);
        b.modeParam[k][11] = quint16(3 + (k + 2 * s) % 9);
        b.modeParam[k][12] = quint16(2 + (k + s) % 8);
        b.modeParam[k][15] = quint16(4 + (k + s) % 11);
    }
    quint8(&map)[6][50] = b.modeKeyMap;
    for (int mode = 1; mode <= 3; ++mode) {
        // HID usages: 0x1E is the digit 1 and 0x14 the letter Q, so mode 1 of seed 0 gets 2 for
        // FN1 and R for FN2. The two ranges do not meet, which exposes swapped FN keys.
        map[mode][0] = quint8(0x1E + mode + s);  // FN1: digits
        map[mode][1] = quint8(0x14 + mode + s);  // FN2: letters
    }
    // The flags of rows 1 to 3 flip with the seed, except map[1][3], which is 1 for both. A box
    // left over from the other board therefore shows the wrong state.
    map[1][2] = quint8(1 - s);
    map[1][3] = 1;
    map[1][4] = quint8(1 - s);
    map[1][5] = quint8(s);
    map[1][6] = quint8(1 - s);
    map[1][10] = quint8(s);
    map[2][7] = quint8(1 - s);
    map[2][8] = quint8(1 - s);
    map[3][2] = quint8(1 - s);
    map[3][3] = quint8(1 - s);
    map[3][9] = quint8(s == 0 ? 1 : 0);
    // Fourteen consecutive usages per seed without overlap: A to N for seed 0, then O to Z and the
    // digits 1 and 2 for seed 1.
    for (int key = 0; key < 14; ++key)
        map[4][key] = quint8(0x04 + key + 14 * s);
    // Byte 23 chooses keyboard over mouse, so seed 0 tests the mouse case and seed 1 the keyboard
    // case.
    map[4][23] = quint8(s);
    map[4][24] = quint8(1 - s);
    map[4][25] = quint8(1 - s);
    for (int key = 0; key < 10; ++key)
        map[5][key] = quint8(3 + key + s);
    map[5][11] = quint8(20 + s);
    map[5][12] = quint8(22 + s);
    // perSide subtracts the 31 again: seed 0 stores 33 and expects item 2, seed 1 stores 34 and
    // expects item 3.
    map[5][21] = quint8(31 + 2 + s);
    map[5][22] = quint8(25 + s);
    map[5][23] = quint8(27 + s);
    map[5][24] = quint8(s);
    map[5][25] = quint8(1 - s);
    // Seed 0 gives 1, 11, 21 up to 91 and seed 1 one more for each, so no two levels of a board
    // are alike and a swapped pair is noticed.
    for (int i = 0; i < 10; ++i)
        b.weightLevels[i] = quint8(10 * i + s + 1);
    b.sleep = quint8(2 + s);
    b.buttonLightPower = quint8(1 - s);
    b.turntableLightPower = quint8(s);
    b.runMode = runMode;
    b.runRole = runRole;
    // Full saturation and full value at multiples of 60 degrees convert to channels of exactly 0
    // or 255, so rounding cannot blur the comparison. Hue 240 is pure blue and hue 60 is yellow,
    // for example.
    if (s == 0) {
        b.turntablePair[0] = {0.0f, 1.0f, 1.0f};
        b.turntablePair[1] = {240.0f, 1.0f, 1.0f};
        b.turntableRgb[0] = {255, 0, 0};
        b.turntableRgb[1] = {0, 0, 255};
    } else {
        b.turntablePair[0] = {120.0f, 1.0f, 1.0f};
        b.turntablePair[1] = {60.0f, 1.0f, 1.0f};
        b.turntableRgb[0] = {0, 255, 0};
        b.turntableRgb[1] = {255, 255, 0};
    }
    // Hue 300 is magenta for both seeds, a colour neither turntable pair uses.
    b.lightBar = {300.0f, 1.0f, 1.0f};
    b.lightBarRgb = {255, 0, 255};
    return b;
}

// Into a worker's record; the caller holds its ioMutex.
inline void applyTo(const DistinctiveBoard &b, DeviceConfigRecord &r)
{
    std::copy(b.globalParam.begin(), b.globalParam.end(), r.globalParam);
    std::copy(b.globalParamMin.begin(), b.globalParamMin.end(), r.globalParamMin);
    std::copy(b.globalParamMax.begin(), b.globalParamMax.end(), r.globalParamMax);
    // The sizes are those of the destination, so the record's arrays must keep the element types
    // and dimensions of DistinctiveBoard; a larger array in the record would make the copy read
    // past its source.
    std::memcpy(r.modeParam, b.modeParam, sizeof r.modeParam);
    std::memcpy(r.modeParamMask, b.modeParamMask, sizeof r.modeParamMask);
    std::memcpy(r.modeKeyMap, b.modeKeyMap, sizeof r.modeKeyMap);
    std::memcpy(r.turnableWeightLevel, b.weightLevels, sizeof r.turnableWeightLevel);
    r.SleepUint = b.sleep;
    r.buttonLightPower = b.buttonLightPower;
    r.turntableLightPower = b.turntableLightPower;
    r.run_mod = b.runMode;
    r.runRole = b.runRole;
    // Only the selected style and slot are written; the other colours keep what the record held
    // before.
    r.turntableColor[kStyle][0] = b.turntablePair[0];
    r.turntableColor[kStyle][1] = b.turntablePair[1];
    r.lightBarColor[kBarSlot] = b.lightBar;
}

// Into a simulated board's configuration.
inline void applyTo(const DistinctiveBoard &b, BoardConfig &c)
{
    c.globalParam = b.globalParam;
    c.globalParamMin = b.globalParamMin;
    c.globalParamMax = b.globalParamMax;
    for (int k = 0; k < 6; ++k) {
        std::copy(std::begin(b.modeParam[k]), std::end(b.modeParam[k]), c.modeParam[k].begin());
        std::copy(std::begin(b.modeParamMask[k]), std::end(b.modeParamMask[k]), c.modeParamMask[k].begin());
        std::copy(std::begin(b.modeKeyMap[k]), std::end(b.modeKeyMap[k]), c.modeKeyMap[k].begin());
    }
    std::copy(std::begin(b.weightLevels), std::end(b.weightLevels), c.weightLevels.begin());
    c.sleep = b.sleep;
    c.buttonLightPower = b.buttonLightPower;
    c.turntableLightPower = b.turntableLightPower;
    c.runMode = b.runMode;
    c.runRole = b.runRole;
    // Here colours are stored as wire bytes, while the record holds HsvColor values. The light
    // bar's slots lie one after another, so slot 1 starts kWireSize bytes in.
    HsvColor::pairToWire(b.turntablePair, c.turntableColor[kStyle].data());
    b.lightBar.toWire(c.lightBarColor.data() + HsvColor::kWireSize * kBarSlot);
}

// One board as it reported, in report order.
struct Report
{
    DistinctiveBoard board;
    // More than label text: lightStyle decides from it whether the bar colour button shows, and
    // mismatchesShown whether weight levels were sent.
    QString firmwareVersion;
    // For a board set up by configureBoard this must be "PCB-" and the seed, such as PCB-0.
    QString mainBoardVersion;
};

// A widget by object name, a property (or one of the pseudo-properties
// "ownEnabled", "hidden", "tabBarEnabled") and the value it must have.
struct Expectation
{
    QString widget;
    // The pseudo-properties are answered by mismatch itself; other names go to QWidget::property.
    QByteArray property;
    QVariant value;
};

inline QString sheetOf(const Rgb &c)
{
    return colourButtonStyleSheet(quint8(c.r), quint8(c.g), quint8(c.b));
}

namespace Detail {

inline void add(QVector<Expectation> &list, const QString &name, const char *property, const QVariant &value)
{
    list.append({name, QByteArray(property), value});
}

inline QString n(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

// The global minimum also applies to a mode's own value: parameter 9 has minimum 1, so an own
// value of 2 is item 1.
inline int index(const DistinctiveBoard &b, int i, int value)
{
    return value - int(b.globalParamMin[i]);
}

inline void globals(QVector<Expectation> &list, const DistinctiveBoard &b)
{
    const int m = b.runMode;
    add(list, "comboBox", "currentIndex", m);
    struct Row { const char *slider; const char *label; int index; const char *format; };
    // Only the %1 is replaced, so "%1%" with the value 17 gives "17%".
    const Row rows[] = {
        {"horizontalSliderReleaseTime", "labelReleaseTime", 0, "%1ms"},
        {"horizontalSliderPressTime", "labelPressTime", 1, "%1ms"},
        {"horizontalSliderTurntableReverseTime", "labelTurntableReverseTime", 2, "%1ms"},
        {"horizontalSliderTurntableHoldTime", "labelTurntableHoldTime", 3, "%1ms"},
        {"horizontalSliderTurntablePWMReserveStopTime", "labelTurntablePWMReserveStopTime", 16, "%1ms"},
        {"horizontalSliderTurntablePWMReserveStartTime", "labelTurntablePWMReserveStartTime", 17, "%1ms"},
        {"horizontalSliderTurntablePWMStopNormalTime", "labelTurntablePWMStopNormalTime", 18, "%1ms"},
        {"horizontalSliderButtonBulbsEffect", "labelButtonBulbsEffect", 5, "%1ms"},
        {"horizontalSliderButtonBrightness", "labelButtonBrightness", 6, "%1%"},
        {"horizontalSliderTurntableBrightness", "labelTurntableBrightness", 7, "%1%"},
        {"horizontalSliderLightBarBrightness", "labelLightBarBrightness", 4, "%1ms"},
    };
    for (const Row &row : rows) {
        add(list, row.slider, "value", int(b.globalParam[row.index]));
        add(list, row.label, "text", QString::fromLatin1(row.format).arg(b.globalParam[row.index]));
    }
    add(list, "ComboBoxResolution", "currentIndex", index(b, 9, b.globalParam[9]));
    add(list, "ComboBoxTurntableDeadZone", "currentIndex", index(b, 10, b.globalParam[10]));
    add(list, "ComboBoxTurntableResDeadZone", "currentIndex", index(b, 11, b.globalParam[11]));
    add(list, "ComboBoxTurnTableRotation", "currentIndex", index(b, 12, b.globalParam[12]));
    add(list, "ComboBoxTurntableReserveDeadZone", "currentIndex", index(b, 15, b.globalParam[15]));
    add(list, "tabWidget", "currentIndex", m);
    add(list, "tabWidget", "tabBarEnabled", false);

    // Only the run mode's page; a checked box shows the global value.
    const int n1 = m + 1;
    struct Timed { const char *slider; const char *label; const char *check; int index; int global; };
    const Timed timed[] = {
        {"horizontalSliderTurntableReverseTime_%1", "labelTurntableReverseTime_%1", "checkBoxTurntableReverseTime_%1", 2, 2},
        {"horizontalSliderTurntableHoldTime_%1", "labelSliderTurntableHoldTime_%1", "checkBoxTurntableHoldTime_%1", 3, 3},
        {"horizontalSliderTurntableResisHoldTime_%1", "labelSliderTurntableResisHoldTime_%1",
         "checkBoxTurntableResisiHoldTime_%1", 4, 4},
    };
    // In mode 0 of seed 0 the reverse time has mask 0, so its slider shows its own 32 and is
    // enabled. The hold time has mask 1, so its box is checked and its slider shows the global 14
    // and is disabled.
    for (const Timed &row : timed) {
        const bool follows = b.modeParamMask[m][row.index] != 0;
        const int value = follows ? b.globalParam[row.global] : b.modeParam[m][row.index];
        add(list, n(row.slider, n1), "value", value);
        add(list, n(row.label, n1), "text", QStringLiteral("%1ms").arg(value));
        add(list, n(row.check, n1), "checked", follows);
        add(list, n(row.slider, n1), "ownEnabled", !follows);
    }
    // The same rule for a combo box: mode 0 of seed 0 follows the global 3 and shows item 2, while
    // mode 1 keeps its own 2 and shows item 1.
    const bool resolutionFollows = b.modeParamMask[m][9] != 0;
    add(list, n("checkBoxResolution_%1", n1), "checked", resolutionFollows);
    add(list, n("ComboBoxResolution_%1", n1), "currentIndex",
        resolutionFollows ? index(b, 9, b.globalParam[9]) : index(b, 9, b.modeParam[m][9]));
    add(list, n("ComboBoxResolution_%1", n1), "ownEnabled", !resolutionFollows);

    // Common tail.
    for (int i = 0; i < 10; ++i)
        add(list, n("lineEditTurnableWeightLevel_%1", i + 1), "text", QString::number(b.weightLevels[i]));
    add(list, "comboBoxSleep", "currentIndex", int(b.sleep));
    // These boxes come from rows 1 and 2 of the key map whatever the run mode is, so those rows
    // matter even when another mode runs.
    add(list, "checkBoxHIDturntableResistance", "checked", b.modeKeyMap[1][4] != 0);
    add(list, "checkBoxE1E4", "checked", b.modeKeyMap[1][10] != 0);
    add(list, "checkBoxHIDLightSupportButtons", "checked", b.modeKeyMap[1][5] != 0);
    add(list, "checkBoxHIDLightSupportTurntable", "checked", b.modeKeyMap[1][6] != 0);
    add(list, "checkBoxLR2Turntable", "checked", b.modeKeyMap[2][7] != 0);
}

// The light style of one side, part of the globals of its board.
inline void lightStyle(QVector<Expectation> &list, const Report &report, int side, int model)
{
    const DistinctiveBoard &b = report.board;
    const char *p = side == 0 ? "1p" : "2p";
    add(list, side == 0 ? "ComboBox1PTurntableLightStyle" : "ComboBox2PTurntableLightStyle", "currentIndex",
        index(b, 13, b.globalParam[13]));
    // Style "Trigger" shows both buttons.
    add(list, QStringLiteral("Btn%1LeftColor").arg(QLatin1String(p)), "hidden", false);
    add(list, QStringLiteral("Btn%1RightColor").arg(QLatin1String(p)), "hidden", false);
    // The light bar controls exist once and are expected to follow the 1P board, so the 2P side
    // stops here.
    if (side != 0)
        return;
    add(list, "ComboBoxLightBar", "currentIndex", index(b, 14, b.globalParam[14]));
    // Without this marker in the version text only the hidden state is checked, and nothing is
    // expected of the button's colour.
    const bool barColour = report.firmwareVersion.contains(QLatin1String("KESTRELVOX+"));
    add(list, "Btn1pLeftColor_2", "hidden", !barColour);
    if (barColour)
        add(list, "Btn1pLeftColor_2", "styleSheet", sheetOf(b.lightBarRgb));
    Q_UNUSED(model)
}

// `side` picks the widget names, 0 for 1P and 1 for 2P. `single` adds the controls that a second
// board would otherwise fill, and expectations passes it as true only with side 0.
inline void perSide(QVector<Expectation> &list, const Report &report, int side, bool single)
{
    const DistinctiveBoard &b = report.board;
    const int m = b.runMode;
    // The 1P widgets are numbered 1 to 6 by mode and the 2P ones 7 to 12, so mode 2 uses 3 and 9.
    const int entry = m + 1 + 6 * side;
    struct Family { const char *combo; const char *check; const char *global; int index; };
    const Family families[] = {
        {"ComboBoxTurntableDeadZone_%1", "checkBoxTurntableDeadZone_%1", "ComboBoxTurntableDeadZone", 10},
        {"ComboBoxTurntableReserveDeadZone_%1", "checkBoxTurntableReserveDeadZone_%1", "ComboBoxTurntableReserveDeadZone", 15},
        {"ComboBoxTurntableResDeadZone_%1", "checkBoxTurntableResDeadZone_%1", "ComboBoxTurntableResDeadZone", 11},
        {"ComboBoxTurnTableRotation_%1", "checkBoxTurnTableRotation_%1", "ComboBoxTurnTableRotation", 12},
    };
    for (const Family &family : families) {
        // Mask, own value and global value are all this side's, so with two boards a following
        // combo keeps its own board's value even when the other board reported later.
        const bool follows = b.modeParamMask[m][family.index] != 0;
        add(list, n(family.check, entry), "checked", follows);
        add(list, n(family.combo, entry), "ownEnabled", !follows);
        // A following combo shows the global combo's item, which the same
        // board's report set just before.
        add(list, n(family.combo, entry), "currentIndex",
            index(b, family.index, follows ? b.globalParam[family.index] : b.modeParam[m][family.index]));
    }
    const bool one = side == 0;
    add(list, one ? "labelMapA_4" : "labelMapA_6", "text", report.mainBoardVersion);
    add(list, one ? "labelMapA_3" : "labelMapA_5", "text", report.firmwareVersion);

    const char *fn[3] = {one ? "LineEditEAC2dxHidModeFn1" : "LineEditEAC2dxHidModeFn2",
                         one ? "LineEditLR2ModeFn1" : "LineEditLR2ModeFn2",
                         one ? "lineEditConytrollerModeFn1" : "lineEditConytrollerModeFn2"};
    // A board stores both FN keys for each of these modes, and a side shows one of them: byte 0 on
    // 1P, byte 1 on 2P.
    for (int mode = 1; mode <= 3; ++mode)
        add(list, fn[mode - 1], "text", KeyNameFromUsage(b.modeKeyMap[mode][side]));
    // A name's position is its byte in row 4, so the order matters: byte 7 is E1 on the 1P side
    // and E3 on the 2P side.
    const QStringList keys = one
        ? QStringList{"lineEditKeyboardMap_1", "lineEditKeyboardMap_2", "lineEditKeyboardMap_3", "lineEditKeyboardMap_4",
                      "lineEditKeyboardMap_5", "lineEditKeyboardMap_6", "lineEditKeyboardMap_7", "lineEditKeyboardMapE1",
                      "lineEditKeyboardMapE2", "lineEditKeyboardMapFN1", "LineEditTruntableKeyboardBind1PCCW",
                      "LineEditTruntableKeyboardBind1PCW"}
        : QStringList{"lineEditKeyboardMap2p_1", "lineEditKeyboardMap2p_2", "lineEditKeyboardMap2p_3",
                      "lineEditKeyboardMap2p_4", "lineEditKeyboardMap2p_5", "lineEditKeyboardMap2p_6",
                      "lineEditKeyboardMap2p_7", "lineEditKeyboardMapE3", "lineEditKeyboardMapE4",
                      "lineEditKeyboardMapFN2", "LineEditTruntableKeyboardBind2PCCW", "LineEditTruntableKeyboardBind2PCW"};
    for (int key = 0; key < 12; ++key)
        add(list, keys.at(key), "text", KeyNameFromUsage(b.modeKeyMap[4][key]));
    // With one board, E3 and E4 come from bytes 12 and 13 instead of a second board's bytes 7 and
    // 8. Seed 0 shows M and N there.
    if (single) {
        add(list, "lineEditKeyboardMapE3", "text", KeyNameFromUsage(b.modeKeyMap[4][12]));
        add(list, "lineEditKeyboardMapE4", "text", KeyNameFromUsage(b.modeKeyMap[4][13]));
    }

    const quint8 *hid = b.modeKeyMap[1];
    const quint8 *controller = b.modeKeyMap[3];
    add(list, one ? "comboBoxEAC2x1PXY" : "comboBoxEAC2x2PXY", "currentIndex", int(hid[2]));
    add(list, one ? "checkBoxEAC2x1PXYReserve" : "checkBoxEAC2x2PXYReserve", "checked", hid[3] == 1);
    add(list, one ? "Btn1pLeftColor" : "Btn2pLeftColor", "styleSheet", sheetOf(b.turntableRgb[0]));
    add(list, one ? "Btn1pRightColor" : "Btn2pRightColor", "styleSheet", sheetOf(b.turntableRgb[1]));
    add(list, one ? "checkBoxLR2Turntable1" : "checkBoxLR2Turntable2", "checked", b.modeKeyMap[2][8] != 0);
    // The value 1 selects analogs, as for seed 0. The axis and its reverse box must show their
    // stored values even while buttons are selected and they are disabled.
    const bool analogs = controller[9] == 1;
    const char *axis = one ? "comboBoxControllerXY1P" : "comboBoxControllerXY2P";
    const char *axisReversed = one ? "checkBoxControllerXYReserve1P" : "checkBoxControllerXYReserve2P";
    add(list, axisReversed, "checked", controller[3] != 0);
    add(list, axis, "currentIndex", int(controller[2]));
    add(list, one ? "radioButton1Panalogs" : "radioButton2Panalogs", "checked", analogs);
    add(list, one ? "radioButton1PBtn" : "radioButton2PBtn", "checked", !analogs);
    add(list, axis, "ownEnabled", analogs);
    add(list, axisReversed, "ownEnabled", analogs);

    const quint8 *map = b.modeKeyMap[5];
    const QString mapName = one ? QStringLiteral("comboBoxBtnMap_%1") : QStringLiteral("comboBoxBtnMap2P_%1");
    for (int i = 0; i < 10; ++i)
        add(list, mapName.arg(i + 1), "currentIndex", int(map[i]));
    // Combos 11 to 13 read bytes 21 to 23, and only the first has an offset; for seed 0 the bytes
    // 25 and 27 are used as item numbers directly.
    add(list, mapName.arg(11), "currentIndex", int(map[21]) - 31);
    add(list, mapName.arg(12), "currentIndex", int(map[22]));
    add(list, mapName.arg(13), "currentIndex", int(map[23]));
    // A single board keeps these two at bytes 11 and 12; with two boards the 2P board's bytes 7
    // and 8 fill the same combos in the loop above.
    if (single) {
        add(list, "comboBoxBtnMap2P_8", "currentIndex", int(map[11]));
        add(list, "comboBoxBtnMap2P_9", "currentIndex", int(map[12]));
    }
    // Zero means analogs here, the reverse of controller[9]. Analogs enable combo 11 and the
    // reverse box, buttons enable combos 12 and 13, so one group is always disabled.
    const bool mapAnalogs = map[24] == 0;
    add(list, one ? "radioBtnAnalogs1p" : "radioBtnAnalogs2p", "checked", mapAnalogs);
    add(list, one ? "radioBtnButtons1p" : "radioBtnButtons2p", "checked", !mapAnalogs);
    const char *mapReversed = one ? "checkBoxTurntableReserve1p" : "checkBoxTurntableReserve2p";
    add(list, mapName.arg(11), "ownEnabled", mapAnalogs);
    add(list, mapReversed, "ownEnabled", mapAnalogs);
    add(list, mapName.arg(12), "ownEnabled", !mapAnalogs);
    add(list, mapName.arg(13), "ownEnabled", !mapAnalogs);
    add(list, mapReversed, "checked", map[25] != 0);

    const quint8 *keyboard = b.modeKeyMap[4];
    // The keyboard choice enables the four bind and clear buttons; the mouse choice enables the
    // axis combo and its reverse box instead.
    const bool asKeyboard = keyboard[23] != 0;
    const char *p = one ? "1P" : "2P";
    add(list, QStringLiteral("RadioTruntableAsMouse%1AsMouse").arg(QLatin1String(one ? "1p" : "2p")), "checked", !asKeyboard);
    add(list, QStringLiteral("RadioTruntableAsMouse%1AsKeyboard").arg(QLatin1String(one ? "1p" : "2p")), "checked", asKeyboard);
    for (const char *key : {"btnTruntableKeyboardBind%1CCW", "btnTruntableKeyboardClear%1CCW", "btnTruntableKeyboardBind%1CW",
                            "btnTruntableKeyboardClear%1CW"})
        add(list, QString::fromLatin1(key).arg(QLatin1String(p)), "ownEnabled", asKeyboard);
    const char *mouseAxis = one ? "comboBoxKnobAnalogOutput1Pxy" : "comboBoxKnobAnalogOutput2Pxy";
    const char *mouseReversed = one ? "checkBoxKeyboardTurntableReserve1p" : "checkBoxKeyboardTurntableReserve2p";
    add(list, mouseAxis, "ownEnabled", !asKeyboard);
    add(list, mouseReversed, "ownEnabled", !asKeyboard);
    add(list, mouseAxis, "currentIndex", int(keyboard[24]));
    add(list, mouseReversed, "checked", keyboard[25] != 0);
}

} // namespace Detail

// What the window shows once every report of `reports` (in report order,
// all connected) was refreshed, with the window's kind `windowKind`.
inline QVector<Expectation> expectations(const QVector<Report> &reports, int windowKind)
{
    QVector<Expectation> list;
    // These point into `reports` and are later compared by address, so the vector must not change
    // while they are used.
    const Report *side1P = nullptr;
    const Report *side2P = nullptr;
    for (const Report &report : reports) {
        // In a single-board window the role is ignored and the board fills the 1P side. If two
        // reports claim one side, the later one wins. A report that gets no side still sets the
        // global controls when it is the last.
        if (report.board.runRole == 0 || DeviceLayout::isSingleBoardKind(windowKind))
            side1P = &report;
        else if (report.board.runRole == 1 && windowKind == 0)
            side2P = &report;
    }
    if (reports.isEmpty())
        return list;
    // The board that reported last wins the global controls.
    const Report &last = reports.last();
    Detail::globals(list, last.board);
    if (side1P)
        Detail::perSide(list, *side1P, 0, DeviceLayout::isSingleBoardKind(windowKind));
    if (side2P)
        Detail::perSide(list, *side2P, 1, false);
    // The light-style groups are part of each board's global block.
    for (const Report &report : reports) {
        // The loop variable has to stay a reference: the address of a copy would never match, and
        // the light-style entries would silently drop out.
        if (&report == side1P)
            Detail::lightStyle(list, report, 0, windowKind);
        if (&report == side2P)
            Detail::lightStyle(list, report, 1, windowKind);
    }
    return list;
}

// Empty when the widget shows the value, else what differs.
inline QString mismatch(const QWidget *window, const Expectation &e)
{
    // The search is recursive, so widgets nested in tab pages are found. A missing one is returned
    // as a difference, which lets the remaining entries still be checked.
    const QWidget *widget = window->findChild<const QWidget *>(e.widget);
    if (!widget)
        return QStringLiteral("no widget %1").arg(e.widget);
    QVariant actual;
    // Qt sets this attribute when the widget itself is disabled, not when a parent is, whereas
    // isEnabled would mix the two. Likewise isHidden reports explicit hiding, so it also works on
    // pages that are not on screen.
    if (e.property == "ownEnabled")
        actual = !widget->testAttribute(Qt::WA_ForceDisabled);
    else if (e.property == "hidden")
        actual = widget->isHidden();
    else if (e.property == "tabBarEnabled")
        actual = static_cast<const QTabWidget *>(widget)->tabBar()->isEnabled();
    else
        actual = widget->property(e.property.constData());
    if (actual == e.value)
        return QString();
    return QStringLiteral("%1.%2: %3, expected %4")
        .arg(e.widget, QString::fromLatin1(e.property), actual.toString(), e.value.toString());
}

// --- Simulated boards that carry them ------------------------------------------------

// One board of a test: the side whose worker serves it, the seed of its
// distinctive values, the role it reports and its version text.
struct BoardSide
{
    // Index into the bus's board list for a double controller; other kinds use board 0 whatever it
    // says.
    int side;
    int seed;
    quint8 role;
    QString version;
};

using ConfigTweak = std::function<void(BoardConfig &config)>;

// The board takes the distinctive values of the side's seed (then `tweak`)
// and reports its version and a main-board version named after the seed.
inline void configureBoard(SimulatedBoard &board, const BoardSide &side, quint8 runMode, const ConfigTweak &tweak = {})
{
    // Starts from the present configuration, so fields that applyTo does not set survive. The
    // tweak runs last and can override a distinctive value, which the expectations then do not
    // know about.
    BoardConfig config = board.config();
    applyTo(distinctiveBoard(side.seed, runMode, side.role), config);
    if (tweak)
        tweak(config);
    board.setConfig(config);
    board.setVersion(side.version);
    board.setMainBoardVersion(QStringLiteral("PCB-%1").arg(side.seed));
}

// The requests that changed something on the board: saves, restores,
// transfers and the writes (payload byte 0 is 1) of its settings.
inline int writeRequestCount(const SimulatedBoard &board)
{
    int n = 0;
    for (const LoggedFrame &frame : board.frameLog()) {
        const uint8_t command = frame.command();
        const QByteArray payload = frame.payload();
        // Saves, restores and transfers count whatever their payload, while polls and handshakes
        // never count, even with a first byte of 1. The empty check must come before at(0). A log
        // of one read, one write and one save gives 2.
        const bool write = command == CMD_SAVE_PARAM || command == CMD_SET_DEFAULT || command == CMD_UPDATE
            || (command != CMD_POLL_INPUT && command != CMD_HANDSHAKE && !payload.isEmpty() && payload.at(0) == 1);
        n += write ? 1 : 0;
    }
    return n;
}

// The boards of `sides` on the simulated bus, configured in `runMode`: a
// double controller's two boards by the side of their index (1P, then 2P
// as the bus adds them), else one board of `kind` with the first side's role.
inline QList<std::shared_ptr<SimulatedBoard>> addConfiguredBoards(int kind, const QVector<BoardSide> &sides,
                                                                   quint8 runMode)
{
    QList<std::shared_ptr<SimulatedBoard>> boards = SimulatedBus::instance().addPreset(DeviceKind(kind));
    for (const BoardSide &side : sides)
        configureBoard(*boards.at(kind == DEV_DOUBLE ? side.side : 0), side, runMode);
    return boards;
}

// What differs from the expectations of `reports` on `window`. A board
// without weight levels (DeviceLayout::hasWeightLevels) sends none: its
// edits show `recordLevels`, what the worker's record holds.
inline QStringList mismatchesShown(const QWidget *window, const QVector<Report> &reports, int windowKind,
                                   const quint8 (&recordLevels)[10])
{
    // The first report's firmware decides for the whole window.
    const bool levelsSent = reports.isEmpty() || DeviceLayout::hasWeightLevels(reports.first().firmwareVersion);
    QStringList failures;
    for (Expectation e : expectations(reports, windowKind)) {
        // The number after the underscore counts from 1 and the array from 0, so the edit ending
        // in _10 takes recordLevels[9]. The entry is a copy, so its value can be replaced here.
        if (!levelsSent && e.widget.startsWith(QLatin1String("lineEditTurnableWeightLevel_")))
            e.value = QString::number(recordLevels[e.widget.section(QLatin1Char('_'), 1).toInt() - 1]);
        const QString problem = mismatch(window, e);
        if (!problem.isEmpty())
            failures << problem;
    }
    return failures;
}

} // namespace RefreshExpectations
