#include "usbhandlethread.h"

#include "commandframe.h"
#include "devicemodels.h"
#include "deviceopenmutex.h"
#include "executeresult.h"
#include "stoppablewait.h"

#include <QDebug>

#include <chrono>
#include <cstring>

namespace {

constexpr int kOpenLockMs = 3000;
constexpr int kOpenLockSteps = kOpenLockMs / StoppableWait::kSliceMs;
constexpr std::chrono::milliseconds kOpenLockStep{StoppableWait::kSliceMs};

} // namespace

void UsbHandleThread::registerSide()
{
    if (role > 1)
        return;
    QMutexLocker lock(&workersMutex());
    workersBySide[role] = this;
}

bool UsbHandleThread::lockDeviceOpen(std::unique_lock<QMutex> &lock)
{
    // Tried in steps so that a stop never waits out the other side's connect.
    for (int step = 0; step < kOpenLockSteps; ++step) {
        if (stopping())
            return false;
        if (lock.try_lock_for(kOpenLockStep))
            return true;
    }
    return false;
}

void UsbHandleThread::takeOpenedDevice()
{
    std::memcpy(sessionKey, hidIo.sessionKey.data(), sizeof sessionKey);
    m_sessionCipher.ExpandKey(sessionKey);
    forgetLateReplies();
    deviceFailed.store(false, std::memory_order_release);
    QMutexLocker lock(&ioMutex);
    std::memset(liveInput, 0, 64);
    std::memset(liveInputSent, 0xFF, 64);
    std::memset(liveInputShown, 0xFF, 64);
    supplyReading = 0;
}

void UsbHandleThread::copyPathToOtherSide()
{
    if (role > 1)
        return;
    QMutexLocker lock(&workersMutex());
    UsbHandleThread *other = workersBySide[1 - role];
    if (other && other != this)
        other->hidIo.secondPath = hidIo.hidPath;
}

// The part of a connect attempt after the model test. `pathFirst`: the older
// connect job hands its path to the other side before it reads.
void UsbHandleThread::connectReadAndReport(bool pathFirst)
{
    if (pathFirst)
        copyPathToOtherSide();
    isConnected = 1;
    isLinked = 1;
    bool complete = true;
    if (!skipsConfigurationRead(deviceKind)) {
        complete = ThreadGetAllParam();
    } else {
        // No read-all: nothing in the record came from this board.
        readMask.store(0, std::memory_order_release);
        readAllComplete.store(false, std::memory_order_release);
    }
    // A stop cut the read short: the worker ends without claiming a connection.
    if (!complete && stopping())
        return;
    report(EXEC_CONNECTED);
    if (!pathFirst)
        copyPathToOtherSide();
    report(EXEC_PARAMS_READ);
    finishJob();
}

void UsbHandleThread::ThreadReconnectUsb()
{
    if (!isCurrent(&UsbHandleThread::ThreadReconnectUsb))
        return;
    registerSide();
    try {
        report(EXEC_RECONNECT_BEGIN);
        StoppableWait::sleep(50 * int(role + 1), &stopRequested);
        std::unique_lock<QMutex> openLock(deviceOpenMutex, std::defer_lock);
        if (!lockDeviceOpen(openLock) || stopping())
            return;
        hidIo.Close();
        {
            // The open's handshake is an exchange like any other.
            const GateTurn turn(*this, GateUse::Exchange);
            if (!turn.held() || !hidIo.Open(devicePath))
                return;
        }
        takeOpenedDevice();
        report(EXEC_RECONNECT_OPENED);
        if (!CheckDeviceModel())
            return;   // stays open; the next attempt closes it first
        connectReadAndReport(false);
    } catch (...) {
        qDebug() << "delete error"; // fixed diagnostic
        report(EXEC_CONNECT_ERROR);
    }
}

void UsbHandleThread::ThreadConnectUsb()
{
    if (!isCurrent(&UsbHandleThread::ThreadConnectUsb))
        return;
    registerSide();
    try {
        StoppableWait::sleep(50 * int(role + 1), &stopRequested);
        std::unique_lock<QMutex> openLock(deviceOpenMutex, std::defer_lock);
        if (!lockDeviceOpen(openLock) || stopping())
            return;
        // An empty path: succeeds only on a device the wrapper holds open.
        if (!hidIo.Open(QString()))
            return;
        takeOpenedDevice();
        if (!CheckDeviceModel())
            return;
        connectReadAndReport(true);
    } catch (...) {
        qDebug() << "delete error"; // fixed diagnostic
        report(EXEC_CONNECT_ERROR);
    }
}

bool UsbHandleThread::CheckDeviceModel()
{
    uint8_t reply[kMaxReplyPayload] = {};
    int32_t length = 0;
    if (!SendCommand(CMD_SYNC_VERSION, nullptr, 0, &length, reply))
        return false;
    {
        QMutexLocker lock(&ioMutex);
        storeText(firmwareVersion, reply, length);
    }
    return isKnownDeviceModel(QString::fromLatin1(firmwareVersion));
}
