/*
 * Computes the scripted input from the tick and the board index alone, and hands a computed frame
 * to a board through its setters. frameAt() keeps no state, so ticks can be asked for in any
 * order.
 */
#include "inputscript.h"

#include "simulatedboard.h"

namespace {

// In C++ the remainder of a negative tick is not positive, so length is added: tick -1 with length
// 96 gives 95. length must be above 0.
int phase(long tick, int length)
{
    const long t = tick % length;
    return int(t < 0 ? t + length : t);
}

} // namespace

InputScript::Frame InputScript::frameAt(long tick, int boardIndex)
{
    Frame frame;
    // The next board presses the buttons of the other half and turns the
    // other way.
    const int buttonTick = phase(tick + long(boardIndex) * (kButtonCount * kButtonTicks / 2),
                                 kButtonCount * kButtonTicks);
    if (buttonTick % kButtonTicks < kButtonPressedTicks)
        frame.buttons[size_t(buttonTick / kButtonTicks)] = 1;

    // One way for kTurnTicks, still, the other way back, still.
    const int turn = phase(tick + long(boardIndex) * (kTurntableTicks / 2), kTurntableTicks);
    // Steps away from the start: turn 0 gives 1, turn 39 gives 40, turns 40 to 49 hold 40, turn 50
    // gives 39 and turn 89 is back at 0.
    int moved = 0;
    if (turn < kTurnTicks) {
        frame.motion = 3;
        moved = turn + 1;
    } else if (turn < kTurnTicks + kPauseTicks) {
        moved = kTurnTicks;
    } else if (turn < 2 * kTurnTicks + kPauseTicks) {
        frame.motion = 2;
        moved = kTurnTicks - (turn - kTurnTicks - kPauseTicks + 1);
    }
    frame.position = uint8_t(moved * kPositionStep);
    frame.counter = uint16_t(kCounterBase + moved);

    const int band = (phase(tick, kSupplyTicks * int(kSupplyReadings.size())) / kSupplyTicks + boardIndex)
        % int(kSupplyReadings.size());
    frame.supply = kSupplyReadings[size_t(band)];
    return frame;
}

void InputScript::apply(SimulatedBoard &board, const Frame &frame)
{
    for (int i = 0; i < kButtonCount; ++i)
        board.setKey(i, frame.buttons[size_t(i)] != 0);
    board.setTurntable(frame.motion, frame.position);
    board.setCounter(frame.counter);
    board.setSupplyReading(frame.supply);
}
