#pragma once

#include "inputscript.h"

#include <QList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SimulatedBoard;

// Plays the input script on a set of boards from a thread of its own, one
// frame per tick, until stopped or destroyed. The simulated program plays
// it on its boards unless VELTRIX_SIM_INPUT is "none".
class InputScriptPlayer
{
public:
    static constexpr const char *kInputVariable = "VELTRIX_SIM_INPUT";
    // False when the environment asks for no scripted input.
    static bool wantedByEnvironment();

    explicit InputScriptPlayer(QList<std::shared_ptr<SimulatedBoard>> boards, int tickMs = InputScript::kTickMs);
    ~InputScriptPlayer();
    InputScriptPlayer(const InputScriptPlayer &) = delete;
    InputScriptPlayer &operator=(const InputScriptPlayer &) = delete;

    void start();
    // Waits for the thread; the boards keep the last frame played.
    void stop();
    bool isPlaying() const;
    long ticksPlayed() const;

private:
    void run();

    const QList<std::shared_ptr<SimulatedBoard>> m_boards;
    const int m_tickMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    long m_ticks = 0;
    std::thread m_thread;
};
