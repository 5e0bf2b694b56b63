#pragma once

#include "globalparamindex.h"
#include "hsvcolor.h"
#include "protocolsizes.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The in-memory copy of one board's configuration and connection state. A
// worker (UsbHandleThread) carries it as its first base after QThread, so
// the window reaches the fields as members of the worker. Multi-byte values
// are host order here and little-endian on the wire; texts are
// NUL-terminated and hold at most 63 characters.
//
// Sharing: the window writes the fields a job sends before it selects the
// job (the selection publishes them); live input, hold count, the
// light-power bytes, boardFlagSyncOff and the version texts written by the
// poll are guarded by the worker's ioMutex. isConnected, isLinked and the
// read mask are atomics because both threads write or read them freely.
struct DeviceConfigRecord
{
    DeviceConfigRecord() = default;
    DeviceConfigRecord(const DeviceConfigRecord &) = delete;
    DeviceConfigRecord &operator=(const DeviceConfigRecord &) = delete;

    static constexpr int kTextSize = 64;
    static constexpr int kLiveInputSize = 128;

    int32_t deviceKind = 0;
    QString devicePath;
    std::atomic<uint8_t> isConnected{0};
    std::atomic<uint8_t> isLinked{0};
    uint8_t liveInput[kLiveInputSize] = {};
    uint8_t liveInputSent[kLiveInputSize] = {};
    uint8_t liveInputShown[kLiveInputSize] = {};
    uint32_t holdCountShown = 0;
    uint32_t turntableHoldCount = 0;
    // The supply reading (bytes 40 and 41, high byte first) of the last
    // accepted poll reply long enough to hold it; 0 from each open. Kept
    // apart from liveInput, which the poll's start fills with 0xFF.
    uint16_t supplyReading = 0;
    uint8_t defaultSelector = 0;
    uint8_t boardFlagSyncOff = 1;
    uint8_t sessionKey[16] = {};
    uint8_t run_mod = 0;
    uint8_t runRole = 0;
    uint16_t globalParam[kGlobalParamCount] = {};
    uint8_t modeParamMask[kModeCount][kGlobalParamCount] = {};
    uint16_t modeParam[kModeCount][kGlobalParamCount] = {};
    uint16_t globalParamMax[kGlobalParamCount] = {};
    uint16_t globalParamMin[kGlobalParamCount] = {};
    uint8_t turnableWeightLevel[kWeightLevelCount] = {};
    uint8_t modeKeyMap[kModeCount][kKeyMapSize] = {};
    uint8_t SleepUint = 0;
    uint8_t turntableLightPower = 0;
    uint8_t buttonLightPower = 0;
    char firmwareVersion[kTextSize] = {};
    char mainBoardVersion[kTextSize] = {};
    uint8_t extParam[kExtParamSize] = {};
    HsvColor turntableColor[kLightStyleCount][kStyleColourCount] = {};
    HsvColor lightBarColor[kLightBarSlotCount] = {};

    // Which blocks the last read-all really brought (ReadMask bits); cleared
    // when a connect or a read-all starts.
    std::atomic<uint32_t> readMask{0};
    // Every command of the last read-all was accepted and it ran to its end.
    std::atomic<bool> readAllComplete{false};
    // An exchange of this session failed at the device itself (the write,
    // or a read error): hidraw's sign that the board has left. Cleared
    // when a device is taken for a new session.
    std::atomic<bool> deviceFailed{false};
    // The window numbers a job it selects by storing its cycle here right
    // before SetState; the job's results carry it in the ticket. SetState
    // takes it and resets it to 0, so unnumbered jobs carry 0.
    uint16_t jobCycle = 0;

    // Stores a reply text: the field is cleared, then at most 63 bytes of
    // `text` up to its first NUL are copied.
    static void storeText(char field[kTextSize], const uint8_t *text, int length);
};
