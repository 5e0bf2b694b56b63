// The controls brought in line with a board's record after it reported its
// configuration: the gate, the global block, the common tail and the
// per-mode widgets that follow their global ones. The per-side block is in
// veltrixoptions_refreshside.cpp. Nothing here starts a write.

#include "veltrixoptions_refresh_p.h"

#include "colourconversion.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "veltrixoptions_globalsliders_p.h"
#include "refreshrules.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QTabBar>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Form = Ui_VELTRIXoptions;

// The global turntable combos in the order they are set.
struct GlobalCombo
{
    QComboBox *Form::*combo;
    int index;
};

// e_TurntableReserveDeadZone has no row here: refreshGlobalBlock sets its combo on its own, after
// the mode page.
const GlobalCombo kGlobalCombos[] = {
    {&Form::ComboBoxResolution, e_TurntableResolution},
    {&Form::ComboBoxTurntableDeadZone, e_TurntableDeadZone},
    {&Form::ComboBoxTurntableResDeadZone, e_TurntableResDeadZone},
    {&Form::ComboBoxTurnTableRotation, e_TurnTableRotation},
};

void paint(QPushButton *button, const HsvColor &colour)
{
    // HsvToRgb writes three bytes for each colour, so one colour needs three here and the pair in
    // paintTurntableColours needs six.
    quint8 rgb[3];
    HsvToRgb(&colour, 1, rgb);
    button->setStyleSheet(colourButtonStyleSheet(rgb[0], rgb[1], rgb[2]));
}

} // namespace

// Gives the global sliders and the sliders of each mode the limits the boards reported. The sides
// are taken in order, so when both qualify, the limits of side 1 are set last and stay. If neither
// does, the ranges are left as they are.
void VELTRIXoptions::SetSliderRanges()
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        UsbHandleThread *worker = usbThreads[side];
        // A worker says connected before its read has brought the ranges.
        if (!worker || !worker->isConnected.load() || !(connectedSides & (1u << side)))
            continue;
        const RecordSnapshot record = RecordSnapshot::take(*worker);
        const auto setRange = [&record](QSlider *slider, QLabel *label, int index, const char *format) {
            {
                // setRange emits valueChanged when it has to move the value into the new range,
                // and the slots must not take that for a drag by the user.
                const QSignalBlocker blocker(slider);
                slider->setRange(record.globalParamMin[index], record.globalParamMax[index]);
            }
            // The range may have clamped the slider: its label shows what it
            // holds even when a role conflict holds the refresh back.
            label->setText(QString::fromLatin1(format).arg(slider->value()));
        };
        for (const GlobalSlider &row : kGlobalSliders) {
            if (row.boardRange)
                setRange(ui->*row.slider, ui->*row.label, row.index, row.format);
        }
        // Limits are kept per parameter, not per mode, so the sliders of all modes take the range
        // of the global parameter with the same index.
        for (int mode = 0; mode < kModeCount; ++mode) {
            for (int index : kSliderFamilies) {
                const SliderFamily family = sliderFamily(index);
                setRange(family.sliders[mode], family.labels[mode], index, kMillisecondsFormat);
            }
        }
    }
}

// The global block has to run before the side block: followGlobalTurntableCombos, at the end of
// the latter, reads the global combos and may store what they show, which would otherwise be the
// values from before this refresh.
void VELTRIXoptions::RefreshControls(quint8 side)
{
    if (side > 1 || !usbThreads[side])
        return;
    const RecordSnapshot record = RecordSnapshot::take(*usbThreads[side]);
    // runMode indexes modeParam and the per-mode widget arrays, so a number out of range is
    // treated like one that was not read.
    const bool runModeRead = record.runModeRead() && record.runMode < kModeCount;
    // The context refers to the snapshot and must not outlive it. An unusable run mode is passed
    // on as 0, which looks like a real mode, so runModeRead has to be tested before mode is used.
    const RefreshContext context{record, RefreshRules::refreshedSide(record.runRole, deviceKind),
                                 runModeRead ? record.runMode : quint8(0), runModeRead};

    // While a role conflict or a comparison is open only the follow step runs.
    if (!roleConflict && !syncChecked) {
        if (record.isConnected)
            refreshGlobalBlock(context);
        if (context.side >= 0)
            refreshSideBlock(context);
        refreshCommonTail(context);
    }
    followGlobalSliders();
}

void VELTRIXoptions::refreshGlobalBlock(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    if (context.runModeRead)
        Refresh::setIndex(ui->comboBox, context.mode);

    {
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (const GlobalSlider &row : kGlobalSliders)
            blockers.push_back(std::make_unique<QSignalBlocker>(ui->*row.slider));
        for (const GlobalSlider &row : kGlobalSliders) {
            QSlider *slider = ui->*row.slider;
            // The slider clamps what it is given and the label is built from the result: with a
            // range ending at 20, a stored 25 shows as 20 in both.
            slider->setValue(record.globalParam[row.index]);
            (ui->*row.label)->setText(QString::fromLatin1(row.format).arg(slider->value()));
        }
    }
    for (const GlobalCombo &row : kGlobalCombos)
        Refresh::setIndex(ui->*row.combo, record.comboIndex(row.index, record.globalParam[row.index]));

    refreshLightStyles(context);

    // The mode changes only with the mode selector.
    ui->tabWidget->tabBar()->setEnabled(false);
    if (context.runModeRead) {
        // The page turns although the tab bar is disabled, since disabling stops only the user's
        // input.
        ui->tabWidget->setCurrentIndex(context.mode);
        refreshModePage(context);
    }
    Refresh::setIndex(ui->ComboBoxTurntableReserveDeadZone,
                      record.comboIndex(e_TurntableReserveDeadZone, record.globalParam[e_TurntableReserveDeadZone]));
}

void VELTRIXoptions::refreshLightStyles(const RefreshContext &context)
{
    // Side -1 has to leave here, as it would index kSideForms before its first row.
    if (context.side < 0)
        return;
    const RecordSnapshot &record = context.record;
    const SideForm &form = kSideForms[context.side];
    const int storedStyle = record.globalParam[e_TurntableLightStyle];
    QComboBox *styleCombo = ui->*form.lightStyle;
    Refresh::setIndex(styleCombo, record.comboIndex(e_TurntableLightStyle, record.globalParam[e_TurntableLightStyle]));
    // The combo must be set first, because the rule takes the item it ended up showing as well as
    // the raw stored style.
    const RefreshRules::ColourButtons shown = RefreshRules::turntableColourButtons(styleCombo->currentIndex(), storedStyle);
    (ui->*form.leftColour)->setVisible(shown.left);
    (ui->*form.rightColour)->setVisible(shown.right);
    if (context.side != 0)
        return;

    const int storedSlot = record.globalParam[e_LightBarStyle];
    Refresh::setIndex(ui->ComboBoxLightBar, record.comboIndex(e_LightBarStyle, record.globalParam[e_LightBarStyle]));
    if (RefreshRules::lightBarColourShown(ui->ComboBoxLightBar->currentIndex(), storedSlot, record.firmwareVersion)) {
        ui->Btn1pLeftColor_2->show();
        paint(ui->Btn1pLeftColor_2, record.lightBarColor[storedSlot]);
    } else {
        ui->Btn1pLeftColor_2->hide();
    }
}

void VELTRIXoptions::refreshModePage(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    const int m = context.mode;
    const quint16 *values = record.modeParam[m];
    const quint8 *masks = record.modeParamMask[m];
    // A value that follows its global one cannot be edited here.
    for (int index : kSliderFamilies) {
        const SliderFamily family = sliderFamily(index);
        Refresh::setSlider(family.sliders[m], family.labels[m], values[index]);
        // The box must be set before setEnabled reads it: a nonzero mask ticks it, which locks the
        // slider beside it.
        Refresh::setChecked(family.checks[m], masks[index] != 0);
        family.sliders[m]->setEnabled(!family.checks[m]->isChecked());
    }
    Refresh::setChecked(resolutionChecks[m], masks[e_TurntableResolution] != 0);
    Refresh::setIndex(resolutionCombos[m], record.comboIndex(e_TurntableResolution, values[e_TurntableResolution]));
    resolutionCombos[m]->setEnabled(!resolutionChecks[m]->isChecked());
}

// Needs a side of 0 or 1, which holds because it is reached through refreshSideBlock. The style is
// checked before it indexes turntableColor.
void VELTRIXoptions::paintTurntableColours(const RefreshContext &context)
{
    const SideForm &form = kSideForms[context.side];
    const int style = context.record.globalParam[e_TurntableLightStyle];
    if (!RefreshRules::isTurntableStyle(style)) {
        // The colour blocks hold five styles: no colour to show.
        (ui->*form.leftColour)->hide();
        (ui->*form.rightColour)->hide();
        return;
    }
    quint8 rgb[6];
    HsvToRgb(context.record.turntableColor[style], 2, rgb);
    (ui->*form.leftColour)->setStyleSheet(colourButtonStyleSheet(rgb[0], rgb[1], rgb[2]));
    (ui->*form.rightColour)->setStyleSheet(colourButtonStyleSheet(rgb[3], rgb[4], rgb[5]));
}

void VELTRIXoptions::refreshCommonTail(const RefreshContext &context)
{
    const RecordSnapshot &record = context.record;
    for (int i = 0; i < kWeightLevelCount; ++i)
        weightLevelEdits[i]->setText(QString::number(record.turnableWeightLevel[i]));
    for (int i = 0; i < EditedTables::kDebugParamCount; ++i)
        debugParamEdits[i]->setText(QString::number(record.extParam[i]));
    Refresh::setIndex(ui->comboBoxSleep, record.sleepUnit);
    for (auto [toggle, on] : {std::pair<ElaToggleSwitch *, bool>{buttonLightPowerSwitch, record.buttonLightPower != 0},
                              {turntableLightPowerSwitch, record.turntableLightPower != 0}}) {
        // onResatrt takes a signal from either light power switch as the user's and stores the new
        // state, so each switch is blocked while it is set.
        const QSignalBlocker blocker(toggle);
        toggle->setToggled(on);
    }
    // These boxes exist once, not per side, so they are filled here although refreshModeOptions
    // reads other bytes of the same rows. Any nonzero byte ticks its box.
    Refresh::setChecked(ui->checkBoxHIDturntableResistance, record.modeKeyMap[1][4] != 0);
    Refresh::setChecked(ui->checkBoxE1E4, record.modeKeyMap[1][10] != 0);
    Refresh::setChecked(ui->checkBoxHIDLightSupportButtons, record.modeKeyMap[1][5] != 0);
    Refresh::setChecked(ui->checkBoxHIDLightSupportTurntable, record.modeKeyMap[1][6] != 0);
    Refresh::setChecked(ui->checkBoxLR2Turntable, record.modeKeyMap[2][7] != 0);
}

void VELTRIXoptions::followGlobalSliders()
{
    // Widgets only: the records keep their per-mode values.
    for (int index : kSliderFamilies)
        followGlobal(sliderFamily(index));
    // Resolution has one combo per mode and none per side, so the side passed is 0 whichever board
    // was refreshed.
    followGlobal(comboFamily(e_TurntableResolution), 0);
}
