// The write jobs that send one block of the record with one command.
// Each copies what it sends under ioMutex when it starts, so a value the
// window is writing meanwhile is never sent half-written, and refuses a block
// that did not come from this board (see readGateOpen).
#include "usbhandlethread.h"

#include "commandframe.h"
#include "devicemodels.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr uint8_t kWrite = 1;
constexpr int kMaxRunMode = kModeCount - 1;
constexpr int kMaxLightStyle = 4;
constexpr unsigned long kColourSettleMs = 10;

} // namespace

void UsbHandleThread::logRefusal(const char *job, Refusal refusal, int value)
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NotRead:
        qDebug() << job << "refused: the block was not read from this board";
        break;
    case Refusal::RunModeOutOfRange:
        qDebug() << job << "refused: run_mod" << value << "is above" << kMaxRunMode;
        break;
    case Refusal::LightStyleOutOfRange:
        qDebug() << job << "refused: light style" << value << "is above" << kMaxLightStyle;
        break;
    }
}

void UsbHandleThread::sendUnlessRefused(Refusal refusal, int value, const char *job, uint8_t command,
                                        const uint8_t *payload, uint8_t length)
{
    logRefusal(job, refusal, value);
    const bool ok = refusal == Refusal::None && SendCommand(command, payload, length);
    report(ok ? EXEC_WRITE_OK : EXEC_WRITE_FAIL);
}

void UsbHandleThread::ThreadSetGlobalParam()
{
    if (refusedWhileUnconnected("ThreadSetGlobalParam", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[1 + 2 * kGlobalParamCount] = {kWrite};
    const Refusal refusal = editRecord([&] {
        LittleEndian::writeU16Array(payload + 1, globalParam, kGlobalParamCount);
        return readGateOpen(&UsbHandleThread::ThreadSetGlobalParam) ? Refusal::None : Refusal::NotRead;
    });
    sendUnlessRefused(refusal, 0, "ThreadSetGlobalParam", CMD_SYNC_GLOBAL_PARAM, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetKeyMap()
{
    if (refusedWhileUnconnected("ThreadSetKeyMap", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[2 + kKeyMapSize] = {kWrite};
    const Refusal refusal = editRecord([&] {
        const uint8_t mode = run_mod;
        payload[1] = mode;
        if (mode > kMaxRunMode)
            return Refusal::RunModeOutOfRange;
        std::memcpy(payload + 2, modeKeyMap[mode], kKeyMapSize);
        return readGateOpen(&UsbHandleThread::ThreadSetKeyMap) ? Refusal::None : Refusal::NotRead;
    });
    sendUnlessRefused(refusal, payload[1], "ThreadSetKeyMap", CMD_SYNC_KEY_MAP, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetRgb()
{
    if (refusedWhileUnconnected("ThreadSetRgb", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[2 + 2 * HsvColor::kWireSize] = {kWrite};
    uint16_t style = 0;
    const Refusal refusal = editRecord([&] {
        // The style names the colour entry: one beyond the table names none.
        style = globalParam[e_TurntableLightStyle];
        payload[1] = uint8_t(style);
        if (style > kMaxLightStyle)
            return Refusal::LightStyleOutOfRange;
        HsvColor::pairToWire(turntableColor[style], payload + 2);
        return readGateOpen(&UsbHandleThread::ThreadSetRgb) ? Refusal::None : Refusal::NotRead;
    });
    sendUnlessRefused(refusal, style, "ThreadSetRgb", CMD_SET_RGB, payload, sizeof payload);
    msleep(kColourSettleMs);
    finishJob();
}

void UsbHandleThread::ThreadSetLightBarColor()
{
    if (refusedWhileUnconnected("ThreadSetLightBarColor", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[1 + 2 * HsvColor::kWireSize] = {kWrite};
    HsvColor first;
    const Refusal refusal = editRecord([&] {
        HsvColor::pairToWire(lightBarColor, payload + 1);
        first = lightBarColor[0];
        return readGateOpen(&UsbHandleThread::ThreadSetLightBarColor) ? Refusal::None : Refusal::NotRead;
    });
    qDebug() << first.hue;        // fixed diagnostic
    qDebug() << first.saturation; // fixed diagnostic
    qDebug() << first.value;      // fixed diagnostic
    sendUnlessRefused(refusal, 0, "ThreadSetLightBarColor", CMD_SYNC_LIGHTBARCOLOR, payload, sizeof payload);
    msleep(kColourSettleMs);
    finishJob();
}

void UsbHandleThread::ThreadSetSleep()
{
    if (refusedWhileUnconnected("ThreadSetSleep", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[4] = {kWrite};
    uint8_t length = 2;
    const Refusal refusal = editRecord([&] {
        payload[1] = SleepUint;
        // These two boards keep their light-power switches with the sleep setting.
        if (modelHas(deviceKind, ModelTraits::LightPowerBytes)) {
            payload[2] = turntableLightPower;
            payload[3] = buttonLightPower;
            length = 4;
        }
        return readGateOpen(&UsbHandleThread::ThreadSetSleep) ? Refusal::None : Refusal::NotRead;
    });
    sendUnlessRefused(refusal, 0, "ThreadSetSleep", CMD_SYNC_SLEEP, payload, length);
    finishJob();
}

void UsbHandleThread::ThreadSetTurntableLevel()
{
    if (refusedWhileUnconnected("ThreadSetTurntableLevel", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[1 + kWeightLevelCount] = {kWrite};
    const Refusal refusal = editRecord([&] {
        std::memcpy(payload + 1, turnableWeightLevel, kWeightLevelCount);
        return readGateOpen(&UsbHandleThread::ThreadSetTurntableLevel) ? Refusal::None : Refusal::NotRead;
    });
    sendUnlessRefused(refusal, 0, "ThreadSetTurntableLevel", CMD_SYC_TURNTABLE_LEVEL, payload, sizeof payload);
    finishJob();
}

void UsbHandleThread::ThreadSetExtParam()
{
    if (refusedWhileUnconnected("ThreadSetExtParam", EXEC_WRITE_FAIL))
        return;
    uint8_t payload[1 + sizeof extParam] = {kWrite};
    editRecord([&] { std::memcpy(payload + 1, extParam, sizeof extParam); });
    const bool ok = SendCommand(CMD_SYNC_EXT_PARAM, payload, sizeof payload);
    report(ok ? EXEC_WRITE_OK : EXEC_WRITE_FAIL);
    finishJob();
}

void UsbHandleThread::ThreadSetRunRole()
{
    // The window gives a single board's worker this job without testing
    // isConnected, so it may come while the connect job still retries.
    if (refusedWhileUnconnected("ThreadSetRunRole", EXEC_ROLE_FAIL))
        return;
    uint8_t payload[2] = {kWrite};
    editRecord([&] { payload[1] = runRole; });
    const bool ok = SendCommand(CMD_SYNC_RUN_ROLE, payload, sizeof payload);
    report(ok ? EXEC_ROLE_OK : EXEC_ROLE_FAIL);
    finishJob();
}

void UsbHandleThread::ThreadSetRunMode()
{
    // It has no result to report; without a board the connect job goes on.
    if (refusedWhileUnconnected("ThreadSetRunMode", -1))
        return;
    uint8_t payload[2] = {kWrite};
    editRecord([&] { payload[1] = run_mod; });
    // The board restarts in the new mode and is found again by the next
    // scan, so the outcome is not looked at and nothing is reported.
    SendCommand(CMD_SYNC_RUN_MODE, payload, sizeof payload);
    stopRequested.store(true, std::memory_order_release);
}
