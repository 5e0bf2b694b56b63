#include "usbhandlethread.h"

#include "executeresult.h"

#include <QDebug>

#include <cstring>

UsbHandleThread *workersBySide[kSideCount] = {nullptr, nullptr};

UsbHandleThread::UsbHandleThread(QObject *owner)
    : QThread(nullptr)
    , owner(owner)
{
    // Every wait on the board ends within a slice once a stop is asked
    // for, so StopThread never waits out a reply's time-out.
    hidIo.setStopFlag(&stopRequested);
}

UsbHandleThread::~UsbHandleThread()
{
    select(jobIdOf(&UsbHandleThread::ThreadDisconnectUsb), 0);
    stopRequested.store(true, std::memory_order_release);
    if (!wait(3000)) {
        qWarning() << "UsbHandleThread: side" << role << "has not stopped after 3000 ms, waiting for it";
        // Raised again each step: a thread started just before the
        // destructor clears the flag once when its loop begins.
        while (!wait(100))
            stopRequested.store(true, std::memory_order_release);
    }
    hidIo.Close();
    QMutexLocker lock(&workersMutex());
    for (UsbHandleThread *&slot : workersBySide) {
        if (slot == this)
            slot = nullptr;
    }
}

void UsbHandleThread::run()
{
    stopRequested.store(false, std::memory_order_release);
    m_session.fetch_add(1, std::memory_order_acq_rel);
    for (;;) {
        const uint64_t word = currentState.load(std::memory_order_acquire);
        const StateFunction job = jobOf(wordJob(word));
        if (!job)
            break;
        m_dispatched = word;
        (this->*job)();
        if (stopping())
            break;
    }
    hidIo.Close();
}

void UsbHandleThread::StopThread()
{
    stopRequested.store(true, std::memory_order_release);
    while (!wait(10))
        stopRequested.store(true, std::memory_order_release);
    isConnected = 0;
    isLinked = 0;
    // Closed before the report, so a handler that restarts the worker never
    // has its new device closed under it.
    hidIo.Close();
    // The new session begins before the report and the report carries it:
    // only what the ended run queued is older than current, so a window
    // that handles current results only still sees this stop.
    m_session.fetch_add(1, std::memory_order_acq_rel);
    emit SendExecuteResult(EXEC_DISCONNECTED, quint8(role), ticketFor(0));
}

void UsbHandleThread::report(quint8 code)
{
    const quint16 cycle = wordCycle(m_dispatched);
    if (cycle != 0)
        m_reportedCycle.store(cycle, std::memory_order_release);
    emit SendExecuteResult(code, quint8(role), ticketFor(cycle));
}

bool UsbHandleThread::inputSnapshot(quint32 ticket, InputSnapshot *out) const
{
    QMutexLocker lock(&ioMutex);
    for (const InputSnapshot &snapshot : m_inputSnapshots) {
        if (snapshot.ticket != 0 && snapshot.ticket == ticket) {
            if (out)
                *out = snapshot;
            return true;
        }
    }
    return false;
}

quint32 UsbHandleThread::keepInputSnapshotLocked()
{
    // Sequence 0 is skipped so that no report's ticket looks unnumbered.
    if (++m_inputSequence == 0)
        ++m_inputSequence;
    InputSnapshot &slot = m_inputSnapshots[size_t(m_nextSnapshot)];
    m_nextSnapshot = (m_nextSnapshot + 1) % kKeptInputSnapshots;
    slot.ticket = ticketFor(m_inputSequence);
    std::memcpy(slot.liveInput, liveInput, InputSnapshot::kSize);
    slot.turntableHoldCount = turntableHoldCount;
    return slot.ticket;
}

QMutex &UsbHandleThread::workersMutex()
{
    static QMutex mutex;
    return mutex;
}

QString UsbHandleThread::secondPath() const
{
    QMutexLocker lock(&workersMutex());
    return hidIo.secondPath;
}
