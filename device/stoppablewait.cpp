/*
 * Sleeps slice by slice, testing the stop flag before each one.
 */
#include "stoppablewait.h"

#include <QThread>

#include <algorithm>

bool StoppableWait::sleep(int ms, const std::atomic<bool> *stop)
{
    for (int left = ms; left > 0; left -= kSliceMs) {
        if (raised(stop))
            return false;
        // 60 ms becomes 25, 25 and 10.
        QThread::msleep(static_cast<unsigned long>(std::min(left, kSliceMs)));
    }
    return !raised(stop);
}
