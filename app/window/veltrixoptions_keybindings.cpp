// The key bindings: the bind and clear buttons of the keyboard page and of
// the Fn keys of modes 1 to 3, and the DS4 page's button map. Each stores
// one byte of the key map into the boards its control belongs to that run
// its page's mode, and sends the key map of each board's run mode.

#include "veltrixoptions_refresh_p.h"

#include "boardsets.h"
#include "devicelayout.h"
#include "editedtables.h"
#include "keymapdialog.h"
#include "keymaptargets.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fn widgets come six per mode page: FN1 bind, FN2 bind, FN1 clear, FN2
// clear, FN1 edit, FN2 edit.
constexpr int kFnWidgetsPerPage = 6;
constexpr int kFnClearOffset = 2;
constexpr int kFnEditOffset = 4;

} // namespace

quint8 VELTRIXoptions::storeKeyMapByte(const KeyMapTargets::Target &target, quint8 value)
{
    const quint8 sides = KeyMapTargets::sidesWritten(target, boardSides());
    for (int side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        UsbHandleThread *worker = usbThreads[side];
        worker->editRecord([&] { worker->modeKeyMap[target.mode][target.byte] = value; });
    }
    if (sides == 0)
        tellUntakenEdit();
    return sides;
}

quint8 VELTRIXoptions::storeModeOption(KeyMapTargets::Option option, quint8 value)
{
    return storeKeyMapByte(KeyMapTargets::option(option), value);
}

void VELTRIXoptions::setModeOption(KeyMapTargets::Option option, quint8 value)
{
    QObject *const control = sender();
    if (storeModeOption(option, value) == 0) {
        // No board takes it: nothing is sent, nothing said saved.
        if (auto *combo = qobject_cast<QComboBox *>(control))
            Refresh::showAgain(combo);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            Refresh::setChecked(box, !box->isChecked());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control))
        Refresh::noteShown(combo);
    sendKeyMaps();
}

bool VELTRIXoptions::storeRadioOption(KeyMapTargets::Option option, quint8 value, QRadioButton *clicked,
                                      QRadioButton *partner)
{
    if (storeModeOption(option, value) == 0) {
        Refresh::showAgain(clicked, partner);
        return false;
    }
    Refresh::noteShown(clicked);
    Refresh::noteShown(partner);
    return true;
}

void VELTRIXoptions::sendKeyMaps()
{
    SetJobForBoards(&UsbHandleThread::ThreadSetKeyMap, true);
}

void VELTRIXoptions::BtnBind()
{
    // The dialog's loop runs other slots; sender() holds only until then.
    QObject *const source = sender();
    const EditAdmission::Served asked = servedBoards();
    KeyMapDialog dialog(this, &languagePack.currentRecord);
    int answer = QDialog::Rejected;
    runDialog([&] { answer = dialog.exec(); });
    if (answer != QDialog::Accepted)
        return;
    if (dialog.hidUsage < 0 || dialog.hidUsage > 0xFF) {
        // No usage stands for this key; any byte stored would be another key.
        showInvalidParameterTip();
        return;
    }
    // A scan inside the dialog may have put other boards in place, or one
    // reads its configuration: the key is refused and told, the edit keeps
    // what its board holds.
    if (!dialogEditAdmitted(asked))
        return;
    if (storeKey(source, false, dialog.keyText, quint8(dialog.hidUsage)) != 0)
        sendKeyMaps();
}

void VELTRIXoptions::BtnClear()
{
    if (storeKey(sender(), true, QStringLiteral("none"), 0) != 0)
        sendKeyMaps();
}

quint8 VELTRIXoptions::storeKey(const QObject *source, bool clearing, const QString &text, quint8 value)
{
    // An edit changes only together with a board that takes the key: one
    // that no board takes is not sent and the edit keeps what it showed.
    const int fnEntry = entryOf(fnKeyWidgets, source);
    const int fnSlot = fnEntry % kFnWidgetsPerPage - (clearing ? kFnClearOffset : 0);
    if (fnEntry >= 0 && (fnSlot == 0 || fnSlot == 1)) {
        const int page = fnEntry / kFnWidgetsPerPage;
        auto *edit = static_cast<QLineEdit *>(fnKeyWidgets[page * kFnWidgetsPerPage + kFnEditOffset + fnSlot]);
        const quint8 sides = storeKeyMapByte(KeyMapTargets::fnKey(page + 1, fnSlot), value);
        if (sides != 0)
            edit->setText(text);
        return sides;
    }

    const bool single = DeviceLayout::isSingleBoardKind(deviceKind);
    QPushButton *const *buttons[2] = {clearing ? clearButtons1P : bindButtons1P,
                                      clearing ? clearButtons2P : bindButtons2P};
    for (int side = 0; side < kSideCount; ++side) {
        const int key = entryOf(buttons[side], 0, kKeyboardKeyCount, source);
        if (key < 0)
            continue;
        const quint8 sides = storeKeyMapByte(KeyMapTargets::keyboardKey(side, key, single), value);
        if (sides != 0)
            (side == 0 ? keyEdits1P : keyEdits2P)[key]->setText(text);
        return sides;
    }
    return 0;
}

void VELTRIXoptions::comboxKeyBind(int)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    const bool single = DeviceLayout::isSingleBoardKind(deviceKind);
    int index = entryOf(btnMapCombos1P, combo);
    KeyMapTargets::Target target;
    if (index >= 0) {
        target = KeyMapTargets::buttonMap(0, index, single);
    } else if ((index = entryOf(btnMapCombos2P, combo)) >= 0) {
        target = KeyMapTargets::buttonMap(1, index, single);
    }
    // A combo no board takes (the 2P keys of a single board, a side with no
    // board) starts nothing and shows again what it showed.
    if (!target.stores || storeKeyMapByte(target, KeyMapTargets::buttonMapValue(index, combo->currentIndex())) == 0) {
        if (combo && index >= 0)
            Refresh::showAgain(combo);
        return;
    }
    Refresh::noteShown(combo);
    sendKeyMaps();
}
