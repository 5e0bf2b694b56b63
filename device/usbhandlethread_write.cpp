// The write jobs that send one block of the record with one command.
// Each copies what it sends under ioMutex when it starts, so a value the
// window is writing meanwhile is never sent half-written, and refuses a block
// that did not come from this board (see readGateOpen).
#include "usbhandlethread.h"

#include "commandframe.h"
#include "devicekind.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr uint8_t kWrite = 1;
constexpr int kMaxRunMode = 5;
constexpr int kMaxLightStyle = 4;
constexpr unsigned long kColourSettleMs = 10;

} // namespace

void UsbHandleThread::sendIfRead(bool readable, const char *job, uint8_t command, const uint8_t *payload,
                                 uint8_t length)
{
    if (!readable)
        qDebug() << job << "refused: the block was not read from this board";
    const bool ok = readable && SendCommand(command, payload, length);
    report(ok ? EXEC_WRITE_OK : EXEC_WRITE_FAIL);
}

void UsbHandleThread::ThreadSetGlobalParam()
{
    uint8_t payload[1 + 2 * kGlobalParamCount] = {kWrite};
    const bool readable = withRecordLocked([&] {
        LittleEndian::writeU16Array(payload + 1, globalParam, kGlobalParamCount);
        return readGateOpen(&UsbHandleThread::ThreadSetGlobalParam);
    });
    sendIfRead(readable, "ThreadSetGlobalParam", CMD_SYNC_GLOBAL_PARAM, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetKeyMap()
{
    uint8_t payload[2 + kKeyMapSize] = {kWrite};
    const bool readable = withRecordLocked([&] {
        const uint8_t mode = run_mod;
        payload[1] = mode;
        if (mode > kMaxRunMode)
            return false;
        std::memcpy(payload + 2, modeKeyMap[mode], kKeyMapSize);
        return readGateOpen(&UsbHandleThread::ThreadSetKeyMap);
    });
    sendIfRead(readable, "ThreadSetKeyMap", CMD_SYNC_KEY_MAP, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetRgb()
{
    uint8_t payload[2 + 2 * HsvColor::kWireSize] = {kWrite};
    const bool readable = withRecordLocked([&] {
        // The style names the colour entry: one beyond the table names none.
        const uint16_t style = globalParam[e_TurntableLightStyle];
        payload[1] = uint8_t(style);
        if (style > kMaxLightStyle)
            return false;
        HsvColor::pairToWire(turntableColor[style], payload + 2);
        return readGateOpen(&UsbHandleThread::ThreadSetRgb);
    });
    sendIfRead(readable, "ThreadSetRgb", CMD_SET_RGB, payload, sizeof payload);
    msleep(kColourSettleMs);
    finishJob();
}

void UsbHandleThread::ThreadSetLightBarColor()
{
    uint8_t payload[1 + 2 * HsvColor::kWireSize] = {kWrite};
    HsvColor first;
    const bool readable = withRecordLocked([&] {
        HsvColor::pairToWire(lightBarColor, payload + 1);
        first = lightBarColor[0];
        return readGateOpen(&UsbHandleThread::ThreadSetLightBarColor);
    });
    qDebug() << first.hue;
    qDebug() << first.saturation;
    qDebug() << first.value;
    sendIfRead(readable, "ThreadSetLightBarColor", CMD_SYNC_LIGHTBARCOLOR, payload, sizeof payload);
    msleep(kColourSettleMs);
    finishJob();
}

void UsbHandleThread::ThreadSetSleep()
{
    uint8_t payload[4] = {kWrite};
    uint8_t length = 2;
    const bool readable = withRecordLocked([&] {
        payload[1] = SleepUint;
        // These two boards keep their light-power switches with the sleep setting.
        if (deviceKind == DEV_KESTRELVOX_PLUS || deviceKind == DEV_KESTRELVOX_ENTRY) {
            payload[2] = turntableLightPower;
            payload[3] = buttonLightPower;
            length = 4;
        }
        return readGateOpen(&UsbHandleThread::ThreadSetSleep);
    });
    sendIfRead(readable, "ThreadSetSleep", CMD_SYNC_SLEEP, payload, length);
    finishJob();
}

void UsbHandleThread::ThreadSetTurntableLevel()
{
    uint8_t payload[1 + kWeightLevelCount] = {kWrite};
    const bool readable = withRecordLocked([&] {
        std::memcpy(payload + 1, turnableWeightLevel, kWeightLevelCount);
        return readGateOpen(&UsbHandleThread::ThreadSetTurntableLevel);
    });
    sendIfRead(readable, "ThreadSetTurntableLevel", CMD_SYC_TURNTABLE_LEVEL, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetExtParam()
{
    uint8_t payload[1 + sizeof extParam] = {kWrite};
    withRecordLocked([&] { std::memcpy(payload + 1, extParam, sizeof extParam); });
    const bool ok = SendCommand(CMD_SYNC_EXT_PARAM, payload, sizeof payload);
    report(ok ? EXEC_WRITE_OK : EXEC_WRITE_FAIL);
    finishJob();
}

void UsbHandleThread::ThreadSetRunRole()
{
    uint8_t payload[2] = {kWrite};
    withRecordLocked([&] { payload[1] = runRole; });
    const bool ok = SendCommand(CMD_SYNC_RUN_ROLE, payload, sizeof payload);
    report(ok ? EXEC_ROLE_OK : EXEC_ROLE_FAIL);
    finishJob();
}

void UsbHandleThread::ThreadSetRunMode()
{
    uint8_t payload[2] = {kWrite};
    withRecordLocked([&] { payload[1] = run_mod; });
    // The board restarts in the new mode and is found again by the next
    // scan, so the outcome is not looked at and nothing is reported.
    SendCommand(CMD_SYNC_RUN_MODE, payload, sizeof payload);
    stopRequested.store(true, std::memory_order_release);
}
