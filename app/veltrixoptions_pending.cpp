// Slots and helpers whose behaviour comes with the window's later work.
// Each is connected already (by name or in the constructor); until it is
// filled in it does nothing.

#include "veltrixoptions.h"

// --- Hooks of the dispatch -------------------------------------------------

void VELTRIXoptions::checkRoleConflict(quint8)
{
}

void VELTRIXoptions::endRoleSteps(quint8)
{
}

void VELTRIXoptions::DetectRoleKey(quint8, const InputSnapshot &)
{
}

void VELTRIXoptions::handleRoleResult(quint8, quint8)
{
}

bool VELTRIXoptions::roleGateEnds(quint8)
{
    return false;
}

bool VELTRIXoptions::compareAndSyncEnds(quint8)
{
    return false;
}

void VELTRIXoptions::completeModeChange(quint8)
{
}

// --- Expired deadlines of the later flows ------------------------------------

void VELTRIXoptions::roleStepExpired()
{
}

void VELTRIXoptions::modeSwitchExpired()
{
}

// --- Mode switch -----------------------------------------------------------

void VELTRIXoptions::on_comboBox_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_BtnChangeModeBtn_clicked()
{
}

// --- 1P/2P roles -----------------------------------------------------------

void VELTRIXoptions::on_BtnSet1p2P_clicked()
{
}

void VELTRIXoptions::on_BtnSet1P_clicked()
{
}

void VELTRIXoptions::on_BtnSet2P_clicked()
{
}
