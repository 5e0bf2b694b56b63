/*
 * Turns poll results into record updates and returns event bits for the caller to act on. start
 * prepares the record for a polling run; then good replies go to inputPolled or versionPolled and
 * failed ones to the matching failure method. Both failure methods share one counter, which start
 * and a changed input set back to zero.
 */
#include "liveinputtracker.h"

#include "commandframe.h"
#include "deviceconfigrecord.h"
#include "devicemodels.h"

#include <cstring>

void LiveInputTracker::start(DeviceConfigRecord &record)
{
    record.boardFlagSyncOff = 0;
    std::memset(record.liveInput, 0xFF, sizeof record.liveInput);
    std::memset(record.liveInputSent, 0xFF, sizeof record.liveInputSent);
    m_failures = 0;
}

bool LiveInputTracker::isFactoryBoard(const DeviceConfigRecord &record)
{
    // The text always ends inside its 64 bytes (storeText), but do not rely on it.
    const size_t length = strnlen(record.firmwareVersion, sizeof record.firmwareVersion);
    const size_t keyLength = std::strlen(kFactoryProductKey);
    // Adding on the left avoids unsigned wrap-around when the text is shorter than the key: 0 + 15
    // <= 4 fails at once.
    for (size_t i = 0; i + keyLength <= length; ++i) {
        if (std::memcmp(record.firmwareVersion + i, kFactoryProductKey, keyLength) == 0)
            return true;
    }
    return false;
}

unsigned LiveInputTracker::inputPolled(DeviceConfigRecord &record, const uint8_t *payload, int length)
{
    if (length < 0)
        length = 0;
    // The length is clamped first because it bounds the copy and decides which payload bytes are
    // read below.
    if (length > kMaxReplyPayload)
        length = kMaxReplyPayload;
    // Bytes beyond a short reply keep what they held.
    if (length > 0)
        std::memcpy(record.liveInput, payload, static_cast<size_t>(length));
    // The order is the reverse of the little-endian helpers: 0x01, 0x2C gives 300. A shorter reply
    // keeps the earlier reading.
    if (length > kSupplyLowByte)
        record.supplyReading = uint16_t((payload[kSupplyHighByte] << 8) | payload[kSupplyLowByte]);

    // Counts successive polls with a non-zero motion byte; the count stops at its maximum instead
    // of wrapping to 0.
    if (record.liveInput[kMotionByte] == 0)
        record.turntableHoldCount = 0;
    else if (record.turntableHoldCount < kMaxHoldCount)
        ++record.turntableHoldCount;

    unsigned events = NoEvent;
    // Compares with the input last reported, over kCompareLength bytes only; changes beyond them
    // raise no InputChanged.
    if (std::memcmp(record.liveInput, record.liveInputSent, kCompareLength) != 0) {
        m_failures = 0;
        std::memcpy(record.liveInputSent, record.liveInput, kCompareLength);
        events |= InputChanged;
    }

    // The length test keeps the button byte from being taken out of the 0xFF fill or an older
    // reply.
    const bool hasPowerBytes = modelHas(record.deviceKind, ModelTraits::LightPowerBytes) && length > kButtonPowerByte;
    if (hasPowerBytes && record.boardFlagSyncOff == 0) {
        const uint8_t turntable = record.liveInput[kTurntablePowerByte];
        const uint8_t button = record.liveInput[kButtonPowerByte];
        if (turntable != record.turntableLightPower || button != record.buttonLightPower) {
            record.turntableLightPower = turntable;
            record.buttonLightPower = button;
            events |= BoardFlags;
        }
    }
    return events;
}

unsigned LiveInputTracker::inputPollFailed()
{
    ++m_failures;
    // The first kQuietFailures failures stay silent; later ones are reported until the counter is
    // reset.
    return m_failures > kQuietFailures ? LogFailure : NoEvent;
}

void LiveInputTracker::versionPolled(DeviceConfigRecord &record, const uint8_t *payload, int length)
{
    DeviceConfigRecord::storeText(record.firmwareVersion, payload, length);
}

unsigned LiveInputTracker::versionPollFailed()
{
    ++m_failures;
    return m_failures > kQuietFailures ? DeviceLost : NoEvent;
}
