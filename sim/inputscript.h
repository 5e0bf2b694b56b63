#pragma once

#include <array>
#include <cstdint>

class SimulatedBoard;

// A looping script of live input for the simulated boards, so the simulated
// program's key-test view moves without hands: keys 1 to 7 and the extra
// buttons pressed in turn, the turntable turning one way and back with its
// position and counter moving, and the supply reading stepping through the
// low, middle and high bands. The second board plays it shifted: other
// buttons, the other way round, another band. A pure function of the tick.
class InputScript
{
public:
    static constexpr int kTickMs = 40;
    static constexpr int kButtonCount = 12;   // live-input bytes 0 to 11
    static constexpr int kButtonTicks = 8;    // pressed 6, released 2
    static constexpr int kButtonPressedTicks = 6;
    static constexpr int kTurnTicks = 40;     // each way
    static constexpr int kPauseTicks = 10;    // still between the two ways
    static constexpr int kTurntableTicks = 2 * (kTurnTicks + kPauseTicks);
    static constexpr int kSupplyTicks = 50;   // per band
    static constexpr uint8_t kPositionStep = 3;
    static constexpr uint16_t kCounterBase = 1000;
    // Readings of 7.3 V, 9.4 V and 12.1 V.
    static constexpr std::array<uint16_t, 3> kSupplyReadings = {1400, 1800, 2300};

    struct Frame
    {
        std::array<uint8_t, kButtonCount> buttons{};
        uint8_t motion = 0;     // 3 or 2 while turning, 0 when still
        uint8_t position = 0;
        uint16_t counter = kCounterBase;
        uint16_t supply = 0;
    };

    static Frame frameAt(long tick, int boardIndex);
    static void apply(SimulatedBoard &board, const Frame &frame);
};
