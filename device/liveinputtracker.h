#pragma once

#include <cstdint>

struct DeviceConfigRecord;

// The bookkeeping of the idle poll, without threads or I/O: what a poll turn
// stores in the record and which results it reports. The poll job calls it
// under the worker's ioMutex with the payload it has already received.
class LiveInputTracker
{
public:
    enum Event : unsigned {
        NoEvent = 0,
        InputChanged = 1u << 0,   // report EXEC_INPUT_CHANGED
        BoardFlags = 1u << 1,     // report EXEC_BOARD_FLAGS (after InputChanged)
        LogFailure = 1u << 2,     // log the failed poll
        DeviceLost = 1u << 3,     // a factory board stopped answering
    };

    static constexpr int kCompareLength = 32;
    static constexpr uint32_t kMaxHoldCount = 5;
    static constexpr int kMotionByte = 21;
    static constexpr int kTurntablePowerByte = 39;
    static constexpr int kButtonPowerByte = 40;
    static constexpr int kSupplyHighByte = 40;
    static constexpr int kSupplyLowByte = 41;
    // Failures tolerated silently (or, on a factory board, before it is lost).
    static constexpr int kQuietFailures = 2;

    // The poll starts: live input and its last report become all 0xFF, the
    // board's light-power bytes are taken again, the failure count restarts.
    void start(DeviceConfigRecord &record);

    // A factory board is polled for its version instead of its live input.
    static bool isFactoryBoard(const DeviceConfigRecord &record);

    // An accepted live-input reply of `length` payload bytes (at most 61).
    // A reply that holds both supply bytes also sets supplyReading.
    unsigned inputPolled(DeviceConfigRecord &record, const uint8_t *payload, int length);
    unsigned inputPollFailed();

    // An accepted version reply of a factory board.
    void versionPolled(DeviceConfigRecord &record, const uint8_t *payload, int length);
    // Successful version polls never reset the count: the third failure
    // since the poll started declares the board lost.
    unsigned versionPollFailed();

    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};
