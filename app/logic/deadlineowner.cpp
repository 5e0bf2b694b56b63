#include "deadlineowner.h"

DeadlineOwner::DeadlineOwner(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < kOperationCount; ++i) {
        QTimer &timer = m_timers[size_t(i)];
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        const auto operation = AwaitedOperation(i);
        connect(&timer, &QTimer::timeout, this, [this, operation] { emit expired(operation); });
    }
}

void DeadlineOwner::start(AwaitedOperation operation, int ms)
{
    timerOf(operation).start(ms < 0 ? 0 : ms);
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

void DeadlineOwner::extendOthers(AwaitedOperation except, int ms)
{
    for (int i = 0; i < kOperationCount; ++i) {
        const auto operation = AwaitedOperation(i);
        if (operation == except || !isRunning(operation))
            continue;
        if (remainingMs(operation) < ms)
            start(operation, ms);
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
