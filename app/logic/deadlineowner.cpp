/*
 * Runs one single-shot timer per awaited operation, next to a cap that is fixed at the start and
 * bounds every extension. A timeout goes to ranOut, which either restarts the timer within the cap
 * or emits expired; extendOthers lengthens running timers under the same cap. The arrays are
 * indexed by the enum's value, so the values must stay within 0 to kOperationCount - 1.
 */
#include "deadlineowner.h"

#include <algorithm>
#include <limits>

DeadlineOwner::DeadlineOwner(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < kOperationCount; ++i) {
        QTimer &timer = m_timers[size_t(i)];
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // Captured by value, so each timer's handler keeps its own operation after the loop has
        // moved on.
        const auto operation = AwaitedOperation(i);
        connect(&timer, &QTimer::timeout, this, [this, operation] { ranOut(operation); });
    }
}

int DeadlineOwner::capOf(int ms)
{
    const int length = std::max(ms, 0);
    // No overflow for the longest length an int holds.
    if (length > std::numeric_limits<int>::max() / kCapFactor)
        return std::numeric_limits<int>::max();
    return length * kCapFactor;
}

void DeadlineOwner::start(AwaitedOperation operation, int ms)
{
    const int length = std::max(ms, 0);
    m_caps[size_t(operation)] = QDeadlineTimer(qint64(capOf(length)), Qt::PreciseTimer);
    // Kept for ranOut, which restarts with this length; extendOthers leaves it alone.
    m_lengths[size_t(operation)] = length;
    timerOf(operation).start(length);
}

void DeadlineOwner::extendOnProgress(AwaitedOperation operation, std::function<bool()> progressed)
{
    m_progressed[size_t(operation)] = std::move(progressed);
}

void DeadlineOwner::ranOut(AwaitedOperation operation)
{
    const size_t i = size_t(operation);
    const qint64 capLeft = std::max<qint64>(m_caps[i].remainingTime(), 0);
    // The cap is tested first, so the progress function is not asked once the cap is reached. A 20
    // s deadline with progress each time restarts at 20 s and at 40 s, then expires at 60 s.
    if (capLeft > 0 && m_progressed[i] && m_progressed[i]()) {
        timerOf(operation).start(int(std::min<qint64>(m_lengths[i], capLeft)));
        return;
    }
    emit expired(operation);
}

void DeadlineOwner::end(AwaitedOperation operation)
{
    timerOf(operation).stop();
}

bool DeadlineOwner::isRunning(AwaitedOperation operation) const
{
    return timerOf(operation).isActive();
}

int DeadlineOwner::remainingMs(AwaitedOperation operation) const
{
    const QTimer &timer = timerOf(operation);
    return timer.isActive() ? timer.remainingTime() : -1;
}

int DeadlineOwner::capRemainingMs(AwaitedOperation operation) const
{
    // end stops the timer but leaves the old cap in m_caps, so the cap counts only while the timer
    // runs.
    if (!isRunning(operation))
        return -1;
    return int(std::max<qint64>(m_caps[size_t(operation)].remainingTime(), 0));
}

void DeadlineOwner::extendOthers(AwaitedOperation except, int ms)
{
    for (int i = 0; i < kOperationCount; ++i) {
        const auto operation = AwaitedOperation(i);
        if (operation == except || !isRunning(operation))
            continue;
        // Past its cap no extension reaches; the cap itself stays where the
        // start put it.
        const int wanted = std::min(ms, capRemainingMs(operation));
        // Restarts the timer directly, not through start, which would move the cap. With 30 s
        // asked and 5 s left to the cap, the timer gets at most those 5 s.
        if (remainingMs(operation) < wanted)
            timerOf(operation).start(wanted);
    }
}

bool DeadlineOwner::anyRunningBut(AwaitedOperation except) const
{
    for (int i = 0; i < kOperationCount; ++i) {
        const auto operation = AwaitedOperation(i);
        if (operation != except && isRunning(operation))
            return true;
    }
    return false;
}

QTimer &DeadlineOwner::timerOf(AwaitedOperation operation)
{
    return m_timers[size_t(operation)];
}

const QTimer &DeadlineOwner::timerOf(AwaitedOperation operation) const
{
    return m_timers[size_t(operation)];
}
