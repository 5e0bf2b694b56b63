// The per-mode stores: which connected boards a per-mode control writes
// (a column's, or every board's, whose run mode was read), and the values,
// boxes and combo indexes stored into their run-mode blocks, each under the
// worker's ioMutex. The sliders' and combos' slots and the refresh store
// through these alone.

#include "veltrixoptions_refresh_p.h"

#include "devicelayout.h"
#include "readmask.h"
#include "usbhandlethread.h"

#include <QCheckBox>

BoardSets::Sides VELTRIXoptions::boardSides() const
{
    BoardSets::Sides sides;
    for (int side = 0; side < kSideCount; ++side) {
        const UsbHandleThread *worker = usbThreads[side];
        if (!worker)
            continue;
        worker->readRecord([&] {
            BoardSets::Side &s = sides[size_t(side)];
            // A worker says connected before its read, which overwrites the record.
            s.connected = worker->isConnected.load() != 0 && (connectedSides & (1u << side));
            s.runRole = worker->runRole;
            s.singleBoard = DeviceLayout::isSingleBoardKind(worker->deviceKind);
            s.runModeRead = (worker->readMask.load() & ReadMask::kRunMode) != 0;
            s.runMode = worker->run_mod;
        });
    }
    return sides;
}

quint8 VELTRIXoptions::runModeSides(int role) const
{
    using BoardSets::Set;
    if (role != 0 && role != 1 && role != 255)
        return 0;
    const Set set = role == 255 ? Set::All : (role == 0 ? Set::Role0 : Set::Role1);
    const BoardSets::Sides sides = boardSides();
    // A run mode the board did not send is an earlier board's.
    return BoardSets::withRunMode(BoardSets::sidesOf(set, sides), sides);
}

void VELTRIXoptions::forEachRunModeBlock(quint8 sides, const std::function<void(UsbHandleThread &worker, int mode)> &store)
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        UsbHandleThread *worker = usbThreads[side];
        worker->editRecord([&] {
            const int mode = worker->run_mod;
            if (mode < kModeCount)
                store(*worker, mode);
        });
    }
}

bool VELTRIXoptions::storeModeBox(QCheckBox *box, quint8 sides, int index)
{
    if (sides == 0) {
        Refresh::setChecked(box, !box->isChecked());
        tellUntakenEdit();
        return false;
    }
    Refresh::noteShown(box);
    const bool checked = box->isChecked();
    forEachRunModeBlock(sides, [&](UsbHandleThread &worker, int mode) { worker.modeParamMask[mode][index] = checked ? 1 : 0; });
    return true;
}

std::optional<VELTRIXoptions::OwnModeValue> VELTRIXoptions::ownModeValue(quint8 sides, int index) const
{
    for (quint8 side = 0; side < kSideCount; ++side) {
        if (!(sides & (1u << side)))
            continue;
        const UsbHandleThread *worker = usbThreads[side];
        std::optional<OwnModeValue> own;
        worker->readRecord([&] {
            const int mode = worker->run_mod;
            if (mode < kModeCount)
                own = OwnModeValue{worker->modeParam[mode][index], worker->globalParamMin[index]};
        });
        if (own)
            return own;
    }
    return std::nullopt;
}

quint8 VELTRIXoptions::SetModeParam(int index, quint16 value, int role)
{
    if (index < 0 || index >= kGlobalParamCount)
        return 0;
    const quint8 sides = runModeSides(role);
    forEachRunModeBlock(sides, [&](UsbHandleThread &worker, int mode) {
        worker.modeParam[mode][index] = index <= 8 ? value : quint16(value + worker.globalParamMin[index]);
    });
    return sides;
}
