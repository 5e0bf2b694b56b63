// The key-test view and the supply read-outs. A live-input report is shown
// from the snapshot the worker kept under its ticket, never from the
// worker's live buffer, which later polls (and the 0xFF fill of a poll's
// start) have overwritten by the time the report is handled.

#include "veltrixoptions_refresh_p.h"

#include "globalparamindex.h"
#include "inputsnapshot.h"
#include "liveinputstyle.h"
#include "liveinputview.h"
#include "opaqueoverparent.h"
#include "readmask.h"
#include "setwhenshown.h"
#include "supplyvoltage.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

#include <cstring>

using namespace LiveInputView;

namespace {

// The turntable labels of a display column: main label, then by mode.
struct TurntableLabels
{
    QLabel *main;
    QLabel *modes[kModeLabelCount];
};

TurntableLabels turntableLabels(const Ui_VELTRIXoptions *ui, Column column)
{
    if (column == Column::P1) {
        return {ui->label1PTurntable,
                {ui->label1PTurntablePS2Mode, ui->label1PTurntableEAC2xMode, ui->label1PTurntableLR2Mode,
                 ui->label1PTurntableControllerMode, ui->label1PTurntableKeyboardMode, ui->label1PTurntableDS4Mode}};
    }
    return {ui->label2PTurntable,
            {ui->label2PTurntablePS2Mode, ui->label2PTurntableEAC2xMode, ui->label2PTurntableLR2Mode,
             ui->label2PTurntableControllerMode, ui->label2PTurntableKeyboardMode, ui->label2PTurntableDS4Mode}};
}

// The progress bars of one side by mode; the LR2 page has none.
struct TurntableBars
{
    QProgressBar *modes[kModeLabelCount];
};

TurntableBars turntableBars(const Ui_VELTRIXoptions *ui, bool twoP)
{
    if (!twoP) {
        return {{ui->progressBarPS21P, ui->progressBarEAC2x1P, nullptr, ui->progressBarController1P,
                 ui->progressBarKeyboard1P, ui->progressBarDS41P}};
    }
    return {{ui->progressBarPS22P, ui->progressBarEAC2x2P, nullptr, ui->progressBarController2P,
             ui->progressBarKeyboard2P, ui->progressBarDS42P}};
}

ButtonsChoices buttonsChoices(const QRadioButton *controller, const QRadioButton *keyboard, const QRadioButton *ds4)
{
    ButtonsChoices choices;
    choices.controller = controller->isChecked();
    choices.keyboard = keyboard->isChecked();
    choices.ds4 = ds4->isChecked();
    return choices;
}

} // namespace

void VELTRIXoptions::setupIndicatorPainting()
{
    // What a live-input report changes, many times a second while keys and
    // turntables move: a change repaints the indicator alone, and the
    // widgets of the mode pages not shown wait for their page.
    liveInputSetter = new SetWhenShown(this);
    for (QLabel *key : keyLabels)
        OpaqueOverParent::install(key);
    for (Column column : {Column::P1, Column::P2}) {
        const TurntableLabels labels = turntableLabels(ui, column);
        OpaqueOverParent::install(labels.main);
        for (QLabel *label : labels.modes)
            OpaqueOverParent::install(label);
    }
    for (bool twoP : {false, true}) {
        for (QProgressBar *bar : turntableBars(ui, twoP).modes) {
            if (bar)
                OpaqueOverParent::install(bar);
        }
    }
    // The supply read-outs change every second while the input moves: the
    // group box and the window beneath them are not repainted for it.
    for (QLabel *readOut : {ui->lineEdit_4, ui->lineEdit_3})
        OpaqueOverParent::install(readOut);
}

void VELTRIXoptions::ShowLiveInput(quint8 side, quint32 ticket)
{
    if (side > 1 || !usbThreads[side])
        return;
    UsbHandleThread *worker = usbThreads[side];
    // A report of an ended session, or one no longer kept: a newer report
    // of the current session follows and shows the input.
    InputSnapshot snapshot;
    if (UsbHandleThread::ticketSession(ticket) != worker->currentSession() || !worker->inputSnapshot(ticket, &snapshot))
        return;

    uint8_t shown[kShownBytes];
    Facts facts;
    worker->readRecord([&] {
        std::memcpy(shown, worker->liveInputShown, kShownBytes);
        facts.holdCountShown = worker->holdCountShown;
        facts.workerKind = worker->deviceKind;
        facts.runRole = worker->runRole;
        facts.runMode = worker->run_mod;
        facts.keyboardTurntableAsKeys = worker->modeKeyMap[4][23] != 0;
        facts.ds4TurntableAsButtons = worker->modeKeyMap[5][24] != 0;
    });
    facts.input = snapshot.liveInput;
    facts.shown = shown;
    facts.holdCount = snapshot.turntableHoldCount;
    facts.windowKind = deviceKind;
    facts.runModeRead = ReadMask::covers(worker->readMask.load(std::memory_order_acquire), ReadMask::kRunMode);
    facts.choices1P = buttonsChoices(ui->radioButton1PBtn, ui->RadioTruntableAsMouse1pAsKeyboard, ui->radioBtnButtons1p);
    facts.choices2P = buttonsChoices(ui->radioButton2PBtn, ui->RadioTruntableAsMouse2pAsKeyboard, ui->radioBtnButtons2p);
    facts.roleWaitsForKey = role1PState == RoleWaitKey || role2PState == RoleWaitKey;

    const Plan plan = planLiveInput(facts);
    if (plan.roleHandOff) {
        const quint16 session = worker->currentSession();
        DetectRoleKey(side, snapshot);
        // The role step may have stopped or restarted this worker.
        if (worker->currentSession() != session)
            return;
    } else {
        applyLiveInputPlan(plan);
    }
    if (plan.weight.apply)
        takeOverBoardWeight(worker, plan.weight);

    worker->editRecord([&] { std::memcpy(worker->liveInputShown, snapshot.liveInput, kShownBytes); });
}

void VELTRIXoptions::applyLiveInputPlan(const Plan &plan)
{
    for (const Restyle &restyle : plan.restyles)
        liveInputSetter->setStyleSheet(keyLabels[restyle.indicator], LiveInputStyle::indicator(restyle.pressed));

    const TurntableLabels labels = turntableLabels(ui, plan.column);
    const MotionPlan &motion = plan.motion;
    if (motion.runs) {
        if (motion.mainLabel != TurnStyle::Keep)
            liveInputSetter->setStyleSheet(labels.main, LiveInputStyle::mainLabel(motion.mainLabel));
        for (int m = 0; m < kModeLabelCount; ++m) {
            if (motion.modeLabels[m] != TurnStyle::Keep)
                liveInputSetter->setStyleSheet(labels.modes[m], LiveInputStyle::modeLabel(motion.modeLabels[m]));
        }
        for (int i = 0; i < kTraceLabelCount; ++i) {
            if (motion.trace) {
                QString text = debugLabel1P[i]->text();
                if (traceStep(&text, &debugSymbol1P[i]))
                    debugLabel1P[i]->setText(text);
            }
            if (motion.clearSymbols)
                (plan.column == Column::P1 ? debugSymbol1P : debugSymbol2P)[i].clear();
        }
    }

    const QString position = QString::number(plan.position);
    if (plan.showPosition) {
        for (int m : {int(kPS2Label), int(kLR2Label), int(kEAC2xLabel), int(kControllerLabel)})
            liveInputSetter->setText(labels.modes[m], position);
    }
    if (plan.showCounter)
        liveInputSetter->setText(labels.main, QString::number(plan.counter));

    if (!plan.updateBars)
        return;
    const TurntableBars bars = turntableBars(ui, plan.column == Column::P2);
    for (int m : {int(kPS2Label), int(kEAC2xLabel), int(kControllerLabel)})
        liveInputSetter->setBarValue(bars.modes[m], plan.position);
    if (plan.ds4Bar) {
        liveInputSetter->setBarValue(bars.modes[kDS4Label], plan.position);
        liveInputSetter->setText(labels.modes[kDS4Label], position);
    }
    if (plan.keyboardBar) {
        liveInputSetter->setBarValue(bars.modes[kKeyboardLabel], plan.position);
        liveInputSetter->setText(labels.modes[kKeyboardLabel], position);
    }
}

void VELTRIXoptions::takeOverBoardWeight(UsbHandleThread *worker, const WeightTakeOver &take)
{
    // The board made the change itself: the record follows, nothing is sent.
    worker->editRecord([&] {
        worker->modeParamMask[take.mode][e_TurnTableRotation] = 0;
        worker->modeParam[take.mode][e_TurnTableRotation] = take.level;
    });
    QCheckBox *useGlobal = rotationChecks[take.widget];
    QComboBox *weight = rotationCombos[take.widget];
    const bool checkWasBlocked = useGlobal->blockSignals(true);
    const bool comboWasBlocked = weight->blockSignals(true);
    useGlobal->setChecked(false);
    weight->setCurrentIndex(take.level);
    weight->setEnabled(true);
    useGlobal->blockSignals(checkWasBlocked);
    weight->blockSignals(comboWasBlocked);
    Refresh::noteShown(useGlobal);
    Refresh::noteShown(weight);
}

void VELTRIXoptions::UpdateSupplyVoltage()
{
    bool fed1P = false;
    bool fed2P = false;
    for (UsbHandleThread *worker : usbThreads) {
        if (!worker || !worker->isConnected)
            continue;
        uint16_t reading = 0;
        uint8_t role = 0;
        int kind = 0;
        worker->readRecord([&] {
            reading = worker->supplyReading;
            role = worker->runRole;
            kind = worker->deviceKind;
        });
        // A single board set as 2P still shows in its 1P column.
        const SupplyVoltage::ReadOut readOut = SupplyVoltage::readOutOf(role, kind);
        if (readOut == SupplyVoltage::ReadOut::Left) {
            ui->lineEdit_4->setText(SupplyVoltage::text(reading));
            fed1P = true;
        } else if (readOut == SupplyVoltage::ReadOut::Right) {
            ui->lineEdit_3->setText(SupplyVoltage::text(reading));
            fed2P = true;
        }
    }
    if (!fed1P)
        ui->lineEdit_4->setText(SupplyVoltage::unfedText());
    if (!fed2P)
        ui->lineEdit_3->setText(SupplyVoltage::unfedText());
}
