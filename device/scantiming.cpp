/*
 * Runs the waits of a scan pass as stoppable sleeps, each shortened by the current divisor.
 */
#include "scantiming.h"

#include "stoppablewait.h"

void ScanTiming::settle(bool afterUpgrade)
{
    const int ms = afterUpgrade ? kSettleAfterUpgradeMs : kSettleMs;
    m_lastSettleMs.store(ms);
    sleepFor(ms);
}

void ScanTiming::tail()
{
    sleepFor(kTailMs);
}

void ScanTiming::setDivisor(int divisor)
{
    // Values below 1 become 1, so sleepFor never divides by zero.
    m_divisor.store(divisor < 1 ? 1 : divisor);
}

void ScanTiming::setInitialDivisor(int divisor)
{
    initialDivisor().store(divisor < 1 ? 1 : divisor);
}

std::atomic<int> &ScanTiming::initialDivisor()
{
    static std::atomic<int> divisor{1};
    return divisor;
}

void ScanTiming::sleepFor(int ms) const
{
    // Integer division: 1000 ms by 3000 gives 0, no sleep.
    StoppableWait::sleep(ms / m_divisor.load(), m_stop);
}
