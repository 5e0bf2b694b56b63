#pragma once

// A seeded plan of a randomized run of the window: the boards, then user
// actions and outside events, each with its delay and its own draws. Every
// draw is made here, before the run, so a step dropped from the plan leaves
// every other step as it was (a failing run shrinks step by step).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Chaos {

enum class BoardSet { Double, Single, Plus, Entry, Factory, DoubleAndSingle };

enum class Act {
    SliderStep, SliderDrag, ComboItem, GlobeBox, OptionBox, WeightLevel, KeyBinding, KeyClear, Colour,
    LightStyle, LightPower, Restore, RoleProcedure, RoleButton, ModeSwitch, SyncAnswer, Firmware, Language,
    Dpi, Page, Count
};

enum class Ev {
    Replug, ReplugBoth, LateReply, MissingReply, WriteRefused, HeldUnopenable, OtherDevice, SlowRead, LateModeRead,
    Count
};

struct Step
{
    bool event = false;
    int kind = 0;          // an Act or an Ev
    int delayMs = 0;       // before the step
    bool noWait = false;   // an action taken without waiting for the window to be quiet first
    uint32_t a = 0, b = 0, c = 0, d = 0;   // the step's own draws
};

struct Plan
{
    uint32_t seed = 0;
    BoardSet boards = BoardSet::Double;
    int runMode = 0;
    bool rolesSwapped = false;   // a double controller's boards report 2P, 1P
    bool rolesConflict = false;  // both report 1P
    int singleRole = 0;          // the role a single board reports
    std::vector<Step> steps;
};

Plan makePlan(uint32_t seed, int steps);
QString nameOf(BoardSet set);
QString nameOf(Act act);
QString nameOf(Ev event);
QString describe(const Step &step);

} // namespace Chaos
