// The light page: the five colour buttons behind the colour picker, the
// three light-style combos, the two light-power switches and the board's
// own light-power changes (EXEC_BOARD_FLAGS). Colours and styles edit the
// 1P or 2P board only (see LightTargets); light power every connected board.

#include "veltrixoptions_refresh_p.h"

#include "colourconversion.h"
#include "colourpicker.h"
#include "elatoggleswitch.h"
#include "globalparamindex.h"
#include "refreshrules.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace {

void paintButton(QPushButton *button, const HsvColor &colour)
{
    quint8 rgb[3];
    HsvToRgb(&colour, 1, rgb);
    button->setStyleSheet(colourButtonStyleSheet(rgb[0], rgb[1], rgb[2]));
}

// The colour a button edits in a record whose stored style or slot is
// `stored` (in range: LightTargets only hands out such edits). pair: 0 the
// left colour, 1 the right one, -1 the light bar's.
HsvColor &colourOf(DeviceConfigRecord &record, int pair, int stored)
{
    return pair < 0 ? record.lightBarColor[stored] : record.turntableColor[stored][pair];
}

} // namespace

LightTargets::Boards VELTRIXoptions::lightBoards(int index) const
{
    LightTargets::Boards boards;
    for (int side = 0; side < kSideCount; ++side) {
        UsbHandleThread *worker = usbThreads[side];
        LightTargets::BoardState &board = boards[size_t(side)];
        worker->readRecord([&] {
            board.connected = worker->isConnected != 0;
            board.runRole = worker->runRole;
            board.deviceKind = worker->deviceKind;
            board.session = worker->currentSession();
            board.storedIndex = worker->globalParam[index];
        });
    }
    return boards;
}

QPushButton *VELTRIXoptions::colourButton(int role, ColourPart part) const
{
    switch (part) {
    case ColourPart::Left:
        return role == 0 ? ui->Btn1pLeftColor : ui->Btn2pLeftColor;
    case ColourPart::Right:
        return role == 0 ? ui->Btn1pRightColor : ui->Btn2pRightColor;
    case ColourPart::LightBar:
        break;
    }
    return ui->Btn1pLeftColor_2;
}

// --- Colour buttons -------------------------------------------------------------------

void VELTRIXoptions::editColour(int role, ColourPart part)
{
    const bool lightBar = part == ColourPart::LightBar;
    const int index = lightBar ? e_LightBarStyle : e_TurntableLightStyle;
    const int slotCount = lightBar ? kLightBarSlotCount : kLightStyleCount;
    const LightTargets::ColourEdit edit = LightTargets::beginColourEdit(lightBoards(index), role, slotCount);
    // No board, or a stored style or slot outside the colour blocks: no dialog.
    if (edit.side < 0) {
        tellUntakenEdit();
        return;
    }
    UsbHandleThread *worker = usbThreads[edit.side];
    const int pair = lightBar ? -1 : (part == ColourPart::Left ? 0 : 1);
    HsvColor current;
    worker->readRecord([&] { current = colourOf(*worker, pair, edit.storedIndex); });
    quint8 rgb[3];
    HsvToRgb(&current, 1, rgb);
    const EditAdmission::Served asked = servedBoards();
    std::optional<QColor> picked;
    runDialog([&] { picked = ColourPicker::current()->pickColour(QColor(rgb[0], rgb[1], rgb[2], 255)); });
    if (!picked)
        return;
    // The dialog's loop kept handling results; a rescan may have put another
    // board in this place meanwhile, or one reads: refused and told, the
    // button keeps its board's colour.
    if (!dialogEditAdmitted(asked))
        return;
    if (!LightTargets::colourEditStillApplies(edit, lightBoards(index))) {
        refuseEdit(EditAdmission::Verdict::BoardsChanged, 0);
        return;
    }

    const quint8 chosen[3] = {quint8(picked->red()), quint8(picked->green()), quint8(picked->blue())};
    colourButton(role, part)->setStyleSheet(colourButtonStyleSheet(chosen[0], chosen[1], chosen[2]));
    HsvColor colour;
    RgbToHsv(chosen, 1, &colour);
    worker->editRecord([&] { colourOf(*worker, pair, edit.storedIndex) = colour; });
    SetJobForBoards(lightBar ? &UsbHandleThread::ThreadSetLightBarColor : &UsbHandleThread::ThreadSetRgb, true);
}

void VELTRIXoptions::on_Btn1pLeftColor_clicked()
{
    editColour(0, ColourPart::Left);
}

void VELTRIXoptions::on_Btn1pRightColor_clicked()
{
    editColour(0, ColourPart::Right);
}

void VELTRIXoptions::on_Btn2pLeftColor_clicked()
{
    editColour(1, ColourPart::Left);
}

void VELTRIXoptions::on_Btn2pRightColor_clicked()
{
    editColour(1, ColourPart::Right);
}

void VELTRIXoptions::on_Btn1pLeftColor_2_clicked()
{
    editColour(0, ColourPart::LightBar);
}

// --- Light styles ---------------------------------------------------------------------

void VELTRIXoptions::turntableStyleChanged(int role, int comboIndex)
{
    QPushButton *left = colourButton(role, ColourPart::Left);
    QPushButton *right = colourButton(role, ColourPart::Right);
    QComboBox *combo = role == 0 ? ui->ComboBox1PTurntableLightStyle : ui->ComboBox2PTurntableLightStyle;
    const int side = LightTargets::boardSide(lightBoards(e_TurntableLightStyle), role);
    if (side < 0) {
        // No board of this side: nothing is stored or sent, nothing said
        // saved; the combo and its buttons show again what they showed.
        Refresh::showAgain(combo);
        tellUntakenEdit();
        return;
    }
    Refresh::noteShown(combo);

    UsbHandleThread *worker = usbThreads[side];
    int stored = 0;
    HsvColor pair[2];
    worker->editRecord([&] {
        if (comboIndex >= 0)
            worker->globalParam[e_TurntableLightStyle] = quint16(comboIndex + worker->globalParamMin[e_TurntableLightStyle]);
        stored = worker->globalParam[e_TurntableLightStyle];
        if (RefreshRules::isTurntableStyle(stored)) {
            pair[0] = worker->turntableColor[stored][0];
            pair[1] = worker->turntableColor[stored][1];
        }
    });
    // A stored style outside the five colour pairs has no colour to show.
    const RefreshRules::ColourButtons shown = RefreshRules::turntableColourButtons(comboIndex, stored);
    left->setVisible(comboIndex >= 0 && shown.left);
    right->setVisible(comboIndex >= 0 && shown.right);
    if (RefreshRules::isTurntableStyle(stored)) {
        paintButton(left, pair[0]);
        paintButton(right, pair[1]);
    }
    // The record holds a colour pair for every style: no colour is sent.
    SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::on_ComboBox1PTurntableLightStyle_currentIndexChanged(int value)
{
    turntableStyleChanged(0, value);
}

void VELTRIXoptions::on_ComboBox2PTurntableLightStyle_currentIndexChanged(int value)
{
    turntableStyleChanged(1, value);
}

void VELTRIXoptions::on_ComboBoxLightBar_currentIndexChanged(int value)
{
    const int side = LightTargets::boardSide(lightBoards(e_LightBarStyle), 0);
    if (side < 0) {
        Refresh::showAgain(ui->ComboBoxLightBar);
        tellUntakenEdit();
        return;
    }
    Refresh::noteShown(ui->ComboBoxLightBar);
    UsbHandleThread *worker = usbThreads[side];
    HsvColor colour;
    int stored = 0;
    worker->editRecord([&] {
        if (value >= 0)
            worker->globalParam[e_LightBarStyle] = quint16(value + worker->globalParamMin[e_LightBarStyle]);
        stored = worker->globalParam[e_LightBarStyle];
        if (RefreshRules::isLightBarSlot(stored))
            colour = worker->lightBarColor[stored];
    });
    // "1P" and "2P" light the bar in the sides' colours: no colour of its own.
    const bool shown = (value == 0 || value == 1) && RefreshRules::isLightBarSlot(stored);
    if (shown)
        paintButton(ui->Btn1pLeftColor_2, colour);
    ui->Btn1pLeftColor_2->setVisible(shown);
    SetJobForBoards(&UsbHandleThread::ThreadSetGlobalParam, true);
}

void VELTRIXoptions::showLightBarColour()
{
    const int side = LightTargets::boardSide(lightBoards(e_LightBarStyle), 0);
    if (side < 0)
        return;
    UsbHandleThread *worker = usbThreads[side];
    int stored = 0;
    HsvColor colour;
    QString firmware;
    worker->readRecord([&] {
        stored = worker->globalParam[e_LightBarStyle];
        if (RefreshRules::isLightBarSlot(stored))
            colour = worker->lightBarColor[stored];
        firmware = recordText(worker->firmwareVersion);
    });
    const bool shown = RefreshRules::lightBarColourShown(ui->ComboBoxLightBar->currentIndex(), stored, firmware);
    if (shown)
        paintButton(ui->Btn1pLeftColor_2, colour);
    ui->Btn1pLeftColor_2->setVisible(shown);
}

// --- Light power ----------------------------------------------------------------------

void VELTRIXoptions::storeLightPower(bool turntable, bool on)
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        UsbHandleThread *worker = usbThreads[side];
        if (worker->isConnected == 0)
            continue;
        // One locked step: no poll turn between the store and ThreadSetSleep
        // may put the board's old byte back.
        worker->editRecord([&] {
            worker->boardFlagSyncOff = 1;
            (turntable ? worker->turntableLightPower : worker->buttonLightPower) = on ? 1 : 0;
            lightPowerChoice[side] = {true, worker->buttonLightPower, worker->turntableLightPower};
        });
    }
    // A model with light-power bytes (ModelTraits) gets them with the sleep job.
    SetJobForBoards(&UsbHandleThread::ThreadSetSleep, true);
}

void VELTRIXoptions::restoreLightPowerChoice(quint8 side)
{
    LightPowerChoice &choice = lightPowerChoice[side];
    if (!choice.pending)
        return;
    choice.pending = false;
    UsbHandleThread *worker = usbThreads[side];
    worker->editRecord([&] {
        worker->boardFlagSyncOff = 1;
        worker->buttonLightPower = choice.button;
        worker->turntableLightPower = choice.turntable;
    });
}

void VELTRIXoptions::handleBoardFlags(quint8 side)
{
    if (side > 1)
        return;
    UsbHandleThread *worker = usbThreads[side];
    quint8 button = 0;
    quint8 turntable = 0;
    worker->readRecord([&] {
        button = worker->buttonLightPower;
        turntable = worker->turntableLightPower;
    });
    // Blocked: the board's own change is shown, not written back.
    for (auto [toggle, on] : {std::pair<ElaToggleSwitch *, bool>{buttonLightPowerSwitch, button != 0},
                              {turntableLightPowerSwitch, turntable != 0}}) {
        const QSignalBlocker blocker(toggle);
        toggle->setToggled(on);
    }
}
