/*
 * Keeps a worker's selected job as one 64-bit word that is replaced by compare-and-exchange, so
 * selecting a job takes no lock. SetState puts a job in unconditionally, while a running job moves
 * on through finishJob or handOverIfCurrent, which give way when another job has been selected.
 * Each replacement raises the counter in the word, so selecting the same job twice still gives two
 * different words. The last functions work out which parameter blocks must have been read from the
 * board before a job may use them.
 */
#include "usbhandlethread.h"

#include <QDebug>

// The job table: every job a worker can be given, by id. Ids are small so
// that the selection fits one lock-free atomic with its counter and cycle;
// 0 is "no job".
namespace {

struct JobEntry
{
    uint8_t id;
    UsbHandleThread::StateFunction job;
};

// Ids must be unique and non-zero and fit the word's low 8 bits. A job left out of this table
// cannot be selected: jobIdOf turns it into 0.
const JobEntry kJobTable[] = {
    {1, &UsbHandleThread::ThreadConnectUsb},
    {2, &UsbHandleThread::ThreadReconnectUsb},
    {3, &UsbHandleThread::ThreadDisconnectUsb},
    {4, &UsbHandleThread::ThreadUsbLost},
    {5, &UsbHandleThread::ThreadReadAllParam},
    {6, &UsbHandleThread::ThreadSetDefault},
    {7, &UsbHandleThread::ThreadSetKeyMap},
    {8, &UsbHandleThread::ThreadSetRgb},
    {9, &UsbHandleThread::ThreadSetLightBarColor},
    {10, &UsbHandleThread::ThreadSetSleep},
    {11, &UsbHandleThread::ThreadSetRunMode},
    {12, &UsbHandleThread::ThreadSetAllParam},
    {13, &UsbHandleThread::ThreadSetRunRole},
    {14, &UsbHandleThread::ThreadSetExtParam},
    {15, &UsbHandleThread::ThreadSetModeParam},
    {16, &UsbHandleThread::ThreadSetGlobalParam},
    {17, &UsbHandleThread::ThreadSetTurntableLevel},
    {18, &UsbHandleThread::ThreadUpdateFirmware},
};

// Bits 0 to 7 hold the job id, bits 8 to 23 the cycle and the upper 40 bits the counter. Counter
// 6, cycle 3 and job 8 give 0x06000308.
constexpr int kCounterShift = 24;

} // namespace

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the job hand-over needs a lock-free 64-bit atomic");

uint8_t UsbHandleThread::jobIdOf(StateFunction job)
{
    if (!job)
        return 0;
    for (const JobEntry &entry : kJobTable) {
        if (entry.job == job)
            return entry.id;
    }
    qWarning() << "UsbHandleThread: a job without an id in the job table was selected";
    return 0;
}

UsbHandleThread::StateFunction UsbHandleThread::jobOf(uint8_t id)
{
    for (const JobEntry &entry : kJobTable) {
        if (entry.id == id)
            return entry.job;
    }
    return nullptr;
}

// The release order pairs with the acquire loads in currentJob and isCurrent: a thread that sees
// the new job also sees what the selecting thread wrote before it.
void UsbHandleThread::select(uint8_t id, uint16_t cycle)
{
    uint64_t old = currentState.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        const uint64_t counter = (old >> kCounterShift) + 1;
        next = (counter << kCounterShift) | (uint64_t(cycle) << 8) | id;
    } while (!currentState.compare_exchange_weak(old, next, std::memory_order_release,
                                                 std::memory_order_relaxed));
    // A failed exchange reloads old, so here it is the word that was really replaced.
    previousState.store(wordJob(old), std::memory_order_relaxed);
}

void UsbHandleThread::SetState(StateFunction job)
{
    // The cycle counts for one selection only; the next SetState passes 0 unless jobCycle is set
    // again.
    const uint16_t cycle = jobCycle;
    jobCycle = 0;
    select(jobIdOf(job), cycle);
}

UsbHandleThread::StateFunction UsbHandleThread::currentJob() const
{
    return jobOf(wordJob(currentState.load(std::memory_order_acquire)));
}

bool UsbHandleThread::isCurrent(StateFunction job) const
{
    return wordJob(currentState.load(std::memory_order_acquire)) == jobIdOf(job);
}

bool UsbHandleThread::finishJob()
{
    // Polling a board that is not open would only log failures for ever;
    // the connect job goes on with its retries instead.
    const StateFunction nextJob = isConnected.load(std::memory_order_acquire) ? &UsbHandleThread::ThreadDisconnectUsb
                                                                              : &UsbHandleThread::ThreadReconnectUsb;
    // Compares the whole word, counter included. If the job was dispatched at counter 6 and a
    // selection since made it 7, the exchange fails and the newer selection stays, even when it
    // names the same job.
    uint64_t expected = m_dispatched;
    const uint64_t counter = (expected >> kCounterShift) + 1;
    const uint64_t next = (counter << kCounterShift) | jobIdOf(nextJob);
    if (!currentState.compare_exchange_strong(expected, next, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
        return false;
    previousState.store(wordJob(m_dispatched), std::memory_order_relaxed);
    return true;
}

// True means the caller must return at once, as the next job is already chosen. A negative failure
// code ends the job without a report.
bool UsbHandleThread::refusedWhileUnconnected(const char *job, int failure)
{
    // isConnected, not the handle: a failed model test leaves the device open.
    if (isConnected.load(std::memory_order_acquire))
        return false;
    qDebug() << job << "refused: no board is connected";
    if (failure >= 0)
        report(quint8(failure));
    finishJob();
    return true;
}

// Unlike finishJob this tests only the job id, so it also replaces a repeated selection of self. A
// failed exchange reloads the word and the loop tests it again, leaving any other job in place.
bool UsbHandleThread::handOverIfCurrent(StateFunction self, StateFunction next)
{
    const uint8_t selfId = jobIdOf(self);
    const uint8_t nextId = jobIdOf(next);
    uint64_t old = currentState.load(std::memory_order_acquire);
    while (wordJob(old) == selfId) {
        const uint64_t counter = (old >> kCounterShift) + 1;
        if (currentState.compare_exchange_weak(old, (counter << kCounterShift) | nextId,
                                               std::memory_order_acq_rel, std::memory_order_acquire)) {
            previousState.store(selfId, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Zero means the job needs nothing read.
uint32_t UsbHandleThread::readBlocksNeeded(StateFunction job, int runMode, int lightStyle)
{
    // A mode or style without blocks must not yield 0, which readGateOpen would take as no
    // requirement.
    const auto orNever = [](uint32_t bits) { return bits != 0 ? bits : kNeverRead; };
    const auto modeBlocks = [&](int m) {
        const uint32_t param = ReadMask::modeParam(m);
        const uint32_t mask = ReadMask::modeMask(m);
        return param && mask ? param | mask : kNeverRead;
    };
    if (job == &UsbHandleThread::ThreadSetGlobalParam)
        return ReadMask::kGlobal;
    if (job == &UsbHandleThread::ThreadSetModeParam)
        return modeBlocks(runMode);
    if (job == &UsbHandleThread::ThreadSetKeyMap)
        return orNever(ReadMask::keyMap(runMode));
    if (job == &UsbHandleThread::ThreadSetRgb) {
        const uint32_t style = ReadMask::colourStyle(lightStyle);
        return style ? ReadMask::kGlobal | style : kNeverRead;
    }
    if (job == &UsbHandleThread::ThreadSetLightBarColor)
        return ReadMask::kLightBar;
    if (job == &UsbHandleThread::ThreadSetTurntableLevel)
        return ReadMask::kLevels;
    if (job == &UsbHandleThread::ThreadSetSleep)
        return ReadMask::kSleep;
    if (job == &UsbHandleThread::ThreadSetAllParam) {
        // Writing everything needs the blocks of every mode, not just those of runMode.
        uint32_t bits = ReadMask::kGlobal | ReadMask::kLevels | ReadMask::kSleep | ReadMask::kRunMode;
        for (int m = 0; m < kModeCount; ++m)
            bits |= ReadMask::modeParam(m) | ReadMask::modeMask(m);
        return bits;
    }
    return 0;
}

bool UsbHandleThread::readGateOpen(StateFunction job) const
{
    const uint32_t needed = readBlocksNeeded(job, run_mod, globalParam[e_TurntableLightStyle]);
    return needed == 0 || blocksRead(needed);
}
