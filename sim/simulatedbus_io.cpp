// The hidapi side of the bus: handles, reports and their timing.
#include "simulatedbus.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr auto kReportTime = std::chrono::milliseconds(1);
}

SimulatedBus::HandleId SimulatedBus::open(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Plugged *entry = findLocked(path);
    if (!entry || path.isEmpty())
        return 0;
    if (entry->device.board && entry->device.board->faults().failOpen)
        return 0;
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

    std::unique_lock<std::mutex> lock(m_mutex);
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

    if (m_usbTiming) {
        // Slots follow each other on an absolute schedule, so a late wake-up
        // does not push every later report back.
        const auto slot = std::max(Clock::now(), entry->outSlot);
        entry->outSlot = slot + kReportTime;
        const auto done = entry->outSlot;
        lock.unlock();
        std::this_thread::sleep_until(done);
        lock.lock();
        it = m_handles.find(id);
        entry = findLocked(path);
        if (it == m_handles.end() || it->second.gone || !entry)
            return -1;
    }
    if (!board)
        return static_cast<int>(length);

    const FrameOutcome outcome = board->handleFrame(data + 1, static_cast<int>(length) - 1);
    const auto now = Clock::now();
    if (outcome.replied) {
        Report report;
        report.bytes = outcome.reply;
        report.due = now + std::chrono::milliseconds(outcome.delayMs);
        if (m_usbTiming) {
            const auto start = std::max(report.due, entry->inSlot);
            entry->inSlot = start + kReportTime;
            report.due = entry->inSlot;
        }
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
        leaveLocked(entry, &events);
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
        // Nothing will arrive within the time-out.
        if (timeoutMs == 0 || now >= deadline || m_instantTimeouts)
            return 0;
        if (timeoutMs < 0)
            m_readable.wait(lock);
        else
            m_readable.wait_until(lock, deadline);
    }
}
