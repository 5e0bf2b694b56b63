// The connected and disconnected look: which side's controls are usable,
// the banner and side indicators, the tab widgets and key-test box, and the
// captions of the KESTRELVOX single boards.

#include "veltrixoptions.h"

#include "devicelayout.h"
#include "recordsnapshot.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVector>

namespace {

void setEnabledEach(const QList<QWidget *> &widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// N is deduced from the array itself, so a count larger than the array cannot read past its end:
// with an array of 7 and a count of 9 the loop stops after 7 widgets. A zero or negative count
// appends nothing. The order of earlier entries in the list is kept.
template <typename T, size_t N>
void appendFirst(QList<QWidget *> &widgets, T *const (&array)[N], int count)
{
    for (int i = 0; i < count && i < int(N); ++i)
        widgets << array[i];
}

// Keep leaves the label's present sheet alone, so whatever SetConnectedStyle set on it just
// before, or an earlier call did, stays on screen.
void styleIndicator(QLabel *label, DeviceLayout::Indicator look)
{
    if (look != DeviceLayout::Indicator::Keep)
        label->setStyleSheet(DeviceLayout::sideIndicatorSheet(look == DeviceLayout::Indicator::Active));
}

// A caption AdjustSingleBoardCaptions sets: the widget, the pack's family
// of its texts, its edit, and whether it is a turntable label that the live
// input also writes.
struct SideCaption
{
    QWidget *widget;
    // A pointer to member: it names which text map of a language record holds this widget's
    // caption, so one loop can look up labels, check boxes and group boxes alike.
    TextMap LanguageRecord::*family;
    DeviceLayout::CaptionEdit edit;
    bool display;
};

// Both the saving of the built-in texts and their later editing walk this list, so a widget added
// here takes part in both. It must be a group box, a button or a label, because captionOf and
// setCaption treat whatever is not one of the first two as a label.
QVector<SideCaption> sideCaptions(const Ui_VELTRIXoptions *ui)
{
    using Edit = DeviceLayout::CaptionEdit;
    QVector<SideCaption> captions;
    for (QLabel *label : {ui->label_50, ui->label_51, ui->label_275})
        captions.append({label, &LanguageRecord::labelTexts, Edit::Without1P, false});
    for (QLabel *label : {ui->label1PTurntable, ui->label1PTurntablePS2Mode, ui->label1PTurntableEAC2xMode,
                          ui->label1PTurntableLR2Mode, ui->label1PTurntableControllerMode})
        captions.append({label, &LanguageRecord::labelTexts, Edit::Without1P, true});
    captions.append({ui->checkBoxLR2Turntable1, &LanguageRecord::checkBoxTexts, Edit::Without1P, false});
    for (QGroupBox *box : {ui->groupBox_7, ui->groupBox_13, ui->groupBox_32, ui->groupBox_37, ui->groupBox_11,
                           ui->groupBox_2})
        captions.append({box, &LanguageRecord::groupBoxTexts, Edit::Without1P, false});
    captions.append({ui->groupBox_21, &LanguageRecord::groupBoxTexts, Edit::AfterFirst2P, false});
    return captions;
}

QString captionOf(const QWidget *widget)
{
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    // Unchecked cast: a widget of another class in sideCaptions would be undefined behaviour here,
    // not an empty text.
    return static_cast<const QLabel *>(widget)->text();
}

// Tests the classes in the same order as captionOf, so a caption is written to the same property
// it was read from. The check box goes through the QAbstractButton branch.
void setCaption(QWidget *widget, const QString &text)
{
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        box->setTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else
        static_cast<QLabel *>(widget)->setText(text);
}

} // namespace

bool VELTRIXoptions::anyWorkerConnected() const
{
    // The flags are atomics read at this moment, so two calls in a row may differ; a caller that
    // needs one consistent answer keeps the result.
    for (const UsbHandleThread *worker : usbThreads) {
        if (worker && worker->isConnected.load())
            return true;
    }
    return false;
}

// Any side but 0 yields the 2P controls. The list holds plain pointers to widgets the window
// already has, and is built anew on each call.
QList<QWidget *> VELTRIXoptions::sideControls(quint8 side) const
{
    QList<QWidget *> widgets;
    if (side == 0) {
        widgets = {ui->groupBox_7, ui->BtnEAC2dxHidModeFn1Bind, ui->BtnEAC2dxHidModeFn1Clear, ui->groupBox_13,
                   ui->groupBox_32, ui->checkBoxLR2Turntable1, ui->groupBox_37, ui->groupBox_11, ui->radioBtnAnalogs1p,
                   ui->BtnLR2ModeFn1Bind, ui->BtnLR2ModeFn1Clear, ui->BtnConytrollerModeFn1Bind,
                   ui->BtnConytrollerModeFn1Clear};
        appendFirst(widgets, clearButtons1P, kKeyboardKeyCount);
        appendFirst(widgets, bindButtons1P, kKeyboardKeyCount);
        // Stops one short of kButtonMapCount: a combo at that last index is not in the list, so
        // enabling or disabling the side does not touch it.
        appendFirst(widgets, btnMapCombos1P, kButtonMapCount - 1);
        widgets << ui->ComboBox1PTurntableLightStyle << ui->Btn1pRightColor << ui->Btn1pLeftColor;
    } else {
        widgets = {ui->groupBox_9, ui->BtnEAC2dxHidModeFn2Bind, ui->BtnEAC2dxHidModeFn2Clear, ui->groupBox_31,
                   ui->groupBox_14, ui->checkBoxLR2Turntable2, ui->groupBox_38, ui->groupBox_12, ui->radioBtnAnalogs2p,
                   ui->BtnLR2ModeFn2Bind, ui->BtnLR2ModeFn2Clear, ui->BtnConytrollerModeFn2Bind,
                   ui->BtnConytrollerModeFn2Clear};
        appendFirst(widgets, clearButtons2P, kKeyboardKeyCount);
        appendFirst(widgets, bindButtons2P, kKeyboardKeyCount);
        appendFirst(widgets, btnMapCombos2P, kButtonMapCount - 1);
        widgets << ui->ComboBox2PTurntableLightStyle << ui->Btn2pRightColor << ui->Btn2pLeftColor;
    }
    return widgets;
}

// Works in two layers, and their order matters. First the whole window follows whether any worker
// is connected, then the side chosen from role and deviceKind follows `connected`. With two boards
// and one reported lost while the other stays connected, the shared controls stay enabled and just
// the lost board's side is disabled.
void VELTRIXoptions::SetConnectedStyle(bool connected, quint8 role)
{
    const QList<QWidget *> rightHandBoxes = {ui->groupBox_21, ui->groupBox_34, ui->groupBox_36,
                                             ui->groupBox_33, ui->groupBox_19, ui->groupBox_20};
    const QList<QWidget *> windowControls = {ui->tabWidgetGlobal, ui->groupBox_6, ui->groupBox, ui->comboBoxSleep,
                                             ui->comboBox, ui->BtnChangeModeBtn, ui->groupBox_10};
    // Taken once, so the branch below and indicatorsFor work from the same answer even if a
    // worker's flag changes in between.
    const bool anyConnected = anyWorkerConnected();
    if (!anyConnected) {
        // Whatever `connected` says; the chosen side may be enabled again below.
        setEnabledEach(windowControls, false);
        ui->tabWidget->hide();
        ui->label_97->setStyleSheet(DeviceLayout::bannerSheet(false));
        sideLabel1P->setStyleSheet(DeviceLayout::sideIndicatorSheet(false));
        sideLabel2P->setStyleSheet(DeviceLayout::sideIndicatorSheet(false));
        // The hidden tab widget goes back to its first page, so the next connection opens there.
        ui->tabWidget->setCurrentIndex(0);
        setEnabledEach(rightHandBoxes, false);
        setEnabledEach(sideControls(0), false);
        setEnabledEach(sideControls(1), false);
    } else {
        // The side controls are left out here: a connected window says nothing about which side is
        // served, so they wait for the styledSide step.
        ui->tabWidget->show();
        setEnabledEach(windowControls, true);
        setEnabledEach(rightHandBoxes, true);
        ui->label_97->setStyleSheet(DeviceLayout::bannerSheet(true));
    }

    // Runs after the branch above because a Keep answer must preserve the sheets that branch has
    // set.
    const DeviceLayout::Indicators look = DeviceLayout::indicatorsFor(connected, role, deviceKind, anyConnected);
    styleIndicator(sideLabel1P, look.side1P);
    styleIndicator(sideLabel2P, look.side2P);

    // The role is not used as the side directly; the device kind has a say in which side's
    // controls stand for it.
    const int side = DeviceLayout::styledSide(role, deviceKind);
    setEnabledEach(sideControls(quint8(side)), connected);
    if (side == 0 && servesSingleBoard()) {
        // A single board's E3/E4 keys sit on the 2P controls.
        QList<QWidget *> extras;
        appendFirst(extras, clearButtons2P, kKeyboardKeyCount);
        appendFirst(extras, bindButtons2P, kKeyboardKeyCount);
        appendFirst(extras, btnMapCombos2P, kButtonMapCount - 1);
        extras << ui->comboBoxBtnMap2P_8 << ui->comboBoxBtnMap2P_9;
        setEnabledEach(extras, connected);
    }
}

// Connection and kind must hold for the same worker: connectToEntry writes deviceKind before the
// worker has connected, so the kind alone does not prove that a board is served.
bool VELTRIXoptions::servesSingleBoard() const
{
    for (const UsbHandleThread *worker : usbThreads) {
        if (worker && worker->isConnected.load() && DeviceLayout::isSingleBoardKind(worker->deviceKind))
            return true;
    }
    return false;
}

// handleDisconnected passes false only when neither worker is connected any more, so losing one of
// two boards does not hide the tabs. The banner text is written just for the disconnected case.
void VELTRIXoptions::ShowConnectionState(bool connected)
{
    ui->tabWidgetGlobal->setHidden(!connected);
    ui->tabWidget->setHidden(!connected);
    if (!connected) {
        ui->groupBox_10->hide();
        ui->groupBox_6->hide();
        ui->label_97->setText(QStringLiteral("Disconnect"));
        return;
    }
    for (const UsbHandleThread *worker : usbThreads) {
        if (worker && worker->isConnected.load()
            && DeviceLayout::hasWeightLevels(firmwareVersionOf(*worker))) {
            // One connected board whose firmware has weight levels is enough to show the box,
            // hence the break.
            ui->groupBox_10->show();
            break;
        }
    }
    ui->groupBox_6->show();
}

// Must run before the first AdjustSingleBoardCaptions: a second insert under the same name
// replaces the first, so a later call would store already edited captions as the full ones.
void VELTRIXoptions::keepBuiltInSideCaptions()
{
    for (const SideCaption &caption : sideCaptions(ui))
        builtInSideCaptions.insert(caption.widget->objectName(), captionOf(caption.widget));
}

// Depends on deviceKind being current, which is why handleConnected copies it from the connected
// worker before calling this.
void VELTRIXoptions::AdjustSingleBoardCaptions()
{
    // Each call starts from the full texts, so what an entry board took
    // away comes back for the next model.
    const bool drops = DeviceLayout::dropsSideFromCaptions(deviceKind, anyWorkerConnected());
    for (const SideCaption &caption : sideCaptions(ui)) {
        // A turntable label showing the live counter or position keeps it.
        if (caption.display && DeviceLayout::showsReading(captionOf(caption.widget)))
            continue;
        // The object name is the key in both the language pack and the saved built-in texts, so
        // renaming a widget in the form also needs its pack entry renamed.
        const QString name = caption.widget->objectName();
        // The pack's text comes first; the caption saved by keepBuiltInSideCaptions serves when
        // the lookup returns no text.
        const QString full = DeviceLayout::languageText(languagePack.languageRecords, languagePack.defaultLanguage,
                                                        caption.family, name)
                                 .value_or(builtInSideCaptions.value(name));
        setCaption(caption.widget, DeviceLayout::captionFor(full, caption.edit, drops));
    }
}
