#include "chaosplan.h"

#include <iterator>
#include <random>

namespace Chaos {

namespace {

// How often each action is drawn, in the order of Act.
constexpr int kActWeights[int(Act::Count)] = {
    10, 6, 10, 6, 5, 5, 5, 2, 4, 4, 3, 4, 2, 3, 4, 2, 2, 1, 4, 4,
};
// How often each event is drawn, in the order of Ev.
constexpr int kEvWeights[int(Ev::Count)] = {5, 2, 6, 4, 4, 2, 3, 3, 3};
// What a user may start within the DPI switch's restart delay: the restart
// must wait for each of them.
constexpr Act kAfterDpi[] = {Act::ModeSwitch, Act::RoleProcedure, Act::Firmware};

template <size_t N>
int drawWeighted(std::mt19937 &rng, const int (&weights)[N])
{
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    return pick(rng);
}

} // namespace

Plan makePlan(uint32_t seed, int steps)
{
    std::mt19937 rng(seed);
    const auto below = [&rng](int n) { return int(rng() % uint32_t(n)); };
    Plan plan;
    plan.seed = seed;
    plan.boards = BoardSet(below(6));
    plan.runMode = below(6);
    plan.rolesSwapped = below(4) == 0;
    plan.rolesConflict = below(12) == 0;
    plan.singleRole = below(3) == 0 ? 1 : 0;
    for (int i = 0; i < steps; ++i) {
        Step step;
        const bool afterDpi = !plan.steps.empty() && !plan.steps.back().event && Act(plan.steps.back().kind) == Act::Dpi;
        if (afterDpi && below(2) == 0) {
            // Half the time a flow follows the DPI switch late in its restart
            // delay, so that a short flow still runs when the restart is due.
            step.kind = int(kAfterDpi[below(int(std::size(kAfterDpi)))]);
            step.delayMs = 250 + below(230);
            step.noWait = true;
        } else {
            step.event = below(100) < 35;
            step.kind = step.event ? drawWeighted(rng, kEvWeights) : drawWeighted(rng, kActWeights);
            step.delayMs = below(4) == 0 ? 0 : below(1500);
            step.noWait = below(5) == 0;
        }
        step.a = rng();
        step.b = rng();
        step.c = rng();
        step.d = rng();
        plan.steps.push_back(step);
    }
    return plan;
}

QString nameOf(BoardSet set)
{
    static const char *const names[] = {"double", "single", "plus", "entry", "factory", "double+single"};
    return QString::fromLatin1(names[int(set)]);
}

QString nameOf(Act act)
{
    static const char *const names[] = {
        "slider step", "slider drag", "combo item", "Use Globe setting box", "option box", "weight level",
        "key binding", "key clear", "colour", "light style", "light power", "restore", "role procedure",
        "role button", "mode switch", "sync answer", "firmware start", "language", "DPI switch", "page",
    };
    return QString::fromLatin1(names[int(act)]);
}

QString nameOf(Ev event)
{
    static const char *const names[] = {
        "unplug and replug a board", "unplug and replug both boards", "late replies", "a reply missing",
        "a write refused", "a board unopenable across its restart", "another USB device plugged", "a slow read",
        "a mode block's reads later than their wait",
    };
    return QString::fromLatin1(names[int(event)]);
}

QString describe(const Step &step)
{
    return QStringLiteral("after %1 ms%2: %3 [%4 %5 %6 %7]")
        .arg(step.delayMs)
        .arg(step.noWait ? QStringLiteral(" (not waiting)") : QString())
        .arg(step.event ? nameOf(Ev(step.kind)) : nameOf(Act(step.kind)))
        .arg(step.a % 1000)
        .arg(step.b % 1000)
        .arg(step.c % 1000)
        .arg(step.d % 1000);
}

} // namespace Chaos
