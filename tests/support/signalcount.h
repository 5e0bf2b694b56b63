#pragma once

// Counts a signal that another thread emits, in the test thread. QSignalSpy
// records in the emitting thread, so reading it here would race; this
// counter is queued to the thread that created it and read there (QTRY_*
// process the events that deliver it).

#include <QObject>

class SignalCount : public QObject
{
public:
    template <typename Sender, typename Signal>
    SignalCount(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, [this] { ++m_count; }, Qt::QueuedConnection);
    }

    int count() const { return m_count; }

private:
    int m_count = 0;
};
