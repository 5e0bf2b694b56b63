/*
 * Builds a shared and exclusive gate from one mutex, a few counters and one condition variable.
 * Exchanges and transfers both enter through tryEnter and count as shared; an enumeration gets in
 * once nothing shared is inside. Each successful entry needs its matching leave call, because the
 * counters do not know who holds the gate.
 */
#include "exchangegate.h"

#include <chrono>

ExchangeGate &ExchangeGate::instance()
{
    static ExchangeGate gate;
    return gate;
}

bool ExchangeGate::tryEnter(int timeoutMs, bool transfer)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Raised only for the length of the wait and lowered again on timeout too, so a transfer is
    // never counted as waiting and running at once.
    if (transfer)
        ++m_transfersWaiting;
    const bool entered = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        // A waiting enumeration also blocks newcomers, otherwise overlapping exchanges could keep
        // m_shared above zero indefinitely.
        return !m_enumerating && m_enumerationsWaiting == 0;
    });
    if (transfer)
        --m_transfersWaiting;
    if (!entered)
        return false;
    ++m_shared;
    if (transfer)
        ++m_transfers;
    return true;
}

void ExchangeGate::leave(bool transfer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_shared;
        if (transfer)
            --m_transfers;
    }
    // Wakes all waiters, since they wait on different conditions through the same variable.
    m_changed.notify_all();
}

bool ExchangeGate::tryEnterExchange(int timeoutMs)
{
    return tryEnter(timeoutMs, false);
}

void ExchangeGate::leaveExchange()
{
    leave(false);
}

bool ExchangeGate::tryBeginTransfer(int timeoutMs)
{
    return tryEnter(timeoutMs, true);
}

void ExchangeGate::endTransfer()
{
    leave(true);
}

bool ExchangeGate::lockForEnumeration()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_transfers > 0)
        return false;
    // From here no transfer can begin, so only exchanges are waited for.
    ++m_enumerationsWaiting;
    // The wait gives up the mutex, so holders can leave; it also queues behind another
    // enumeration.
    m_changed.wait(lock, [this] { return m_shared == 0 && !m_enumerating; });
    --m_enumerationsWaiting;
    m_enumerating = true;
    return true;
}

void ExchangeGate::unlockEnumeration()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enumerating = false;
    }
    m_changed.notify_all();
}

void ExchangeGate::waitForTransfers()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_transfers == 0; });
}

int ExchangeGate::transfersRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfers;
}

int ExchangeGate::transfersWaiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfersWaiting;
}
