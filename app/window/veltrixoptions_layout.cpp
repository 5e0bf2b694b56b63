// The form adapted to the current entry's model: what a single board hides
// of the double controller's form, where its compact key-test view and its
// moved boxes go, and the extras of the plain single board.

#include "veltrixoptions.h"

#include "devicelayout.h"
#include "elatoggleswitch.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

void setHiddenEach(const QList<QWidget *> &widgets, bool hidden)
{
    for (QWidget *widget : widgets)
        widget->setHidden(hidden);
}

// The boxes of one mode page: 1P turntable, 2P turntable, right-hand box.
struct ModePageBoxes
{
    QWidget *turntable1P;
    QWidget *turntable2P;
    QWidget *rightHand;
    QWidget *resDeadZoneCaption;
    QWidget *rotationCaption;
    QWidget *resisHoldTimeCaption;
};

std::array<ModePageBoxes, kModeCount> modePageBoxes(const Ui_VELTRIXoptions &ui)
{
    return {{
        {ui.groupBox_7, ui.groupBox_9, ui.groupBox_21, ui.label_101, ui.label_99, ui.label_14},
        {ui.groupBox_13, ui.groupBox_14, ui.groupBox_34, ui.label_123, ui.label_121, ui.label_13},
        {ui.groupBox_32, ui.groupBox_31, ui.groupBox_36, ui.label_190, ui.label_188, ui.label_15},
        {ui.groupBox_37, ui.groupBox_38, ui.groupBox_33, ui.label_201, ui.label_199, ui.label_16},
        {ui.groupBox_11, ui.groupBox_12, ui.groupBox_19, ui.label_110, ui.label_108, ui.label_17},
        {ui.groupBox_2, ui.groupBox_5, ui.groupBox_20, ui.label_98, ui.label_95, ui.label_18},
    }};
}

} // namespace

const DeviceEntry *VELTRIXoptions::currentDeviceEntry() const
{
    const int index = ui->comboBox_3->currentIndex();
    if (index < 0 || index >= deviceEntries.size())
        return nullptr;
    return &deviceEntries.at(index);
}

QList<QWidget *> VELTRIXoptions::modeTurntableRows(int mode) const
{
    const ModePageBoxes page = modePageBoxes(*ui).at(size_t(mode));
    return {page.resDeadZoneCaption, resDeadZoneCombos[mode], resDeadZoneChecks[mode],
            page.rotationCaption, rotationCombos[mode], rotationChecks[mode]};
}

QList<QWidget *> VELTRIXoptions::doubleControllerWidgets() const
{
    QList<QWidget *> widgets = {
        // Key-test box.
        ui->lineEdit_4, ui->lineEdit_3, ui->labelFN1, ui->labelFN2, ui->label2PTurntable,
        // 2P version lines.
        ui->label_52, ui->labelMapA_6, ui->label_105, ui->labelMapA_5,
        // Global turntable page: resistance hold time, rotation weight, resistance dead zone.
        ui->label_5, ui->horizontalSliderLightBarBrightness, ui->labelLightBarBrightness,
        ui->label_93, ui->ComboBoxTurnTableRotation, ui->label_89, ui->ComboBoxTurntableResDeadZone,
        // 2P turntable light.
        ui->label_309, ui->ComboBox2PTurntableLightStyle, ui->Btn2pLeftColor, ui->Btn2pRightColor,
        // The DS4 page's 2P resistance and rotation rows.
        ui->label_132, ui->ComboBoxTurntableResDeadZone_12, ui->checkBoxTurntableResDeadZone_12,
        ui->label_130, ui->ComboBoxTurnTableRotation_12, ui->checkBoxTurnTableRotation_12,
        // Buttons boxes of the second to fourth page, mode options.
        ui->groupBox_15, ui->groupBox_16, ui->groupBox_17,
        ui->checkBoxHIDturntableResistance, ui->checkBoxLR2Turntable2,
        // Keyboard page: the 2P key captions, FN1 and FN2 rows.
        ui->label_301, ui->label_294, ui->label_295, ui->label_292, ui->label_298, ui->label_303, ui->label_304,
        ui->label_289, ui->lineEditKeyboardMapFN1, ui->btnKeyboardBindFN1, ui->btnKeyboardClearFN1,
        ui->label_306, ui->lineEditKeyboardMapFN2, ui->btnKeyboardBindFN2, ui->btnKeyboardClearFN2,
        // DS4 page: the 2P key captions, FN1 and FN2 rows.
        ui->label_273, ui->label_266, ui->label_257, ui->label_269, ui->label_265, ui->label_270, ui->label_259,
        ui->label_264, ui->comboBoxBtnMap_10, ui->label_277, ui->comboBoxBtnMap2P_10,
        // Window.
        ui->groupBox_10, ui->label_79, ui->label_80,
    };
    for (int key = 7; key < 14; ++key)
        widgets << keyLabels[key];  // labelB8 .. labelB14
    for (int key = 0; key < 7; ++key)
        widgets << keyEdits2P[key] << bindButtons2P[key] << clearButtons2P[key] << btnMapCombos2P[key];
    const std::array<ModePageBoxes, kModeCount> pages = modePageBoxes(*ui);
    for (int mode = 0; mode < kModeCount; ++mode) {
        widgets << modeTurntableRows(mode) << pages[size_t(mode)].turntable2P
                << pages[size_t(mode)].resisHoldTimeCaption << resisHoldTimeSliders[mode]
                << resisHoldTimeLabels[mode] << resisHoldTimeChecks[mode];
    }
    return widgets;
}

void VELTRIXoptions::ApplyDeviceLayout()
{
    const DeviceEntry *current = currentDeviceEntry();
    if (!current)
        return;
    const DeviceEntry entry = *current;
    const DeviceLayout::Plan plan = DeviceLayout::planFor(entry.model, entry.runRole);

    setHiddenEach({ui->Btn1pLeftColor_2, ui->ComboBoxLightBar, ui->label_276}, true);
    ui->label_97->setText(entry.displayName2);
    setHiddenEach({ui->BtnSet1p2P, ui->BtnSet1P, ui->BtnSet2P}, true);
    // Only the plain single board's extras hide the E1/E4 swap; any other
    // model shows it again, so a board after such a board keeps the option.
    ui->checkBoxE1E4->show();

    if (plan.doubleController)
        restoreDoubleControllerPlaces();
    else
        placeSingleBoard(plan.lightBar, plan.turntable);
    // No refresh follows a role change: the bar style that has no colour
    // keeps its colour button hidden, and a shown one its slot's colour.
    if (plan.lightBar && !plan.doubleController)
        showLightBarColour();

    setHiddenEach(doubleControllerWidgets(), !plan.doubleController);
    setHiddenEach({buttonLightPowerSwitch, turntableLightPowerSwitch, ui->labelButtonBrightness_3,
                   ui->labelButtonBrightness_2},
                  plan.doubleController);
    if (plan.singleExtras)
        showSingleBoardExtras();
}

void VELTRIXoptions::restoreDoubleControllerPlaces()
{
    ui->BtnSet1p2P->show();
    ui->label1PTurntable->move(10, 130);
    for (int key = 0; key < kKeyLabelCount - 1; ++key)
        keyLabels[key]->move(keyLabelPos[key]);
    // Position only: the width a single board's layout gave stays.
    ui->label_51->move(180, 30);
    ui->labelMapA_3->move(180, 50);
    for (const ModePageBoxes &page : modePageBoxes(*ui))
        page.rightHand->move(1245, 10);
}

void VELTRIXoptions::placeSingleBoard(bool lightBar, const QPoint &turntable)
{
    ui->BtnSet1P->show();
    ui->BtnSet2P->show();
    if (lightBar)
        setHiddenEach({ui->Btn1pLeftColor_2, ui->ComboBoxLightBar, ui->label_276}, false);
    ui->comboBox_3->show();

    QLabel *const extraKeys[] = {ui->labelE1, ui->labelE2, ui->labelE3, ui->labelE4};
    QLabel *const upperKeys[] = {ui->labelB2, ui->labelB4, ui->labelB6};
    QLabel *const lowerKeys[] = {ui->labelB1, ui->labelB3, ui->labelB5, ui->labelB7};
    const auto place = [](QLabel *const *labels, const QVector<QPoint> &points) {
        for (int i = 0; i < points.size(); ++i)
            labels[i]->move(points.at(i));
    };
    place(extraKeys, DeviceLayout::compactExtraKeys());
    place(upperKeys, DeviceLayout::compactUpperKeys());
    place(lowerKeys, DeviceLayout::compactLowerKeys());
    ui->label1PTurntable->move(turntable);

    // The firmware version line takes the place of the hidden 2P lines.
    ui->label_51->move(ui->label_52->pos());
    const QRect twoP = ui->labelMapA_6->geometry();
    ui->labelMapA_3->setGeometry(twoP.x(), twoP.y(), 2 * twoP.width(), twoP.height());

    // Each right-hand box moves into its page's hidden 2P turntable box.
    for (const ModePageBoxes &page : modePageBoxes(*ui))
        page.rightHand->move(page.turntable2P->pos());
}

void VELTRIXoptions::showSingleBoardExtras()
{
    ui->label_79->show();
    ui->label_80->hide();
    QList<QWidget *> shown = {ui->label_89, ui->ComboBoxTurntableResDeadZone, ui->label_93,
                              ui->ComboBoxTurnTableRotation, ui->label_5, ui->horizontalSliderLightBarBrightness,
                              ui->labelLightBarBrightness};
    // The per-mode resistance hold time rows stay hidden.
    for (int mode = 0; mode < kModeCount; ++mode)
        shown << modeTurntableRows(mode);
    shown << ui->groupBox_15 << ui->groupBox_16 << ui->groupBox_17
          << ui->label_308 << ui->LineEditEAC2dxHidModeFn1 << ui->BtnEAC2dxHidModeFn1Bind << ui->BtnEAC2dxHidModeFn1Clear
          << ui->label_310 << ui->LineEditLR2ModeFn1 << ui->BtnLR2ModeFn1Bind << ui->BtnLR2ModeFn1Clear
          << ui->label_311 << ui->lineEditConytrollerModeFn1 << ui->BtnConytrollerModeFn1Bind
          << ui->BtnConytrollerModeFn1Clear;
    setHiddenEach(shown, false);
    setHiddenEach({ui->label_326, ui->LineEditEAC2dxHidModeFn2, ui->BtnEAC2dxHidModeFn2Bind, ui->BtnEAC2dxHidModeFn2Clear,
                   ui->label_327, ui->LineEditLR2ModeFn2, ui->BtnLR2ModeFn2Bind, ui->BtnLR2ModeFn2Clear,
                   ui->label_328, ui->lineEditConytrollerModeFn2, ui->BtnConytrollerModeFn2Bind,
                   ui->BtnConytrollerModeFn2Clear},
                  true);
    setHiddenEach({ui->label_289, ui->lineEditKeyboardMapFN1, ui->btnKeyboardBindFN1, ui->btnKeyboardClearFN1,
                   ui->label_264, ui->comboBoxBtnMap_10, ui->groupBox_10, ui->labelFN1, ui->lineEdit_4},
                  false);
    setHiddenEach({ui->labelButtonBrightness_3, ui->labelPowerLightBar, ui->labelButtonBrightness_2,
                   ui->labelPowerLightBtn, buttonLightPowerSwitch, turntableLightPowerSwitch},
                  true);
    ui->checkBoxHIDturntableResistance->show();
    ui->BtnSet1p2P->hide();
    ui->checkBoxE1E4->hide();
}
