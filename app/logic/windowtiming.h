#pragma once

// The waits of the window: the deadlines of the operations it awaits and
// the write cycle's time-out. The product uses them as they are; tests
// shorten them with a divisor, as ScanTiming does for the scan pass.
class WindowTiming
{
public:
    static constexpr int kScanConnectMs = 10000;
    static constexpr int kRoleStepMs = 15000;
    static constexpr int kModeSwitchMs = 20000;
    static constexpr int kUpgradeRebootMs = 10000;
    static constexpr int kWriteTimeoutMs = 5000;
    // What a scan start or a reconnect try leaves at least to the other
    // awaited operations.
    static constexpr int kReconnectGraceMs = 10000;

    // `nominalMs` as the window waits it: divided, never below 1 ms.
    int ms(int nominalMs) const;

    // Every wait lasts ms / divisor; 1 in the product.
    void setDivisor(int divisor);
    int divisor() const { return m_divisor; }

private:
    int m_divisor = 1;
};
