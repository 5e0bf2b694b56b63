/*
 * Shortens nominal waits by a divisor kept at 1 or more, so the division cannot be by zero.
 */
#include "windowtiming.h"

int WindowTiming::ms(int nominalMs) const
{
    const int divided = nominalMs / m_divisor;
    return divided < 1 ? 1 : divided;
}

void WindowTiming::setDivisor(int divisor)
{
    m_divisor = divisor < 1 ? 1 : divisor;
}
