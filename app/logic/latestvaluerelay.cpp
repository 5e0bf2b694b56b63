#include "latestvaluerelay.h"

#include <utility>

LatestValueRelay::LatestValueRelay(int intervalMs, Receiver receiver, QObject *parent)
    : QObject(parent)
    , m_receiver(std::move(receiver))
{
    m_interval.setSingleShot(true);
    m_interval.setInterval(intervalMs);
    connect(&m_interval, &QTimer::timeout, this, &LatestValueRelay::intervalEnded);
    connect(this, &LatestValueRelay::wakeRequested, this, &LatestValueRelay::wake, Qt::QueuedConnection);
}

void LatestValueRelay::post(int value)
{
    if (value < 0)
        return;
    m_value.store(value);
    if (!m_armed.exchange(true))
        emit wakeRequested();
}

void LatestValueRelay::flush()
{
    deliver();
}

void LatestValueRelay::wake()
{
    // Armed until the interval ends with nothing new.
    deliver();
    m_interval.start();
}

void LatestValueRelay::intervalEnded()
{
    if (deliver()) {
        m_interval.start();
        return;
    }
    m_armed.store(false);
    // A post between the look above and the disarming saw the relay armed
    // and woke no one: its value is taken here.
    if (m_value.load() != kNone && !m_armed.exchange(true))
        wake();
}

bool LatestValueRelay::deliver()
{
    const int value = m_value.exchange(kNone);
    if (value == kNone)
        return false;
    m_receiver(value);
    return true;
}
