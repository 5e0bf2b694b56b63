// The idle poll's bookkeeping (LiveInputTracker) fed with arbitrary poll
// outcomes. Checks what the window relies on: the hold count stays within
// 0..5, a reported change leaves the sent copy equal to the live input, the
// light-power bytes change only with EXEC_BOARD_FLAGS on kinds 1 and 2, and
// only a failed version poll declares a board lost.
//
// Input: byte 0 the device kind; then records of one control byte and, for a
// poll reply, a length byte and that many payload bytes.

#include "deviceconfigrecord.h"
#include "devicekind.h"
#include "liveinputtracker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t pos = 0;

    bool more() const { return pos < size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    DeviceConfigRecord record;
    record.deviceKind = int32_t(in.byte() % 6);
    const bool powerKind = record.deviceKind == DEV_KESTRELVOX_PLUS || record.deviceKind == DEV_KESTRELVOX_ENTRY;
    LiveInputTracker tracker;
    tracker.start(record);

    while (in.more()) {
        const uint8_t control = in.byte();
        const uint8_t lightsBefore[2] = {record.turntableLightPower, record.buttonLightPower};
        unsigned events = 0;
        switch (control % 6) {
        case 0:
        case 1: {
            // The reply buffer of the command exchange: 61 bytes, `length` of them valid.
            uint8_t payload[61] = {};
            const int length = int(in.byte()) - 64;   // also negative and oversized lengths
            for (int i = 0; i < length && i < 61; ++i)
                payload[i] = in.byte();
            events = tracker.inputPolled(record, payload, length);
            break;
        }
        case 2:
            events = tracker.inputPollFailed();
            break;
        case 3: {
            uint8_t text[61] = {};
            const int length = in.byte() % 62;
            for (int i = 0; i < length; ++i)
                text[i] = in.byte();
            tracker.versionPolled(record, text, length);
            if (std::memchr(record.firmwareVersion, 0, sizeof record.firmwareVersion) == nullptr)
                std::abort();
            LiveInputTracker::isFactoryBoard(record);
            break;
        }
        case 4:
            events = tracker.versionPollFailed();
            break;
        case 5:
            if (control & 0x80)
                tracker.start(record);
            else
                record.boardFlagSyncOff = uint8_t(control & 1);   // the window's light-power change
            break;
        }

        if (record.turntableHoldCount > LiveInputTracker::kMaxHoldCount)
            std::abort();
        if ((events & LiveInputTracker::InputChanged)
            && std::memcmp(record.liveInput, record.liveInputSent, LiveInputTracker::kCompareLength) != 0)
            std::abort();
        const bool lightsChanged = lightsBefore[0] != record.turntableLightPower
            || lightsBefore[1] != record.buttonLightPower;
        if (lightsChanged != bool(events & LiveInputTracker::BoardFlags))
            std::abort();
        if ((events & LiveInputTracker::BoardFlags) && (!powerKind || record.boardFlagSyncOff != 0))
            std::abort();
        if ((events & LiveInputTracker::DeviceLost) && control % 6 != 4)
            std::abort();
    }
    return 0;
}
