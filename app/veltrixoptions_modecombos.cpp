// The per-mode turntable combos: the four families with a 1P and a 2P
// column (dead zone, resistance dead zone, rotation weight, reverse dead
// zone), the resolution family, and their "Use Globe setting" boxes. A
// one-side control writes the run-mode block of the connected boards of
// its column's role, resolution that of every connected board; every slot
// ends with a ThreadSetModeParam cycle.

#include "veltrixoptions.h"

#include "globalparamindex.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

namespace {

// The entry of `widget` among members [first, first + 6), or -1.
template <typename T>
int entryOf(T *const *members, int first, const QObject *widget)
{
    for (int k = first; k < first + kModeCount; ++k) {
        if (widget && members[k] == widget)
            return k;
    }
    return -1;
}

} // namespace

VELTRIXoptions::ComboFamily VELTRIXoptions::comboFamily(int index) const
{
    switch (index) {
    case e_TurntableDeadZone:
        return {index, ui->ComboBoxTurntableDeadZone, deadZoneCombos, deadZoneChecks};
    case e_TurntableResDeadZone:
        return {index, ui->ComboBoxTurntableResDeadZone, resDeadZoneCombos, resDeadZoneChecks};
    case e_TurnTableRotation:
        return {index, ui->ComboBoxTurnTableRotation, rotationCombos, rotationChecks};
    default:
        return {e_TurntableReserveDeadZone, ui->ComboBoxTurntableReserveDeadZone, reserveDeadZoneCombos,
                reserveDeadZoneChecks};
    }
}

void VELTRIXoptions::oneSideComboChanged(int index, int role, int comboIndex)
{
    const ComboFamily family = comboFamily(index);
    // A sender outside the column (or no item) stores nothing; the cycle
    // still sends the boards' blocks as they stand.
    if (entryOf(family.combos, role * kModeCount, sender()) >= 0 && comboIndex >= 0)
        SetModeParam(index, quint16(comboIndex), role);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::oneSideBoxChanged(int index, int role)
{
    const ComboFamily family = comboFamily(index);
    const int k = entryOf(family.checks, role * kModeCount, sender());
    if (k >= 0) {
        const bool checked = family.checks[k]->isChecked();
        forEachRunModeBlock([&](UsbHandleThread &worker, int mode) {
            if (worker.runRole == role)
                worker.modeParamMask[mode][index] = checked ? 1 : 0;
        });
        QComboBox *combo = family.combos[k];
        combo->setEnabled(!checked);
        // Checked, the mode uses the global value: the combo shows it and the
        // block takes it. Unchecked, both keep what they hold.
        if (checked) {
            const int globalIndex = family.global->currentIndex();
            {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(globalIndex);
            }
            if (globalIndex >= 0)
                SetModeParam(index, quint16(globalIndex), role);
        }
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
    if (entryOf(resolutionCombos, 0, sender()) >= 0 && value >= 0)
        SetModeParam(e_TurntableResolution, quint16(value), 255);
    SetJobForBoards(&UsbHandleThread::ThreadSetModeParam, true);
}

void VELTRIXoptions::checkBoxTurntableResolution_check(int)
{
    QComboBox *global = ui->ComboBoxResolution;
    modeFamilyBoxChanged(e_TurntableResolution, resolutionChecks, familyWidgets(resolutionCombos),
                         [this, global](int mode) {
                             const QSignalBlocker blocker(resolutionCombos[mode]);
                             resolutionCombos[mode]->setCurrentIndex(global->currentIndex());
                         });
}
