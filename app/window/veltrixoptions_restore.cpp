// The restore buttons: after the user's OK every board is told which part
// of its settings to bring back; each board then reads its configuration
// again, the refresh shows what it restored, and the last read-back answers
// the restore.

#include "veltrixoptions.h"

#include "restoretable.h"
#include "usbhandlethread.h"

#include <QPushButton>

void VELTRIXoptions::SetBtnDefalut()
{
    if (flowBusy())
        return;
    QObject *const source = sender();
    int entry = -1;
    for (int i = 0; i < RestoreTable::kButtonCount; ++i) {
        if (source && defaultButtons[i] == source)
            entry = i;
    }
    const std::optional<RestoreTable::Row> row = RestoreTable::rowOf(entry);
    if (!row)
        return;
    const EditAdmission::Served asked = servedBoards();
    if (presentQuestion(row->questionKey, RestoreTable::kOkKey, RestoreTable::kCancelKey) != 1)
        return;
    // The question's loop ran on: the restore goes to the boards it was
    // asked for, when none of them reads, or to none and is told.
    if (!dialogEditAdmitted(asked))
        return;
    // Both records, connected or not: the selector is read by the restore job only.
    for (UsbHandleThread *worker : usbThreads) {
        if (!worker)
            continue;
        worker->editRecord([&] { worker->defaultSelector = row->selector; });
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetDefault, true);
}
