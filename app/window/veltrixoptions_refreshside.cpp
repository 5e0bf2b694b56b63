// The refresh's per-side block: the per-mode turntable combos, versions,
// key names, mode options and the DS4 button map of the 1P or the 2P
// controls, and the per-mode combos that follow their global ones (the one
// step of a refresh that stores into the records). Also the enabling rules
// those controls share with the key-binding slots.

#include "veltrixoptions_refresh_p.h"

#include "devicelayout.h"
#include "keycodes.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QMutexLocker>

namespace {

using Form = Ui_VELTRIXoptions;

} // namespace

// Each row is filled by position, in the order of SideForm's members. Many neighbours share a
// type, so two swapped entries would still compile and drive the wrong widget. A new member needs
// its entry at the same place in both rows.
const SideForm kSideForms[2] = {
    {&Form::labelMapA_4, &Form::labelMapA_3,
     {&Form::LineEditEAC2dxHidModeFn1, &Form::LineEditLR2ModeFn1, &Form::lineEditConytrollerModeFn1},
     &Form::comboBoxEAC2x1PXY, &Form::checkBoxEAC2x1PXYReserve, &Form::Btn1pLeftColor, &Form::Btn1pRightColor,
     &Form::ComboBox1PTurntableLightStyle, &Form::checkBoxLR2Turntable1, &Form::checkBoxControllerXYReserve1P,
     &Form::comboBoxControllerXY1P, &Form::radioButton1Panalogs, &Form::radioButton1PBtn, &Form::radioBtnAnalogs1p,
     &Form::radioBtnButtons1p, &Form::checkBoxTurntableReserve1p, &Form::RadioTruntableAsMouse1pAsMouse,
     &Form::RadioTruntableAsMouse1pAsKeyboard,
     {&Form::btnTruntableKeyboardBind1PCCW, &Form::btnTruntableKeyboardClear1PCCW, &Form::btnTruntableKeyboardBind1PCW,
      &Form::btnTruntableKeyboardClear1PCW},
     &Form::comboBoxKnobAnalogOutput1Pxy, &Form::checkBoxKeyboardTurntableReserve1p},
    {&Form::labelMapA_6, &Form::labelMapA_5,
     {&Form::LineEditEAC2dxHidModeFn2, &Form::LineEditLR2ModeFn2, &Form::lineEditConytrollerModeFn2},
     &Form::comboBoxEAC2x2PXY, &Form::checkBoxEAC2x2PXYReserve, &Form::Btn2pLeftColor, &Form::Btn2pRightColor,
     &Form::ComboBox2PTurntableLightStyle, &Form::checkBoxLR2Turntable2, &Form::checkBoxControllerXYReserve2P,
     &Form::comboBoxControllerXY2P, &Form::radioButton2Panalogs, &Form::radioButton2PBtn, &Form::radioBtnAnalogs2p,
     &Form::radioBtnButtons2p, &Form::checkBoxTurntableReserve2p, &Form::RadioTruntableAsMouse2pAsMouse,
     &Form::RadioTruntableAsMouse2pAsKeyboard,
     {&Form::btnTruntableKeyboardBind2PCCW, &Form::btnTruntableKeyboardClear2PCCW, &Form::btnTruntableKeyboardBind2PCW,
      &Form::btnTruntableKeyboardClear2PCW},
     &Form::comboBoxKnobAnalogOutput2Pxy, &Form::checkBoxKeyboardTurntableReserve2p},
};

void VELTRIXoptions::applyControllerModeEnabling(quint8 side, bool asAnalogs)
{
    if (side > 1)
        return;
    const SideForm &form = kSideForms[side];
    (ui->*form.controllerAxis)->setEnabled(asAnalogs);
    (ui->*form.controllerAxisReversed)->setEnabled(asAnalogs);
}

// Combo 10 and the reverse box belong to the analog output, combos 11 and 12 to the button
// outputs; only the chosen group can be edited.
void VELTRIXoptions::applyButtonMapEnabling(quint8 side, bool asAnalogs)
{
    if (side > 1)
        return;
    QComboBox *const *maps = side == 0 ? btnMapCombos1P : btnMapCombos2P;
    maps[10]->setEnabled(asAnalogs);
    (ui->*kSideForms[side].mapTurntableReversed)->setEnabled(asAnalogs);
    maps[11]->setEnabled(!asAnalogs);
    maps[12]->setEnabled(!asAnalogs);
}

// Keyboard output opens the four bind and clear buttons, mouse output the axis combo and its
// reverse box, so the two groups are never open together.
void VELTRIXoptions::applyKeyboardTurntableEnabling(quint8 side, bool asKeyboard)
{
    if (side > 1)
        return;
    const SideForm &form = kSideForms[side];
    for (QPushButton *Form::*key : form.turntableKeys)
        (ui->*key)->setEnabled(asKeyboard);
    (ui->*form.mouseAxis)->setEnabled(!asKeyboard);
    (ui->*form.mouseAxisReversed)->setEnabled(!asKeyboard);
}

// Works out the three locks from what the radios show, not from a record, so the radios must be up
// to date before the call.
void VELTRIXoptions::reapplyOptionLocks(quint8 side)
{
    if (side > 1)
        return;
    const SideForm &form = kSideForms[side];
    applyControllerModeEnabling(side, (ui->*form.controllerAnalogs)->isChecked());
    applyButtonMapEnabling(side, (ui->*form.mapAnalogs)->isChecked());
    applyKeyboardTurntableEnabling(side, (ui->*form.turntableAsKeyboard)->isChecked());
}

// Needs a side of 0 or 1, which RefreshControls checks. The follow step comes last because it
// reads the check boxes set in this block.
void VELTRIXoptions::refreshSideBlock(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    const SideForm &form = kSideForms[context.side];
    // The per-side arrays hold the six modes of 1P first, then those of 2P, so mode 2 of side 1 is
    // entry 8. The record has no such split: modeParam is indexed by the mode alone.
    const int offset = context.side * kModeCount;

    // Without a usable run mode, context.mode is a mere 0; these widgets then keep what they show
    // instead of taking the values of mode 0.
    if (context.runModeRead) {
        const int m = context.mode;
        const int entry = m + offset;
        struct Family { QComboBox *combo; QCheckBox *check; int index; };
        const Family families[] = {
            {deadZoneCombos[entry], deadZoneChecks[entry], e_TurntableDeadZone},
            {reserveDeadZoneCombos[entry], reserveDeadZoneChecks[entry], e_TurntableReserveDeadZone},
            {resDeadZoneCombos[entry], resDeadZoneChecks[entry], e_TurntableResDeadZone},
            {rotationCombos[entry], rotationChecks[entry], e_TurnTableRotation},
        };
        for (const Family &family : families) {
            Refresh::setIndex(family.combo, record.comboIndex(family.index, record.modeParam[m][family.index]));
            Refresh::setChecked(family.check, record.modeParamMask[m][family.index] != 0);
            // Reads the box set just above, so the order matters: a ticked box locks the combo.
            family.combo->setEnabled(!family.check->isChecked());
        }
    }

    (ui->*form.boardVersion)->setText(record.mainBoardVersion);
    (ui->*form.firmwareVersion)->setText(record.firmwareVersion);
    refreshKeyNames(context);
    refreshModeOptions(context);
    refreshButtonMap(context);
    followGlobalTurntableCombos(context);
}

void VELTRIXoptions::refreshKeyNames(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    const SideForm &form = kSideForms[context.side];
    // FN1 is byte 0 of modes 1 to 3, FN2 byte 1.
    for (int mode = 1; mode <= 3; ++mode)
        (ui->*form.fnEdits[mode - 1])->setText(KeyNameFromUsage(record.modeKeyMap[mode][context.side]));
    QLineEdit *const *edits = context.side == 0 ? keyEdits1P : keyEdits2P;
    for (int key = 0; key < kKeyboardKeyCount; ++key)
        edits[key]->setText(KeyNameFromUsage(record.modeKeyMap[4][key]));
    // For a single-board kind, bytes 12 and 13 of row 4 feed two more fields. They have no member
    // in SideForm and are filled with the 1P block only.
    if (context.side == 0 && DeviceLayout::isSingleBoardKind(deviceKind)) {
        ui->lineEditKeyboardMapE3->setText(KeyNameFromUsage(record.modeKeyMap[4][12]));
        ui->lineEditKeyboardMapE4->setText(KeyNameFromUsage(record.modeKeyMap[4][13]));
    }
}

void VELTRIXoptions::refreshModeOptions(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    const SideForm &form = kSideForms[context.side];
    const quint8 *hid = record.modeKeyMap[1];
    const quint8 *lr2 = record.modeKeyMap[2];
    const quint8 *controller = record.modeKeyMap[3];
    Refresh::setIndex(ui->*form.eacAxis, hid[2]);
    // Only a stored 1 ticks this box, whereas the other reverse boxes take any nonzero byte: a 2
    // would leave this one clear.
    Refresh::setChecked(ui->*form.eacAxisReversed, hid[3] == 1);
    paintTurntableColours(context);
    Refresh::setChecked(ui->*form.lr2Lift, lr2[8] != 0);
    Refresh::setChecked(ui->*form.controllerAxisReversed, controller[3] != 0);
    Refresh::setIndex(ui->*form.controllerAxis, controller[2]);
    // Their slots react to clicks only, so they are set unblocked.
    const bool asAnalogs = controller[9] == 1;
    Refresh::checkPair(ui->*form.controllerAnalogs, ui->*form.controllerButtons, asAnalogs, false);
    // The slots do not run for a change made by code, so the enabling that goes with the choice is
    // applied here.
    applyControllerModeEnabling(quint8(context.side), asAnalogs);
}

void VELTRIXoptions::refreshButtonMap(const RefreshContext &context)
{
    const quint8 *map = context.record.modeKeyMap[5];
    const quint8 *keyboard = context.record.modeKeyMap[4];
    const SideForm &form = kSideForms[context.side];
    // Combos 0 to 9 take the bytes of the same number. Combo 10 takes byte 21 less 31, so a stored
    // 33 selects item 2, while combos 11 and 12 take bytes 22 and 23 unchanged.
    QComboBox *const *combos = context.side == 0 ? btnMapCombos1P : btnMapCombos2P;
    for (int i = 0; i < 10; ++i)
        Refresh::setIndex(combos[i], map[i]);
    // The analog outputs are stored from 31 on.
    Refresh::setIndex(combos[10], int(map[21]) - 31);
    Refresh::setIndex(combos[11], map[22]);
    Refresh::setIndex(combos[12], map[23]);
    if (context.side == 0 && DeviceLayout::isSingleBoardKind(deviceKind)) {
        Refresh::setIndex(ui->comboBoxBtnMap2P_8, map[11]);
        Refresh::setIndex(ui->comboBoxBtnMap2P_9, map[12]);
    }
    // A 0 means analogs here, unlike the controller mode, where byte 9 has to be 1 for them.
    Refresh::checkPair(ui->*form.mapAnalogs, ui->*form.mapButtons, map[24] == 0);
    applyButtonMapEnabling(quint8(context.side), (ui->*form.mapAnalogs)->isChecked());
    Refresh::setChecked(ui->*form.mapTurntableReversed, map[25] != 0);

    // The choice between mouse and keyboard is kept in row 4, not in the button map's row: byte 23
    // is 0 for the mouse, byte 24 holds its axis and byte 25 the reversal.
    Refresh::checkPair(ui->*form.turntableAsMouse, ui->*form.turntableAsKeyboard, keyboard[23] == 0);
    applyKeyboardTurntableEnabling(quint8(context.side), keyboard[23] != 0);
    Refresh::setIndex(ui->*form.mouseAxis, keyboard[24]);
    Refresh::setChecked(ui->*form.mouseAxisReversed, keyboard[25] != 0);
}

// The global combos and this side's check boxes must already be set. All modes' widgets are handed
// to followGlobal, but a value is stored only for the board's current mode.
void VELTRIXoptions::followGlobalTurntableCombos(const RefreshContext &context)
{
    for (int index : {e_TurntableReserveDeadZone, e_TurntableDeadZone, e_TurntableResDeadZone, e_TurnTableRotation}) {
        const ComboFamily family = comboFamily(index);
        followGlobal(family, context.side);
        // A global combo without a current item has no value to store.
        const int globalIndex = family.global->currentIndex();
        // Each condition guards the store: mode may be a mere 0, an unticked box means the mode
        // keeps its own value, and a global index of -1 would become 65535 as a quint16.
        if (context.runModeRead && family.checks[context.side * kModeCount + context.mode]->isChecked() && globalIndex >= 0)
            SetModeParam(family.index, quint16(globalIndex), context.side);
    }
}
