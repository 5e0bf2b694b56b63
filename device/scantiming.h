#pragma once

#include <atomic>

// The waits of a scan pass. The product uses them as they are; tests shorten
// the real sleeps with a divisor and read back what the pass asked for.
class ScanTiming
{
public:
    static constexpr int kSettleMs = 2000;
    static constexpr int kSettleAfterUpgradeMs = 4000;
    static constexpr int kTailMs = 1000;

    // Before enumerating: the boards need time to appear after a plug or a
    // restart, longer after a firmware upgrade.
    void settle(bool afterUpgrade);
    // After the list is out; further starts are still ignored meanwhile.
    void tail();

    // The settle wait the last pass asked for, in ms, before any shortening;
    // 0 before the first pass.
    int lastSettleMs() const { return m_lastSettleMs.load(); }

    // Every sleep lasts ms / divisor; 1 in the product.
    void setDivisor(int divisor);
    int divisor() const { return m_divisor.load(); }
    // The divisor timing objects made from now on start with: a scan
    // thread's first pass begins as soon as its owner starts it, before a
    // test could shorten it. 1 in the product.
    static void setInitialDivisor(int divisor);

    // Once `*stop` is raised, a wait in progress ends within a
    // StoppableWait slice and later ones at once. The flag outlives this object.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

private:
    void sleepFor(int ms) const;
    static std::atomic<int> &initialDivisor();

    std::atomic<int> m_divisor{initialDivisor().load()};
    std::atomic<int> m_lastSettleMs{0};
    const std::atomic<bool> *m_stop = nullptr;
};
