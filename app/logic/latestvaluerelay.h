#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

// Carries the latest of a fast stream of values from other threads to the
// thread the relay lives in, at most once an interval. A firmware transfer
// reports its progress after every chunk, about 1000 times a second with
// two boards; a queued signal per report wakes the GUI thread for each one.
// Here a report only stores its value; the first report after a quiet
// spell wakes the receiver at once, later ones are taken by the interval's
// timer, newest first and the others dropped. Reports from several senders
// share the store: the one stored last wins.
//
// post() may be called from any thread; everything else from the relay's
// own thread.
class LatestValueRelay : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(int)>;

    LatestValueRelay(int intervalMs, Receiver receiver, QObject *parent = nullptr);

    // Stores `value` (not negative) as the newest.
    void post(int value);
    // Hands over a value stored and not yet handed over, now. Called before
    // what must come after the last report (a transfer's result).
    void flush();

signals:
    // Queued to the relay's thread: the first post after a quiet spell.
    // A signal rather than a posted functor, so that Qt makes and frees the
    // queued call itself.
    void wakeRequested();

private:
    static constexpr int kNone = -1;

    void wake();
    void intervalEnded();
    bool deliver();

    Receiver m_receiver;
    QTimer m_interval;
    std::atomic<int> m_value{kNone};
    // A wake is queued or the interval runs: a post need not wake anyone.
    std::atomic<bool> m_armed{false};
};
