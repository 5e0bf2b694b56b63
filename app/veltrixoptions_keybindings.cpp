// The key bindings: the bind and clear buttons of the keyboard page and of
// the Fn keys of modes 1 to 3, and the DS4 page's button map. Each stores
// one byte of the key map into the boards its control belongs to and sends
// the key map of each board's run mode.

#include "veltrixoptions.h"

#include "boardsets.h"
#include "devicelayout.h"
#include "editedtables.h"
#include "keymapdialog.h"
#include "keymaptargets.h"
#include "usbhandlethread.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>

namespace {

// Fn widgets come six per mode page: FN1 bind, FN2 bind, FN1 clear, FN2
// clear, FN1 edit, FN2 edit.
constexpr int kFnWidgetsPerPage = 6;
constexpr int kFnClearOffset = 2;
constexpr int kFnEditOffset = 4;

template <typename T>
int indexIn(T *const *family, int count, const QObject *object)
{
    for (int i = 0; object && i < count; ++i) {
        if (family[i] == object)
            return i;
    }
    return -1;
}

BoardSets::Sides sidesOf(UsbHandleThread *const (&workers)[2])
{
    BoardSets::Sides sides;
    for (int side = 0; side < kSideCount; ++side) {
        const UsbHandleThread *worker = workers[side];
        if (!worker)
            continue;
        QMutexLocker lock(&worker->ioMutex);
        BoardSets::Side &s = sides[size_t(side)];
        s.connected = worker->isConnected.load() != 0;
        s.runRole = worker->runRole;
        s.runModeRead = (worker->readMask.load() & ReadMask::kRunMode) != 0;
        s.runMode = worker->run_mod;
    }
    return sides;
}

} // namespace

quint8 VELTRIXoptions::storeKeyMapByte(const KeyMapTargets::Target &target, quint8 value)
{
    const quint8 sides = KeyMapTargets::sidesWritten(target, sidesOf(usbThreads));
    for (int side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        UsbHandleThread *worker = usbThreads[side];
        QMutexLocker lock(&worker->ioMutex);
        worker->modeKeyMap[target.mode][target.byte] = value;
    }
    return sides;
}

void VELTRIXoptions::storeModeOption(KeyMapTargets::Option option, quint8 value)
{
    storeKeyMapByte(KeyMapTargets::option(option), value);
}

void VELTRIXoptions::setModeOption(KeyMapTargets::Option option, quint8 value)
{
    storeModeOption(option, value);
    sendKeyMaps();
}

void VELTRIXoptions::sendKeyMaps()
{
    SetJobForBoards(&UsbHandleThread::ThreadSetKeyMap, true);
}

void VELTRIXoptions::BtnBind()
{
    // The dialog's loop runs other slots; sender() holds only until then.
    QObject *const source = sender();
    KeyMapDialog dialog(this, &languagePack.currentRecord);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.hidUsage < 0 || dialog.hidUsage > 0xFF) {
        // No usage stands for this key; any byte stored would be another key.
        showInvalidParameterTip();
        return;
    }
    // The boards are chosen now: a scan inside the dialog may have changed them.
    storeKey(source, false, dialog.keyText, quint8(dialog.hidUsage));
    sendKeyMaps();
}

void VELTRIXoptions::BtnClear()
{
    storeKey(sender(), true, QStringLiteral("none"), 0);
    sendKeyMaps();
}

void VELTRIXoptions::storeKey(const QObject *source, bool clearing, const QString &text, quint8 value)
{
    const int fnEntry = indexIn(fnKeyWidgets, 18, source);
    const int fnSlot = fnEntry % kFnWidgetsPerPage - (clearing ? kFnClearOffset : 0);
    if (fnEntry >= 0 && (fnSlot == 0 || fnSlot == 1)) {
        const int page = fnEntry / kFnWidgetsPerPage;
        // The Fn edit shows the key even when no board takes it.
        auto *edit = static_cast<QLineEdit *>(fnKeyWidgets[page * kFnWidgetsPerPage + kFnEditOffset + fnSlot]);
        edit->setText(text);
        storeKeyMapByte(KeyMapTargets::fnKey(page + 1, fnSlot), value);
        return;
    }

    const bool single = DeviceLayout::isSingleBoardKind(deviceKind);
    QPushButton *const *buttons[2] = {clearing ? clearButtons1P : bindButtons1P,
                                      clearing ? clearButtons2P : bindButtons2P};
    for (int side = 0; side < kSideCount; ++side) {
        const int key = indexIn(buttons[side], 12, source);
        if (key < 0)
            continue;
        // A keyboard edit changes only together with a board that takes the key.
        if (storeKeyMapByte(KeyMapTargets::keyboardKey(side, key, single), value) != 0)
            (side == 0 ? keyEdits1P : keyEdits2P)[key]->setText(text);
        return;
    }
}

void VELTRIXoptions::comboxKeyBind(int)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    const bool single = DeviceLayout::isSingleBoardKind(deviceKind);
    int index = indexIn(btnMapCombos1P, 13, combo);
    KeyMapTargets::Target target;
    if (index >= 0) {
        target = KeyMapTargets::buttonMap(0, index, single);
    } else if ((index = indexIn(btnMapCombos2P, 13, combo)) >= 0) {
        target = KeyMapTargets::buttonMap(1, index, single);
    }
    // A combo no board set has (the 2P keys of a single board) starts nothing.
    if (!target.stores)
        return;
    storeKeyMapByte(target, KeyMapTargets::buttonMapValue(index, combo->currentIndex()));
    sendKeyMaps();
}
