// The write jobs of several commands: a mode's parameters, the whole record,
// and the restore of factory defaults with its read-back.
#include "usbhandlethread.h"

#include "commandframe.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr uint8_t kWrite = 1;
constexpr int kMaxRunMode = kModeCount - 1;
constexpr int kModeParamPayload = 2 + 2 * kGlobalParamCount;   // 52
constexpr int kModeMaskPayload = 2 + kGlobalParamCount;        // 27

// A board may stall its replies while it writes its flash: a save without
// an echo is logged and does not change the job's result. False when the
// save never went out (a stop came first, or the device failed).
bool saveParams(UsbHandleThread &worker)
{
    if (worker.SendCommand(CMD_SAVE_PARAM, nullptr, 0))
        return true;
    qDebug() << "CMD_SAVE_PARAM ERROR";
    return worker.lastRequestWentOut();
}

void allParamError(const char *text)
{
    qDebug() << "UsbHandleThread::ThreadSetAllParam" << text; // fixed diagnostic
}

} // namespace

void UsbHandleThread::ThreadSetModeParam()
{
    if (refusedWhileUnconnected("ThreadSetModeParam", EXEC_WRITE_FAIL))
        return;
    uint8_t values[kModeParamPayload] = {kWrite};
    uint8_t mask[kModeMaskPayload] = {kWrite};
    const Refusal refusal = editRecord([&] {
        const uint8_t mode = run_mod;
        values[1] = mode;
        mask[1] = mode;
        if (mode > kMaxRunMode)
            return Refusal::RunModeOutOfRange;
        LittleEndian::writeU16Array(values + 2, modeParam[mode], kGlobalParamCount);
        std::memcpy(mask + 2, modeParamMask[mode], kGlobalParamCount);
        return readGateOpen(&UsbHandleThread::ThreadSetModeParam) ? Refusal::None : Refusal::NotRead;
    });
    logRefusal("ThreadSetModeParam", refusal, values[1]);
    const bool ok = refusal == Refusal::None && SendCommand(CMD_SYNC_GBLOBAL_MODE_PARAM, values, sizeof values)
        && SendCommand(CMD_SYNC_GBLOBAL_PARAM_MASK, mask, sizeof mask);
    const bool saved = ok && saveParams(*this);
    report(saved ? EXEC_WRITE_OK : EXEC_WRITE_FAIL);
    finishJob();
}

void UsbHandleThread::ThreadSetAllParam()
{
    struct Requests
    {
        uint8_t global[1 + 2 * kGlobalParamCount] = {kWrite};
        uint8_t values[kModeCount][kModeParamPayload] = {};
        uint8_t masks[kModeCount][kModeMaskPayload] = {};
        uint8_t levels[1 + kWeightLevelCount] = {kWrite};
        uint8_t sleep[2] = {kWrite};
        uint8_t runMode[2] = {kWrite};
    } r;
    if (refusedWhileUnconnected("ThreadSetAllParam", EXEC_WRITE_FAIL))
        return;
    const bool readable = editRecord([&] {
        LittleEndian::writeU16Array(r.global + 1, globalParam, kGlobalParamCount);
        for (int m = 0; m < kModeCount; ++m) {
            r.values[m][0] = kWrite;
            r.values[m][1] = uint8_t(m);
            LittleEndian::writeU16Array(r.values[m] + 2, modeParam[m], kGlobalParamCount);
            r.masks[m][0] = kWrite;
            r.masks[m][1] = uint8_t(m);
            std::memcpy(r.masks[m] + 2, modeParamMask[m], kGlobalParamCount);
        }
        std::memcpy(r.levels + 1, turnableWeightLevel, kWeightLevelCount);
        r.sleep[1] = SleepUint;
        r.runMode[1] = run_mod;
        return readGateOpen(&UsbHandleThread::ThreadSetAllParam);
    });

    const auto fail = [this](const char *log) {
        if (log)
            allParamError(log);
        report(EXEC_WRITE_FAIL);
        finishJob();
    };
    if (!readable) {
        qDebug() << "ThreadSetAllParam refused: the record was not read whole from this board";
        fail(nullptr);
        return;
    }
    if (!SendCommand(CMD_SYNC_GLOBAL_PARAM, r.global, sizeof r.global)) {
        fail(nullptr);
        return;
    }
    for (int m = 0; m < kModeCount; ++m) {
        if (!SendCommand(CMD_SYNC_GBLOBAL_MODE_PARAM, r.values[m], sizeof r.values[m])) {
            fail(" CMD_SYNC_GLOBAL_PARAM CMD_SYNC_GBLOBAL_MODE_PARAM error");
            return;
        }
    }
    for (int m = 0; m < kModeCount; ++m) {
        if (!SendCommand(CMD_SYNC_GBLOBAL_PARAM_MASK, r.masks[m], sizeof r.masks[m])) {
            fail(" CMD_SYNC_GLOBAL_PARAM error");
            return;
        }
    }
    // Sent whatever the kind of board.
    if (!SendCommand(CMD_SYC_TURNTABLE_LEVEL, r.levels, sizeof r.levels)) {
        fail(" CMD_SYNC_GLOBAL_PARAM error");
        return;
    }
    // Always the two-byte form.
    if (!SendCommand(CMD_SYNC_SLEEP, r.sleep, sizeof r.sleep)) {
        fail(" CMD_SYNC_SLEEP error");
        return;
    }
    if (!saveParams(*this)) {
        fail(nullptr);
        return;
    }
    // A board that takes a new run mode restarts and may not answer it.
    if (!SendCommand(CMD_SYNC_RUN_MODE, r.runMode, sizeof r.runMode) && !lastRequestWentOut()) {
        fail(" CMD_SYNC_RUN_MODE error");
        return;
    }
    report(EXEC_WRITE_OK);
    finishJob();
}

void UsbHandleThread::ThreadSetDefault()
{
    if (refusedWhileUnconnected("ThreadSetDefault", EXEC_WRITE_FAIL))
        return;
    uint8_t selector = 0;
    editRecord([&] { selector = defaultSelector; });
    if (!SendCommand(CMD_SET_DEFAULT, &selector, 1)) {
        report(EXEC_WRITE_FAIL);
        finishJob();
        return;
    }
    report(EXEC_WRITE_OK);
    // The board restored its values: read them all back. A read cut short
    // by a stop reports nothing more, the worker is ending.
    if (ThreadGetAllParam())
        report(EXEC_PARAMS_READ);
    finishJob();
}
