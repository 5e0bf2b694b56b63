// The per-mode turntable combos: the four families with a 1P and a 2P
// column (dead zone, resistance dead zone, rotation weight, reverse dead
// zone), the resolution family, and their "Use Globe setting" boxes. A
// one-side control writes the run-mode block of the connected boards of
// its column (the 1P column: role 0 or a single board; the 2P column: role
// 1), resolution that of every connected board; a ThreadSetModeParam cycle
// sends it. A change that no board takes is not sent: only a board whose
// run mode was read takes one, since a job sends the block its record names.

#include "veltrixoptions_refresh_p.h"

#include "globalparamindex.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "veltrixoptions_families_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

VELTRIXoptions::ComboFamily VELTRIXoptions::comboFamily(int index) const
{
    switch (index) {
    case e_TurntableDeadZone:
        return {index, ui->ComboBoxTurntableDeadZone, deadZoneCombos, deadZoneChecks};
    case e_TurntableResDeadZone:
        return {index, ui->ComboBoxTurntableResDeadZone, resDeadZoneCombos, resDeadZoneChecks};
    case e_TurnTableRotation:
        return {index, ui->ComboBoxTurnTableRotation, rotationCombos, rotationChecks};
    case e_TurntableResolution:
        return {index, ui->ComboBoxResolution, resolutionCombos, resolutionChecks};
    case e_TurntableReserveDeadZone:
        return {index, ui->ComboBoxTurntableReserveDeadZone, reserveDeadZoneCombos, reserveDeadZoneChecks};
    default:
        return {index, nullptr, nullptr, nullptr};
    }
}

void VELTRIXoptions::showGlobal(const ComboFamily &family, int entry)
{
    Refresh::setIndex(family.combos[entry], family.global->currentIndex());
}

bool VELTRIXoptions::followGlobal(const ComboFamily &family, int role)
{
    bool followed = false;
    for (int k = role * kModeCount; k < (role + 1) * kModeCount; ++k) {
        if (!family.checks[k]->isChecked())
            continue;
        showGlobal(family, k);
        followed = true;
    }
    return followed;
}

void VELTRIXoptions::oneSideComboChanged(int index, int role, int comboIndex)
{
    const ComboFamily family = comboFamily(index);
    const int k = entryOf(family.combos, role * kModeCount, kModeCount, sender());
    if (k < 0)
        return;
    // No item, or no board of the column: nothing is sent, nothing said saved.
    if (comboIndex < 0 || SetModeParam(index, quint16(comboIndex), role) == 0) {
        Refresh::showAgain(family.combos[k]);
        tellUntakenEdit();
        return;
    }
    Refresh::noteShown(family.combos[k]);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::oneSideBoxChanged(int index, int role)
{
    const ComboFamily family = comboFamily(index);
    const int k = entryOf(family.checks, role * kModeCount, kModeCount, sender());
    if (k < 0)
        return;
    QCheckBox *box = family.checks[k];
    const quint8 sides = runModeSides(role);
    if (!storeModeBox(box, sides, index))
        return;
    const bool checked = box->isChecked();
    QComboBox *combo = family.combos[k];
    combo->setEnabled(!checked);
    // Checked, the mode uses the global value: the combo shows it and the
    // block takes it. Unchecked, the block keeps what it holds, which the
    // board uses from now on: the combo shows that.
    if (checked) {
        showGlobal(family, k);
        const int globalIndex = family.global->currentIndex();
        if (globalIndex >= 0)
            SetModeParam(index, quint16(globalIndex), role);
    } else if (const std::optional<OwnModeValue> own = ownModeValue(sides, index)) {
        Refresh::setIndex(combo, own->comboItem());
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

// --- Dead zone ---------------------------------------------------------------------

void VELTRIXoptions::ComboBoxTurntableDeadZone1P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableDeadZone, 0, value);
}

void VELTRIXoptions::ComboBoxTurntableDeadZone2P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableDeadZone, 1, value);
}

void VELTRIXoptions::checkBoxTurntableDeadZone1P_check(int)
{
    oneSideBoxChanged(e_TurntableDeadZone, 0);
}

void VELTRIXoptions::checkBoxTurntableDeadZone2P_check(int)
{
    oneSideBoxChanged(e_TurntableDeadZone, 1);
}

// --- Resistance dead zone --------------------------------------------------------

void VELTRIXoptions::ComboBoxTurntableResDeadZone1P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableResDeadZone, 0, value);
}

void VELTRIXoptions::ComboBoxTurntableResDeadZone2P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableResDeadZone, 1, value);
}

void VELTRIXoptions::checkBoxTurntableResDeadZone1P_check(int)
{
    oneSideBoxChanged(e_TurntableResDeadZone, 0);
}

void VELTRIXoptions::checkBoxTurntableResDeadZone2P_check(int)
{
    oneSideBoxChanged(e_TurntableResDeadZone, 1);
}

// --- Rotation weight -------------------------------------------------------------

void VELTRIXoptions::ComboBoxTurnTableRotation1P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurnTableRotation, 0, value);
}

void VELTRIXoptions::ComboBoxTurnTableRotation2P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurnTableRotation, 1, value);
}

void VELTRIXoptions::checkBoxTurnTableRotation1P_check(int)
{
    oneSideBoxChanged(e_TurnTableRotation, 0);
}

void VELTRIXoptions::checkBoxTurnTableRotation2P_check(int)
{
    oneSideBoxChanged(e_TurnTableRotation, 1);
}

// --- Reverse dead zone -----------------------------------------------------------

void VELTRIXoptions::ComboBoxTurntableReserveDeadZone1P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableReserveDeadZone, 0, value);
}

void VELTRIXoptions::ComboBoxTurntableReserveDeadZone2P_currentIndexChanged(int value)
{
    oneSideComboChanged(e_TurntableReserveDeadZone, 1, value);
}

void VELTRIXoptions::checkBoxTurntableReserveDeadZone1P_check(int)
{
    oneSideBoxChanged(e_TurntableReserveDeadZone, 0);
}

void VELTRIXoptions::checkBoxTurntableReserveDeadZone2P_check(int)
{
    oneSideBoxChanged(e_TurntableReserveDeadZone, 1);
}

// --- Resolution: every connected board, whatever its role -------------------------

void VELTRIXoptions::ComboBoxTurntableResolution_currentIndexChanged(int value)
{
    // A board whose run mode was not read does not refuse the job: it sends
    // the block of the mode its record names, and says written. Without a
    // board that took the value nothing is sent, nothing said saved.
    const int k = entryOf(resolutionCombos, sender());
    if (k < 0)
        return;
    if (value < 0 || SetModeParam(e_TurntableResolution, quint16(value), 255) == 0) {
        Refresh::showAgain(resolutionCombos[k]);
        tellUntakenEdit();
        return;
    }
    Refresh::noteShown(resolutionCombos[k]);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::checkBoxTurntableResolution_check(int)
{
    const ComboFamily family = comboFamily(e_TurntableResolution);
    modeFamilyBoxChanged(
        family.index, family.checks, familyWidgets(family.combos), [&] { followGlobal(family, 0); },
        [&](int mode, const OwnModeValue &own) { Refresh::setIndex(family.combos[mode], own.comboItem()); });
}
