#pragma once

#include <functional>

// The waits of a flow that runs inside a slot (the role procedure): the GUI
// thread keeps handling worker results, time-outs and user actions while a
// condition holds. Each wait is a local event loop whose 10 ms timer tests
// the condition. GUI thread only.
class WaitLoop
{
public:
    enum Result {
        Ended,        // the condition became false
        Interrupted,  // ended from outside; the flow should give up
    };

    static constexpr int kTickMs = 10;

    // Ended at once when `condition` is false now, else at the first tick
    // that finds it false. Interrupted by interruptAll() and by an
    // application exit, which ends every nested loop; a wait that starts
    // after the exit was asked for returns Interrupted at once.
    static Result waitWhile(const std::function<bool()> &condition);

    // Ends every wait in progress, the outer ones included, as Interrupted.
    static void interruptAll();
};
