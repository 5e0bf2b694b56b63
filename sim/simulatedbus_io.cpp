// The hidapi side of the bus: handles, reports and their timing.
#include "simulatedbus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using Clock = SimulatedBus::Clock;
constexpr auto kFrame = std::chrono::milliseconds(1);

// The start of the first 1 ms frame at or after `t`, on one grid for the
// whole bus as a host controller's frame counter.
Clock::time_point frameAtOrAfter(Clock::time_point t)
{
    return std::chrono::time_point_cast<Clock::duration>(std::chrono::ceil<std::chrono::milliseconds>(t));
}

} // namespace

SimulatedBus::HandleId SimulatedBus::open(const QString &path, int *error)
{
    const auto refuse = [error](int code) {
        if (error)
            *error = code;
        return 0;
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    Plugged *entry = findLocked(path);
    if (!entry || path.isEmpty())
        return refuse(ENOENT);
    const auto set = m_openErrors.find(path);
    if (set != m_openErrors.end())
        return refuse(set->second);
    if (entry->device.board && entry->device.board->faults().failOpen)
        return refuse(EIO);
    const HandleId id = m_nextHandle++;
    Handle handle;
    handle.path = path;
    handle.board = entry->device.board;
    m_handles.emplace(id, std::move(handle));
    return id;
}

void SimulatedBus::close(HandleId handle)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles.erase(handle);
    }
    m_readable.notify_all();
}

void SimulatedBus::setNonBlocking(HandleId handle, bool nonBlocking)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    if (it != m_handles.end())
        it->second.nonBlocking = nonBlocking;
}

int SimulatedBus::openHandleCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_handles.size());
}

int SimulatedBus::write(HandleId id, const uint8_t *data, size_t length)
{
    // Report ID 0 plus at most one 64-byte report: the boards have no numbered reports.
    if (!data || length < 1 || length > static_cast<size_t>(kReportSize) || data[0] != 0)
        return -1;

    const auto called = Clock::now();
    std::unique_lock<std::mutex> lock(m_mutex);
    traceLocked(id, true, called);
    auto it = m_handles.find(id);
    if (it == m_handles.end() || it->second.gone)
        return -1;
    const QString path = it->second.path;
    Plugged *entry = findLocked(path);
    if (!entry)
        return -1;
    const std::shared_ptr<SimulatedBoard> board = entry->device.board;
    if (board && board->faults().failWrite)
        return -1;

    Clock::time_point taken = Clock::now();
    if (m_usbTiming) {
        // The report goes out in the interface's next free OUT frame; a
        // late wake-up here does not move the frame.
        taken = frameAtOrAfter(std::max(taken, entry->outSlot));
        entry->outSlot = taken + kFrame;
        lock.unlock();
        std::this_thread::sleep_until(taken);
        lock.lock();
        it = m_handles.find(id);
        entry = findLocked(path);
        if (it == m_handles.end() || it->second.gone || !entry)
            return -1;
    }
    if (!board)
        return static_cast<int>(length);

    const auto workStart = Clock::now();
    const FrameOutcome outcome = board->handleFrame(data + 1, static_cast<int>(length) - 1);
    const auto now = Clock::now();
    Clock::time_point lastArrival = now;
    if (outcome.replied) {
        Report report;
        report.bytes = outcome.reply;
        report.due = now + std::chrono::milliseconds(outcome.delayMs);
        if (m_usbTiming) {
            // The board's work counted from the frame it took the report in.
            const auto ready = taken + (now - workStart) + std::chrono::milliseconds(outcome.delayMs);
            report.due = std::max(frameAtOrAfter(ready), entry->inSlot);
            entry->inSlot = report.due + kFrame;
        }
        lastArrival = report.due;
        // Every open handle of the interface gets the input report.
        for (auto &h : m_handles) {
            Handle &handle = h.second;
            if (handle.gone || handle.path != path)
                continue;
            auto pos = std::upper_bound(handle.queue.begin(), handle.queue.end(), report.due,
                                        [](Clock::time_point due, const Report &r) { return due < r.due; });
            handle.queue.insert(pos, report);
        }
        m_readable.notify_all();
    }

    std::vector<Event> events;
    if (outcome.restart || outcome.disconnect) {
        // The board's last reply leaves before it does.
        leaveLocked(entry, &events, lastArrival);
        if (outcome.restart) {
            PendingReturn back;
            back.board = board;
            back.due = now + std::chrono::milliseconds(board->restartDelayMs());
            m_pending.push_back(back);
            m_timerWake.notify_all();
        }
    }
    lock.unlock();
    notify(events);
    return static_cast<int>(length);
}

int SimulatedBus::read(HandleId id, uint8_t *data, size_t length, int timeoutMs)
{
    if (!data)
        return -1;
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = timeoutMs >= 0 ? Clock::now() + std::chrono::milliseconds(timeoutMs)
                                         : Clock::time_point::max();
    for (;;) {
        auto it = m_handles.find(id);
        if (it == m_handles.end())
            return -1;
        Handle &handle = it->second;
        const auto now = Clock::now();
        if (!handle.queue.empty()) {
            const Report &front = handle.queue.front();
            if (front.due <= now) {
                const size_t n = std::min(length, static_cast<size_t>(kFrameSize));
                std::memcpy(data, front.bytes.data(), n);
                handle.queue.erase(handle.queue.begin());
                traceLocked(id, false, now);
                return static_cast<int>(n);
            }
            if (front.due <= deadline) {
                const auto due = front.due;
                m_readable.wait_until(lock, due);
                continue;
            }
        }
        if (handle.gone)
            return -1;
        // Nothing will arrive within the time-out. A report still on its
        // way keeps even an instant read waiting, so that a read cut into
        // short slices takes the reply a whole one would.
        if (timeoutMs == 0 || now >= deadline || (m_instantTimeouts && handle.queue.empty()))
            return 0;
        if (timeoutMs < 0)
            m_readable.wait(lock);
        else
            m_readable.wait_until(lock, deadline);
    }
}

void SimulatedBus::setWireTrace(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_traceOn = on;
}

std::vector<SimulatedBus::WireEvent> SimulatedBus::takeWireTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<WireEvent> events;
    events.reserve(m_trace.size());
    // Oldest first: from the next slot to overwrite round to it.
    for (size_t i = 0; i < m_trace.size(); ++i)
        events.push_back(m_trace[(m_traceNext + i) % m_trace.size()]);
    m_trace.clear();
    m_traceNext = 0;
    return events;
}

void SimulatedBus::traceLocked(HandleId handle, bool written, Clock::time_point at)
{
    if (!m_traceOn)
        return;
    const WireEvent event{handle, written, at};
    if (m_trace.size() < kTraceCapacity) {
        m_trace.push_back(event);
        return;
    }
    m_trace[m_traceNext] = event;
    m_traceNext = (m_traceNext + 1) % kTraceCapacity;
}
