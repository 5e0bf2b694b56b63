// The window's widget families: each is looked up once by object name,
// kept in an array that the shared slots search by sender(), and connected.

#include "veltrixoptions.h"

#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace {

// currentIndexChanged has a QString overload too.
const auto kIndexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);

} // namespace

// Callers use the result unchecked, because a failed lookup ends the program here instead of
// leaving a null entry in an array. T has to be a QObject class with its own meta-object, since
// the message takes the class name from it. The form's widgets must already exist under this
// window when it is called.
template <typename T>
T *VELTRIXoptions::requireChild(const QString &name) const
{
    // The search goes through nested children and needs both the name and the type to fit: a
    // QLabel that carries the name asked for as a QComboBox also counts as missing.
    T *child = findChild<T *>(name);
    if (!child) {
        // qFatal aborts, so a widget renamed in the form shows at the first start and not at the
        // first click on it.
        qFatal("VELTRIXoptions: the form has no %s named %s",
               T::staticMetaObject.className(), qPrintable(name));
    }
    return child;
}

// Families with a widget for each side keep 1P in the first kModeCount entries and 2P in the next
// kModeCount, so entries m and m + kModeCount belong to the same mode. Families with one widget
// per mode use entry m alone. Call it once: a second call would connect each signal again, and the
// slots would then run twice per change.
void VELTRIXoptions::setupModeFamilies()
{
    // Puts the number into the pattern's %1: name("ComboBoxResolution_%1", 2) gives
    // "ComboBoxResolution_2". The pattern arrives as a variable, which QStringLiteral cannot take.
    const auto name = [](const char *pattern, int n) { return QString::fromLatin1(pattern).arg(n); };

    for (int m = 0; m < kModeCount; ++m) {
        // Object names count from 1 and the arrays from 0, so mode 0 has the widget numbered 1 in
        // entry 0.
        const int p1 = m + 1; // the 1P widget (or the mode's only one)
        // The 2P numbers go on where the 1P ones end: for mode 0 the number is kModeCount + 1 and
        // the entry kModeCount. In both halves the entry is the object number less one.
        const int p2 = m + kModeCount + 1; // the 2P widget of the same mode

        // The DeadZone, ReserveDeadZone and ResDeadZone names differ by a few letters and are all
        // of one type. A mixed-up pattern still compiles and finds a widget, so requireChild does
        // not notice it; compare array and pattern when changing a line.
        deadZoneCombos[m] = requireChild<QComboBox>(name("ComboBoxTurntableDeadZone_%1", p1));
        deadZoneCombos[m + kModeCount] = requireChild<QComboBox>(name("ComboBoxTurntableDeadZone_%1", p2));
        reserveDeadZoneCombos[m] = requireChild<QComboBox>(name("ComboBoxTurntableReserveDeadZone_%1", p1));
        reserveDeadZoneCombos[m + kModeCount] = requireChild<QComboBox>(name("ComboBoxTurntableReserveDeadZone_%1", p2));
        resDeadZoneCombos[m] = requireChild<QComboBox>(name("ComboBoxTurntableResDeadZone_%1", p1));
        resDeadZoneCombos[m + kModeCount] = requireChild<QComboBox>(name("ComboBoxTurntableResDeadZone_%1", p2));
        rotationCombos[m] = requireChild<QComboBox>(name("ComboBoxTurnTableRotation_%1", p1));
        rotationCombos[m + kModeCount] = requireChild<QComboBox>(name("ComboBoxTurnTableRotation_%1", p2));

        // The check boxes have the same layout as the combo boxes above, so one index gives the
        // check box and the combo box of the same setting, mode and side.
        deadZoneChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableDeadZone_%1", p1));
        deadZoneChecks[m + kModeCount] = requireChild<QCheckBox>(name("checkBoxTurntableDeadZone_%1", p2));
        reserveDeadZoneChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableReserveDeadZone_%1", p1));
        reserveDeadZoneChecks[m + kModeCount] = requireChild<QCheckBox>(name("checkBoxTurntableReserveDeadZone_%1", p2));
        resDeadZoneChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableResDeadZone_%1", p1));
        resDeadZoneChecks[m + kModeCount] = requireChild<QCheckBox>(name("checkBoxTurntableResDeadZone_%1", p2));
        rotationChecks[m] = requireChild<QCheckBox>(name("checkBoxTurnTableRotation_%1", p1));
        rotationChecks[m + kModeCount] = requireChild<QCheckBox>(name("checkBoxTurnTableRotation_%1", p2));

        // These have one widget per mode, numbered by p1 only; there is no second half to index
        // with m + kModeCount.
        reverseTimeSliders[m] = requireChild<QSlider>(name("horizontalSliderTurntableReverseTime_%1", p1));
        holdTimeSliders[m] = requireChild<QSlider>(name("horizontalSliderTurntableHoldTime_%1", p1));
        resisHoldTimeSliders[m] = requireChild<QSlider>(name("horizontalSliderTurntableResisHoldTime_%1", p1));
        reverseTimeLabels[m] = requireChild<QLabel>(name("labelTurntableReverseTime_%1", p1));
        // The name stems are not uniform: this label has "labelSlider" where the reverse time
        // label has "label", and the resis hold time check box below is spelled "Resisi". They
        // must match the form letter for letter, or requireChild aborts.
        holdTimeLabels[m] = requireChild<QLabel>(name("labelSliderTurntableHoldTime_%1", p1));
        resisHoldTimeLabels[m] = requireChild<QLabel>(name("labelSliderTurntableResisHoldTime_%1", p1));
        reverseTimeChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableReverseTime_%1", p1));
        holdTimeChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableHoldTime_%1", p1));
        resisHoldTimeChecks[m] = requireChild<QCheckBox>(name("checkBoxTurntableResisiHoldTime_%1", p1));
        resolutionChecks[m] = requireChild<QCheckBox>(name("checkBoxResolution_%1", p1));
        resolutionCombos[m] = requireChild<QComboBox>(name("ComboBoxResolution_%1", p1));

        // stateChanged and currentIndexChanged are also emitted when code sets the widget, not
        // only for the user's action. Code that fills these controls therefore reaches the slots
        // too, unless it blocks the signals.
        connect(resolutionChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableResolution_check);
        connect(resolutionCombos[m], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableResolution_currentIndexChanged);

        // A drag gives sliderPressed, then valueChanged as the value moves, then sliderReleased.
        // Arrow keys, the wheel and setValue give valueChanged without the other two, so a slot
        // cannot count on a press before each change or a release after it.
        connect(reverseTimeSliders[m], &QSlider::valueChanged, this, &VELTRIXoptions::horizontalSliderTurntableReverseTime_valueChanged);
        connect(reverseTimeSliders[m], &QSlider::sliderReleased, this, &VELTRIXoptions::horizontalSliderTurntableReverseTime_sliderReleased);
        connect(reverseTimeSliders[m], &QSlider::sliderPressed, this, &VELTRIXoptions::horizontalSliderTurntableReverseTime_sliderPressed);
        connect(holdTimeSliders[m], &QSlider::valueChanged, this, &VELTRIXoptions::horizontalSliderTurntableHoldTime_valueChanged);
        connect(holdTimeSliders[m], &QSlider::sliderReleased, this, &VELTRIXoptions::horizontalSliderTurntableHoldTime_sliderReleased);
        connect(holdTimeSliders[m], &QSlider::sliderPressed, this, &VELTRIXoptions::horizontalSliderTurntableHoldTime_sliderPressed);
        connect(resisHoldTimeSliders[m], &QSlider::valueChanged, this, &VELTRIXoptions::horizontalSliderTurntableResisHoldTime_valueChanged);
        connect(resisHoldTimeSliders[m], &QSlider::sliderReleased, this, &VELTRIXoptions::horizontalSliderTurntableResisHoldTime_sliderReleased);
        connect(resisHoldTimeSliders[m], &QSlider::sliderPressed, this, &VELTRIXoptions::horizontalSliderTurntableResisHoldTime_sliderPressed);

        connect(reverseTimeChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableReverseTime_check);
        connect(holdTimeChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableHoldTime_check);
        connect(resisHoldTimeChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableResisHoldTime_check);

        // Each half of the array goes to its own slot, 1P or 2P. Leaving out the kModeCount offset
        // would connect the 1P box to both slots and leave the 2P box without one.
        connect(reserveDeadZoneChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableReserveDeadZone1P_check);
        connect(reserveDeadZoneChecks[m + kModeCount], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableReserveDeadZone2P_check);
        connect(deadZoneChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableDeadZone1P_check);
        connect(deadZoneChecks[m + kModeCount], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableDeadZone2P_check);
        connect(resDeadZoneChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableResDeadZone1P_check);
        connect(resDeadZoneChecks[m + kModeCount], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurntableResDeadZone2P_check);
        connect(rotationChecks[m], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurnTableRotation1P_check);
        connect(rotationChecks[m + kModeCount], &QCheckBox::stateChanged, this, &VELTRIXoptions::checkBoxTurnTableRotation2P_check);

        // The combo boxes are split by half in the same way. Their index arrives as -1 when a
        // combo box is emptied or its selection is cleared.
        connect(deadZoneCombos[m], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableDeadZone1P_currentIndexChanged);
        connect(deadZoneCombos[m + kModeCount], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableDeadZone2P_currentIndexChanged);
        connect(reserveDeadZoneCombos[m], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableReserveDeadZone1P_currentIndexChanged);
        connect(reserveDeadZoneCombos[m + kModeCount], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableReserveDeadZone2P_currentIndexChanged);
        connect(resDeadZoneCombos[m], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableResDeadZone1P_currentIndexChanged);
        connect(resDeadZoneCombos[m + kModeCount], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurntableResDeadZone2P_currentIndexChanged);
        connect(rotationCombos[m], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurnTableRotation1P_currentIndexChanged);
        connect(rotationCombos[m + kModeCount], kIndexChanged, this, &VELTRIXoptions::ComboBoxTurnTableRotation2P_currentIndexChanged);
    }
}

// The validator also decides when the slot runs: with one set, QLineEdit emits returnPressed only
// for acceptable text. An empty field can be left on screen but Enter does nothing in it, while
// the second key of "07" and the third of "101" are refused as they are typed.
void VELTRIXoptions::setupWeightLevelEdits()
{
    // The whole numbers 0 to 100, without leading zeros.
    const QRegularExpression levels(QStringLiteral("^(0|[1-9]\\d?|100)$"));
    for (int n = 1; n <= kWeightLevelCount; ++n) {
        QLineEdit *edit = requireChild<QLineEdit>(QStringLiteral("lineEditTurnableWeightLevel_%1").arg(n));
        weightLevelEdits[n - 1] = edit;
        connect(edit, &QLineEdit::returnPressed, this, &VELTRIXoptions::LineEditTurntableLevelEnter);
        // setValidator does not take ownership, so the window is made the parent and deletes the
        // validators when it is destroyed.
        edit->setValidator(new QRegularExpressionValidator(levels, this));
    }
}

// The arrays filled here tie widgets together by index alone, so the order of the entries matters
// as much as their presence. As with the mode families, a second call would double the
// connections.
void VELTRIXoptions::setupKeyFamilies()
{
    // labelB1 to labelB14 take entries 0 to 13; the six labels without a running number follow by
    // hand in 14 to 19. All must be in place before the loop below reads their positions, which
    // are relative to each label's parent and as they stand at this moment.
    for (int n = 1; n <= 14; ++n)
        keyLabels[n - 1] = requireChild<QLabel>(QStringLiteral("labelB%1").arg(n));
    keyLabels[14] = ui->labelE1;
    keyLabels[15] = ui->labelE2;
    keyLabels[16] = ui->labelE3;
    keyLabels[17] = ui->labelE4;
    keyLabels[18] = ui->labelFN1;
    keyLabels[19] = ui->labelFN2;
    // Entry 19 (FN2) keeps (0, 0).
    for (int i = 0; i < kKeyLabelCount - 1; ++i)
        keyLabelPos[i] = keyLabels[i]->pos();

    // Per mode with Fn keys: FN1 bind, FN2 bind, FN1 clear, FN2 clear, FN1 edit, FN2 edit.
    QPushButton *const fnButtons[3][4] = {
        {ui->BtnEAC2dxHidModeFn1Bind, ui->BtnEAC2dxHidModeFn2Bind, ui->BtnEAC2dxHidModeFn1Clear, ui->BtnEAC2dxHidModeFn2Clear},
        {ui->BtnLR2ModeFn1Bind, ui->BtnLR2ModeFn2Bind, ui->BtnLR2ModeFn1Clear, ui->BtnLR2ModeFn2Clear},
        {ui->BtnConytrollerModeFn1Bind, ui->BtnConytrollerModeFn2Bind, ui->BtnConytrollerModeFn1Clear, ui->BtnConytrollerModeFn2Clear},
    };
    // The rows must keep the mode order of fnButtons, because the loop below joins both tables by
    // row.
    QLineEdit *const fnEdits[3][2] = {
        {ui->LineEditEAC2dxHidModeFn1, ui->LineEditEAC2dxHidModeFn2},
        {ui->LineEditLR2ModeFn1, ui->LineEditLR2ModeFn2},
        {ui->lineEditConytrollerModeFn1, ui->lineEditConytrollerModeFn2},
    };
    // Each mode takes six consecutive entries: mode 1 has its buttons in 6 to 9 and its edits in
    // 10 and 11, and the last entry is 2 * 6 + 5 = 17. For an entry i, i / 6 gives the mode and i
    // % 6 the widget's place within it.
    for (int mode = 0; mode < 3; ++mode) {
        for (int i = 0; i < 4; ++i)
            fnKeyWidgets[mode * 6 + i] = fnButtons[mode][i];
        fnKeyWidgets[mode * 6 + 4] = fnEdits[mode][0];
        fnKeyWidgets[mode * 6 + 5] = fnEdits[mode][1];
    }
    for (int key = 0; key < 2; ++key) {
        for (int mode = 0; mode < 3; ++mode) {
            connect(fnButtons[mode][key], &QPushButton::clicked, this, &VELTRIXoptions::BtnBind);
            // The clear buttons stand two columns after their bind buttons: key 1 binds with
            // column 1 and clears with column 3. The edits get no connection here.
            connect(fnButtons[mode][key + 2], &QPushButton::clicked, this, &VELTRIXoptions::BtnClear);
        }
    }

    // The seven numbered keys take entries 0 to 6 on each side. The 1P edits have no side in their
    // name, while the 2P edits carry "2p".
    for (int n = 1; n <= 7; ++n) {
        bindButtons1P[n - 1] = requireChild<QPushButton>(QStringLiteral("btnKeyboardBind1p_%1").arg(n));
        clearButtons1P[n - 1] = requireChild<QPushButton>(QStringLiteral("btnKeyboardClear1p_%1").arg(n));
        keyEdits1P[n - 1] = requireChild<QLineEdit>(QStringLiteral("lineEditKeyboardMap_%1").arg(n));
        bindButtons2P[n - 1] = requireChild<QPushButton>(QStringLiteral("btnKeyboardBind2p_%1").arg(n));
        clearButtons2P[n - 1] = requireChild<QPushButton>(QStringLiteral("btnKeyboardClear2p_%1").arg(n));
        keyEdits2P[n - 1] = requireChild<QLineEdit>(QStringLiteral("lineEditKeyboardMap2p_%1").arg(n));
    }
    // The five keys without a number take entries 7 to 11. All six lists must name them in the
    // same order (two E keys, the FN key, CCW, CW), because one index has to give the bind button,
    // clear button and edit of the same key: entry 9 is FN1 for 1P and FN2 for 2P.
    const std::initializer_list<QPushButton *> bind1P = {ui->btnKeyboardBindE1, ui->btnKeyboardBindE2, ui->btnKeyboardBindFN1,
                                                         ui->btnTruntableKeyboardBind1PCCW, ui->btnTruntableKeyboardBind1PCW};
    const std::initializer_list<QPushButton *> bind2P = {ui->btnKeyboardBindE3, ui->btnKeyboardBindE4, ui->btnKeyboardBindFN2,
                                                         ui->btnTruntableKeyboardBind2PCCW, ui->btnTruntableKeyboardBind2PCW};
    const std::initializer_list<QPushButton *> clear1P = {ui->btnKeyboardClearE1, ui->btnKeyboardClearE2, ui->btnKeyboardClearFN1,
                                                          ui->btnTruntableKeyboardClear1PCCW, ui->btnTruntableKeyboardClear1PCW};
    const std::initializer_list<QPushButton *> clear2P = {ui->btnKeyboardClearE3, ui->btnKeyboardClearE4, ui->btnKeyboardClearFN2,
                                                          ui->btnTruntableKeyboardClear2PCCW, ui->btnTruntableKeyboardClear2PCW};
    const std::initializer_list<QLineEdit *> edits1P = {ui->lineEditKeyboardMapE1, ui->lineEditKeyboardMapE2, ui->lineEditKeyboardMapFN1,
                                                        ui->LineEditTruntableKeyboardBind1PCCW, ui->LineEditTruntableKeyboardBind1PCW};
    const std::initializer_list<QLineEdit *> edits2P = {ui->lineEditKeyboardMapE3, ui->lineEditKeyboardMapE4, ui->lineEditKeyboardMapFN2,
                                                        ui->LineEditTruntableKeyboardBind2PCCW, ui->LineEditTruntableKeyboardBind2PCW};
    // std::copy checks no bounds: the arrays need room for 7 + 5 = 12 entries, and the 7 must
    // follow the upper limit of the numbered loop above.
    std::copy(bind1P.begin(), bind1P.end(), bindButtons1P + 7);
    std::copy(bind2P.begin(), bind2P.end(), bindButtons2P + 7);
    std::copy(clear1P.begin(), clear1P.end(), clearButtons1P + 7);
    std::copy(clear2P.begin(), clear2P.end(), clearButtons2P + 7);
    std::copy(edits1P.begin(), edits1P.end(), keyEdits1P + 7);
    std::copy(edits2P.begin(), edits2P.end(), keyEdits2P + 7);
    // Runs after the copies because it reads each entry below kKeyboardKeyCount; raising that
    // count without filling the new entries would pass unset pointers to connect. BtnBind and
    // BtnClear also serve the Fn buttons above, so only the sender tells the two groups apart.
    for (int i = 0; i < kKeyboardKeyCount; ++i) {
        connect(bindButtons1P[i], &QPushButton::clicked, this, &VELTRIXoptions::BtnBind);
        connect(bindButtons2P[i], &QPushButton::clicked, this, &VELTRIXoptions::BtnBind);
        connect(clearButtons1P[i], &QPushButton::clicked, this, &VELTRIXoptions::BtnClear);
        connect(clearButtons2P[i], &QPushButton::clicked, this, &VELTRIXoptions::BtnClear);
    }

    // Both sides share one slot here, unlike the turntable combo boxes, so the side follows from
    // which array holds the sender.
    for (int n = 1; n <= kButtonMapCount; ++n) {
        btnMapCombos1P[n - 1] = requireChild<QComboBox>(QStringLiteral("comboBoxBtnMap_%1").arg(n));
        btnMapCombos2P[n - 1] = requireChild<QComboBox>(QStringLiteral("comboBoxBtnMap2P_%1").arg(n));
        connect(btnMapCombos1P[n - 1], kIndexChanged, this, &VELTRIXoptions::comboxKeyBind);
        connect(btnMapCombos2P[n - 1], kIndexChanged, this, &VELTRIXoptions::comboxKeyBind);
    }

    // SetBtnDefalut passes the entry found here to RestoreTable::rowOf, so BtnDefaultLAll_1 stands
    // for row 0. Renumbering the buttons in the form without reordering the table would make a
    // button ask about and restore another row's settings.
    for (int n = 1; n <= RestoreTable::kButtonCount; ++n) {
        defaultButtons[n - 1] = requireChild<QPushButton>(QStringLiteral("BtnDefaultLAll_%1").arg(n));
        connect(defaultButtons[n - 1], &QPushButton::clicked, this, &VELTRIXoptions::SetBtnDefalut);
    }
}
