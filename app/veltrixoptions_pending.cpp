// Slots and helpers whose behaviour comes with the window's later work.
// Each is connected already (by name or in the constructor); until it is
// filled in it does nothing.

#include "veltrixoptions.h"

// --- Helpers ---------------------------------------------------------------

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

void VELTRIXoptions::handleBoardFlags(quint8)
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

// --- Global parameter controls ---------------------------------------------

void VELTRIXoptions::on_horizontalSliderReleaseTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderReleaseTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderPressTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderPressTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderLightBarBrightness_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderLightBarBrightness_sliderReleased()
{
}

void VELTRIXoptions::on_ComboBoxResolution_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_ComboBoxTurntableDeadZone_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_ComboBoxTurntableResDeadZone_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_ComboBoxTurnTableRotation_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_comboBoxSleep_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_ComboBoxTurntableReserveDeadZone_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStopTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStopTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStartTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMReserveStartTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMStopNormalTime_sliderReleased()
{
}

void VELTRIXoptions::on_horizontalSliderTurntablePWMStopNormalTime_valueChanged(int)
{
}

void VELTRIXoptions::on_horizontalSliderTurntableBrightness_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderButtonBrightness_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderTurntableReverseTime_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderReleaseTime_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderPressTime_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderButtonBulbsEffect_sliderPressed()
{
}

void VELTRIXoptions::on_horizontalSliderTurntableHoldTime_sliderPressed()
{
}

// --- Per-mode turntable controls -------------------------------------------

void VELTRIXoptions::checkBoxTurntableDeadZone1P_check(int)
{
}

void VELTRIXoptions::checkBoxTurntableResDeadZone1P_check(int)
{
}

void VELTRIXoptions::checkBoxTurnTableRotation1P_check(int)
{
}

void VELTRIXoptions::checkBoxTurntableDeadZone2P_check(int)
{
}

void VELTRIXoptions::checkBoxTurntableResDeadZone2P_check(int)
{
}

void VELTRIXoptions::checkBoxTurnTableRotation2P_check(int)
{
}

void VELTRIXoptions::checkBoxTurntableReserveDeadZone1P_check(int)
{
}

void VELTRIXoptions::checkBoxTurntableReserveDeadZone2P_check(int)
{
}

void VELTRIXoptions::ComboBoxTurntableReserveDeadZone1P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurntableReserveDeadZone2P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurntableDeadZone1P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurntableResDeadZone1P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurnTableRotation1P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurntableDeadZone2P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurntableResDeadZone2P_currentIndexChanged(int)
{
}

void VELTRIXoptions::ComboBoxTurnTableRotation2P_currentIndexChanged(int)
{
}

void VELTRIXoptions::checkBoxTurntableResolution_check(int)
{
}

void VELTRIXoptions::ComboBoxTurntableResolution_currentIndexChanged(int)
{
}

// --- Lights ----------------------------------------------------------------

void VELTRIXoptions::on_ComboBox1PTurntableLightStyle_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_ComboBox2PTurntableLightStyle_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_Btn1pLeftColor_clicked()
{
}

void VELTRIXoptions::on_Btn1pRightColor_clicked()
{
}

void VELTRIXoptions::on_Btn2pLeftColor_clicked()
{
}

void VELTRIXoptions::on_Btn2pRightColor_clicked()
{
}

void VELTRIXoptions::on_ComboBoxLightBar_currentIndexChanged(int)
{
}

void VELTRIXoptions::on_Btn1pLeftColor_2_clicked()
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

