// The mode options of modes 1 to 5: axis, reversal and turntable choices.
// Each stores one key-map byte into the boards of its set and sends the
// key map; the radio pairs also enable the widgets their choice governs,
// through the rules the refresh applies to the same widgets. A change no
// board takes is not sent and its control shows again what it showed.

#include "veltrixoptions.h"

#include "keymaptargets.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QRadioButton>

using KeyMapTargets::Option;

namespace {

// A box's own state, never the signal's 2 for checked.
quint8 checkedByte(const QCheckBox *box)
{
    // isChecked() gives a plain true or false, so the stored byte is 1 or 0 whatever number the
    // signal carried; the slots below leave their int argument unnamed for that reason.
    return box->isChecked() ? 1 : 0;
}

// The item's position is the stored value, so reordering a combo's items in the form changes what
// each choice writes. The cast keeps the low eight bits: item 2 gives 2, while a combo with no
// current item (-1) gives 255.
quint8 indexByte(const QComboBox *combo)
{
    return quint8(combo->currentIndex());
}

} // namespace

// --- EAC2dx and HID mode ---------------------------------------------------

void VELTRIXoptions::on_comboBoxEAC2x1PXY_currentIndexChanged(int)
{
    // Both lines print the same label: the first value is whether the reverse box is checked, the
    // second whether it is enabled. Neither changes what is stored below.
    qDebug() << "checkBoxEAC2x1PXYReserve:" << ui->checkBoxEAC2x1PXYReserve->isChecked(); // fixed diagnostic
    qDebug() << "checkBoxEAC2x1PXYReserve:" << ui->checkBoxEAC2x1PXYReserve->isEnabled(); // fixed diagnostic
    setModeOption(Option::EacAxis1P, indexByte(ui->comboBoxEAC2x1PXY));
}

// currentIndexChanged also fires when code sets the index, not just on a user's choice, so code
// that merely shows a board's value has to block the combo's signals or it would end up storing
// here.
void VELTRIXoptions::on_comboBoxEAC2x2PXY_currentIndexChanged(int)
{
    setModeOption(Option::EacAxis2P, indexByte(ui->comboBoxEAC2x2PXY));
}

// The boxes named Reserve feed the options named Reverse, here and in the controller, mouse and
// DS4 groups below.
void VELTRIXoptions::on_checkBoxEAC2x1PXYReserve_stateChanged(int)
{
    setModeOption(Option::EacReverse1P, checkedByte(ui->checkBoxEAC2x1PXYReserve));
}

void VELTRIXoptions::on_checkBoxEAC2x2PXYReserve_stateChanged(int)
{
    setModeOption(Option::EacReverse2P, checkedByte(ui->checkBoxEAC2x2PXYReserve));
}

void VELTRIXoptions::on_checkBoxHIDturntableResistance_stateChanged(int)
{
    setModeOption(Option::HidResistance, checkedByte(ui->checkBoxHIDturntableResistance));
}

void VELTRIXoptions::on_checkBoxHIDLightSupportButtons_stateChanged(int)
{
    setModeOption(Option::HidLightButtons, checkedByte(ui->checkBoxHIDLightSupportButtons));
}

void VELTRIXoptions::on_checkBoxHIDLightSupportTurntable_stateChanged(int)
{
    setModeOption(Option::HidLightTurntable, checkedByte(ui->checkBoxHIDLightSupportTurntable));
}

// One option serves both players here, so there is no 1P and 2P pair to keep in step.
void VELTRIXoptions::on_checkBoxE1E4_stateChanged(int)
{
    setModeOption(Option::E1E4Swap, checkedByte(ui->checkBoxE1E4));
}

// --- LR2 layout ------------------------------------------------------------

void VELTRIXoptions::on_checkBoxLR2Turntable_stateChanged(int)
{
    // This box has a single option, while the two boxes after it store one for each player.
    setModeOption(Option::Lr2Baffle, checkedByte(ui->checkBoxLR2Turntable));
}

void VELTRIXoptions::on_checkBoxLR2Turntable1_stateChanged(int)
{
    setModeOption(Option::Lr2Lift1P, checkedByte(ui->checkBoxLR2Turntable1));
}

void VELTRIXoptions::on_checkBoxLR2Turntable2_stateChanged(int)
{
    setModeOption(Option::Lr2Lift2P, checkedByte(ui->checkBoxLR2Turntable2));
}

// --- Beatoraja layout (controller mode) ------------------------------------

void VELTRIXoptions::on_comboBoxControllerXY1P_currentIndexChanged(int)
{
    setModeOption(Option::ControllerAxis1P, indexByte(ui->comboBoxControllerXY1P));
}

void VELTRIXoptions::on_comboBoxControllerXY2P_currentIndexChanged(int)
{
    setModeOption(Option::ControllerAxis2P, indexByte(ui->comboBoxControllerXY2P));
}

void VELTRIXoptions::on_checkBoxControllerXYReserve1P_stateChanged(int)
{
    setModeOption(Option::ControllerReverse1P, checkedByte(ui->checkBoxControllerXYReserve1P));
}

void VELTRIXoptions::on_checkBoxControllerXYReserve2P_stateChanged(int)
{
    setModeOption(Option::ControllerReverse2P, checkedByte(ui->checkBoxControllerXYReserve2P));
}

// Radio pairs listen to clicked, which setChecked() from code does not emit, so showing a board's
// choice does not store it again. Clicking the button that is already selected does emit it, and
// then the same value is stored and sent once more.
void VELTRIXoptions::on_radioButton1Panalogs_clicked(bool)
{
    // The clicked button comes before its partner, and the value is the one the clicked button
    // stands for: 1 here, 0 in the partner's slot. On false the slot ends before the enabling and
    // the send, so the governed widgets stay as they were.
    if (!storeRadioOption(Option::ControllerAnalogs1P, 1, ui->radioButton1Panalogs, ui->radioButton1PBtn))
        return;
    applyControllerModeEnabling(0, ui->radioButton1Panalogs->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioButton1PBtn_clicked()
{
    if (!storeRadioOption(Option::ControllerAnalogs1P, 0, ui->radioButton1PBtn, ui->radioButton1Panalogs))
        return;
    // Both slots of the pair pass whether analogs are chosen. After a click on this button
    // isChecked() is true, so the negation passes false, matching the stored 0.
    applyControllerModeEnabling(0, !ui->radioButton1PBtn->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioButton2Panalogs_clicked(bool)
{
    if (!storeRadioOption(Option::ControllerAnalogs2P, 1, ui->radioButton2Panalogs, ui->radioButton2PBtn))
        return;
    // The first argument picks the player: 0 for 1P, 1 for 2P. It has to agree with the option
    // stored above, or the other player's widgets would follow this choice.
    applyControllerModeEnabling(1, ui->radioButton2Panalogs->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioButton2PBtn_clicked()
{
    if (!storeRadioOption(Option::ControllerAnalogs2P, 0, ui->radioButton2PBtn, ui->radioButton2Panalogs))
        return;
    applyControllerModeEnabling(1, !ui->radioButton2PBtn->isChecked());
    sendKeyMaps();
}

// --- Keyboard and mouse mode -----------------------------------------------

void VELTRIXoptions::on_RadioTruntableAsMouse1pAsKeyboard_clicked()
{
    if (!storeRadioOption(Option::KeyboardTurntable1P, 1, ui->RadioTruntableAsMouse1pAsKeyboard, ui->RadioTruntableAsMouse1pAsMouse))
        return;
    // True means the keyboard choice: the keyboard button stores 1 and passes true, the mouse
    // button stores 0 and passes its negated state, false.
    applyKeyboardTurntableEnabling(0, ui->RadioTruntableAsMouse1pAsKeyboard->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_RadioTruntableAsMouse1pAsMouse_clicked()
{
    if (!storeRadioOption(Option::KeyboardTurntable1P, 0, ui->RadioTruntableAsMouse1pAsMouse, ui->RadioTruntableAsMouse1pAsKeyboard))
        return;
    applyKeyboardTurntableEnabling(0, !ui->RadioTruntableAsMouse1pAsMouse->isChecked());
    // Unlike setModeOption, used for the plain boxes and combos, the radio path has its own send,
    // placed last so that it follows both the store and the enabling.
    sendKeyMaps();
}

void VELTRIXoptions::on_RadioTruntableAsMouse2pAsKeyboard_clicked()
{
    if (!storeRadioOption(Option::KeyboardTurntable2P, 1, ui->RadioTruntableAsMouse2pAsKeyboard, ui->RadioTruntableAsMouse2pAsMouse))
        return;
    applyKeyboardTurntableEnabling(1, ui->RadioTruntableAsMouse2pAsKeyboard->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_RadioTruntableAsMouse2pAsMouse_clicked()
{
    if (!storeRadioOption(Option::KeyboardTurntable2P, 0, ui->RadioTruntableAsMouse2pAsMouse, ui->RadioTruntableAsMouse2pAsKeyboard))
        return;
    applyKeyboardTurntableEnabling(1, !ui->RadioTruntableAsMouse2pAsMouse->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_comboBoxKnobAnalogOutput1Pxy_currentIndexChanged(int)
{
    setModeOption(Option::MouseAxis1P, indexByte(ui->comboBoxKnobAnalogOutput1Pxy));
}

void VELTRIXoptions::on_comboBoxKnobAnalogOutput2Pxy_currentIndexChanged(int)
{
    setModeOption(Option::MouseAxis2P, indexByte(ui->comboBoxKnobAnalogOutput2Pxy));
}

void VELTRIXoptions::on_checkBoxKeyboardTurntableReserve1p_stateChanged(int)
{
    setModeOption(Option::MouseReverse1P, checkedByte(ui->checkBoxKeyboardTurntableReserve1p));
}

void VELTRIXoptions::on_checkBoxKeyboardTurntableReserve2p_stateChanged(int)
{
    setModeOption(Option::MouseReverse2P, checkedByte(ui->checkBoxKeyboardTurntableReserve2p));
}

// --- DS4 mode --------------------------------------------------------------

void VELTRIXoptions::on_radioBtnAnalogs1p_clicked()
{
    // The numbering is the other way round from the controller pair: analogs store 0 and buttons
    // store 1. Copying a line between the two groups would invert the choice.
    if (!storeRadioOption(Option::Ds4Buttons1P, 0, ui->radioBtnAnalogs1p, ui->radioBtnButtons1p))
        return;
    applyButtonMapEnabling(0, ui->radioBtnAnalogs1p->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioBtnButtons1p_clicked()
{
    if (!storeRadioOption(Option::Ds4Buttons1P, 1, ui->radioBtnButtons1p, ui->radioBtnAnalogs1p))
        return;
    // This reads the partner, not the clicked button. The two exclude each other and Qt updates
    // both before it emits clicked, so analogs are already unchecked and false is passed.
    applyButtonMapEnabling(0, ui->radioBtnAnalogs1p->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioBtnAnalogs2p_clicked()
{
    if (!storeRadioOption(Option::Ds4Buttons2P, 0, ui->radioBtnAnalogs2p, ui->radioBtnButtons2p))
        return;
    applyButtonMapEnabling(1, ui->radioBtnAnalogs2p->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_radioBtnButtons2p_clicked()
{
    if (!storeRadioOption(Option::Ds4Buttons2P, 1, ui->radioBtnButtons2p, ui->radioBtnAnalogs2p))
        return;
    // As for 1P, the state of the analogs button decides the enabling in both slots, so no
    // negation is needed here.
    applyButtonMapEnabling(1, ui->radioBtnAnalogs2p->isChecked());
    sendKeyMaps();
}

void VELTRIXoptions::on_checkBoxTurntableReserve1p_stateChanged(int)
{
    setModeOption(Option::Ds4Reverse1P, checkedByte(ui->checkBoxTurntableReserve1p));
}

void VELTRIXoptions::on_checkBoxTurntableReserve2p_stateChanged(int)
{
    // Reversal is a byte of its own, stored without looking at the analogs or buttons choice of
    // the same player.
    setModeOption(Option::Ds4Reverse2P, checkedByte(ui->checkBoxTurntableReserve2p));
}
