#include "usbhandlethread.h"

#include "commandframe.h"
#include "executeresult.h"
#include "liveinputtracker.h"
#include "protocolkeys.h"
#include "stoppablewait.h"

#include <QDebug>

void UsbHandleThread::ThreadDisconnectUsb()
{
    if (!isCurrent(&UsbHandleThread::ThreadDisconnectUsb))
        return;
    LiveInputTracker tracker;
    editRecord([&] { tracker.start(*this); });

    const ProtocolKeySet keys = ProtocolKeys::keys();
    const auto *token = reinterpret_cast<const uint8_t *>(keys.kPollToken.data());
    const auto tokenLength = uint8_t(keys.kPollToken.size());

    while (isCurrent(&UsbHandleThread::ThreadDisconnectUsb) && !stopping()) {
        // The exchange runs outside ioMutex so that no GUI-thread lock ever
        // waits on HID I/O; the record is updated in one locked step after it.
        // Only this thread writes firmwareVersion, so it is read here unlocked.
        const bool factory = LiveInputTracker::isFactoryBoard(*this);
        uint8_t reply[kMaxReplyPayload] = {};
        int32_t length = 0;
        if (!factory) {
            const bool ok = SendCommand(CMD_POLL_INPUT, token, tokenLength, &length, reply);
            quint32 inputTicket = 0;
            const unsigned events = editRecord([&] {
                const unsigned e = ok ? tracker.inputPolled(*this, reply, length) : tracker.inputPollFailed();
                if (e & LiveInputTracker::InputChanged)
                    inputTicket = keepInputSnapshotLocked();
                return e;
            });
            if (events & LiveInputTracker::InputChanged)
                emit SendExecuteResult(EXEC_INPUT_CHANGED, quint8(role), inputTicket);
            if (events & LiveInputTracker::BoardFlags)
                report(EXEC_BOARD_FLAGS);
            if (events & LiveInputTracker::LogFailure)
                qDebug() << "UsbHandleThread::ThreadDisconnectUsb :7" << role; // fixed diagnostic
        } else {
            const bool ok = SendCommand(CMD_SYNC_VERSION, nullptr, 0, &length, reply);
            // A failed version poll keeps the text, so the board stays a
            // factory board and is declared lost by the count alone.
            const unsigned events = editRecord([&] {
                if (ok) {
                    tracker.versionPolled(*this, reply, length);
                    return unsigned(LiveInputTracker::NoEvent);
                }
                return tracker.versionPollFailed();
            });
            if (events & LiveInputTracker::DeviceLost)
                handOverIfCurrent(&UsbHandleThread::ThreadDisconnectUsb, &UsbHandleThread::ThreadUsbLost);
        }
        StoppableWait::sleep(30 + 13 * int(role), &stopRequested);
    }
}

void UsbHandleThread::ThreadUsbLost()
{
    if (!isCurrent(&UsbHandleThread::ThreadUsbLost))
        return;
    isConnected = 0;
    isLinked = 0;
    report(EXEC_DISCONNECTED);
    hidIo.Close();
    stopRequested.store(true, std::memory_order_release);
}
