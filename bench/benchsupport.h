#pragma once

// What the benchmarks share: the protocol's floors they measure against,
// the median of repeated runs, the one-line figure they print and the
// window's widgets found by name.

#include <QList>
#include <QObject>
#include <QString>

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

// One request and its reply in USB timing mode: a report slot each way.
constexpr double kExchangeMs = 2.0;
// A scan pass's handshake with each board of a double controller: 4
// exchanges a board.
constexpr double kScanHandshakesMs = 2 * 4 * kExchangeMs;
// Both sides of a double controller from start to the later read of the
// whole configuration: side 0's 50 ms wait, then two sessions of 37
// exchanges one after the other.
constexpr double kConnectDoubleFloorMs = 50 + 2 * 37 * kExchangeMs;

// The simulated reports sleep to their 1 ms frames; the kernel's default
// 50 us timer slack would add to every one of them. Call first in main,
// before any thread starts: threads inherit it.
inline void fineTimerSlack()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

inline double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The median; -1 for no runs.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// name measured_ms floor_ms ratio
inline void printFigure(const char *name, double measured, double floor)
{
    std::printf("%s %.2f %.2f %.3f\n", name, measured, floor, floor > 0 ? measured / floor : 0.0);
    std::fflush(stdout);
}

// The one object of class T named `name` below `root`, as a user finds a
// widget by its place; a missing or doubled one ends the benchmark, naming
// it, since its figures would mean nothing.
template <typename T>
T *byName(const QObject *root, const char *name)
{
    const QList<T *> found = root->findChildren<T *>(QString::fromLatin1(name));
    if (found.size() != 1) {
        std::fprintf(stderr, "%d %s named %s, expected one\n", int(found.size()), T::staticMetaObject.className(), name);
        std::exit(1);
    }
    return found.first();
}

} // namespace Bench
