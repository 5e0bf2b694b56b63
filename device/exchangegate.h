#pragma once

#include <condition_variable>
#include <mutex>

// Keeps a scan pass's enumeration apart from the workers' exchanges with
// their boards. On hidraw every open handle of a board receives every input
// report, so a scan's handshake and a worker's command on the same board
// would read each other's replies.
//
// Shared: one command exchange (or a connect's open and handshake), held for
// that exchange only; or a whole firmware transfer, whose own exchanges do
// not take it again. Any number of workers share it, so the two boards of a
// double controller are written side by side.
// Exclusive: an enumeration. Once one waits, new shared takers wait behind
// it, so a pass waits at most for the exchanges in progress; it never waits
// for a transfer (see lockForEnumeration).
class ExchangeGate
{
public:
    static ExchangeGate &instance();

    // Wait at most timeoutMs; false when the gate did not open meanwhile
    // (callers retry in short steps and test their stop flag in between).
    bool tryEnterExchange(int timeoutMs);
    void leaveExchange();
    bool tryBeginTransfer(int timeoutMs);
    void endTransfer();

    // False at once, holding nothing, while a transfer holds the gate: the
    // board it writes restarts when it ends, so the caller waits for that
    // (waitForTransfers) and for the board to come back. Otherwise waits for
    // the exchanges in progress and holds the gate until unlockEnumeration.
    bool lockForEnumeration();
    void unlockEnumeration();
    // Returns once no transfer holds the gate; holds nothing.
    void waitForTransfers();

    int transfersRunning() const;
    // Transfers waiting to begin, for tests that must know a job is held off.
    int transfersWaiting() const;

private:
    bool tryEnter(int timeoutMs, bool transfer);
    void leave(bool transfer);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_shared = 0;          // exchanges and transfers inside
    int m_transfers = 0;       // of which transfers
    int m_transfersWaiting = 0;
    int m_enumerationsWaiting = 0;
    bool m_enumerating = false;
};
