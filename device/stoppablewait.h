#pragma once

#include <atomic>

// Waits that a stop request ends within one short slice, so that whoever
// waits for the waiting thread (the window stopping a worker, the scan
// thread's owner at exit) is never held up by a long time-out.
namespace StoppableWait {

// The longest a stoppable wait goes without looking at its stop request.
constexpr int kSliceMs = 25;

// Sleeps `ms` in slices while `*stop` is clear (`stop` may be null: the
// whole time). False when the stop ended it early.
bool sleep(int ms, const std::atomic<bool> *stop);

inline bool raised(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_acquire);
}

} // namespace StoppableWait
