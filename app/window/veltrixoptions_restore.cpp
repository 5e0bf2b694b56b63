// The restore buttons: after the user's OK every board is told which part
// of its settings to bring back; each board then reads its configuration
// again and the refresh shows what it restored.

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
    if (presentQuestion(row->questionKey, RestoreTable::kOkKey, RestoreTable::kCancelKey) != 1)
        return;
    // Both records, connected or not: the selector is read by the restore job only.
    for (UsbHandleThread *worker : usbThreads) {
        if (!worker)
            continue;
        worker->editRecord([&] { worker->defaultSelector = row->selector; });
    }
    SetJobForBoards(&UsbHandleThread::ThreadSetDefault, true);
}
