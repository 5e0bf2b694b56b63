/*
 * Runs one thread that puts a frame on each board and then sleeps until the next tick is due.
 * m_mutex guards the stop flag, the tick count and the thread object. A start() after stop() plays
 * again from tick 0.
 */
#include "inputscriptplayer.h"

#include "simulatedboard.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

bool InputScriptPlayer::wantedByEnvironment()
{
    return qgetenv(kInputVariable).trimmed().toLower() != "none";
}

InputScriptPlayer::InputScriptPlayer(QList<std::shared_ptr<SimulatedBoard>> boards, int tickMs)
    : m_boards(std::move(boards))
    , m_tickMs(tickMs > 0 ? tickMs : InputScript::kTickMs)
{
}

InputScriptPlayer::~InputScriptPlayer()
{
    stop();
}

void InputScriptPlayer::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void InputScriptPlayer::stop()
{
    // The thread is taken out under the lock but joined without it: run() needs m_mutex to leave
    // its wait, so joining with the lock held would deadlock. A second stop() finds nothing to
    // join.
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        thread.swap(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool InputScriptPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable() && !m_stop;
}

long InputScriptPlayer::ticksPlayed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ticks;
}

void InputScriptPlayer::run()
{
    // An absolute schedule: a slow tick does not stretch the script.
    auto due = std::chrono::steady_clock::now();
    long tick = 0;
    for (;;) {
        for (int i = 0; i < m_boards.size(); ++i) {
            if (m_boards[i])
                InputScript::apply(*m_boards[i], InputScript::frameAt(tick, i));
        }
        ++tick;
        due += std::chrono::milliseconds(m_tickMs);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ticks = tick;
        // The predicate is also tested before sleeping, so a stop requested while the boards were
        // being updated is not missed.
        if (m_wake.wait_until(lock, due, [this] { return m_stop; }))
            return;
    }
}
