#include "usbhandlethread.h"

#include "commandframe.h"
#include "devicemodels.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QDebug>

#include <cstring>

namespace {

// How a read-all reply is accepted before anything of it is stored, and
// what a refused one logs.
enum class FailureLog {
    Named,            // "<name> ERROR"
    NamedWithIndex,   // "<name> ERROR :" and the step's index
    Silent,           // nothing, not even a length error
};

struct ReadRule
{
    const char *name;     // the command's name in its fixed diagnostics
    int length;           // minimum payload length, or the exact one
    bool exact;
    bool status;          // payload byte 0 must be 0 (a refusal is silent)
    const char *lengthError = nullptr;   // default: name + " rev_len ERROR:"
    FailureLog failureLog = FailureLog::Named;
    int otherLength = -1;   // a second exact length that is accepted
};

constexpr ReadRule kGlobalRule{"CMD_SYNC_GLOBAL_PARAM", 1 + 2 * kGlobalParamCount, false, true};
constexpr ReadRule kBoundsRule{"CMD_SYNC_GLOBAL_PARAM_DEFAULT", 1 + 2 * kGlobalParamCount, false, true};
constexpr ReadRule kModeRule{"CMD_SYNC_GBLOBAL_MODE_PARAM", 2 + 2 * kGlobalParamCount, false, true};
constexpr ReadRule kMaskRule{"CMD_SYNC_GBLOBAL_PARAM_MASK", 2 + kGlobalParamCount, false, true};
constexpr ReadRule kRunModeRule{"CMD_SYNC_RUN_MODE", 2, true, false, "CMD_SYNC_RUN_MODE rev_len ERROR :"};
constexpr ReadRule kRunRoleRule{"CMD_SYNC_RUN_ROLE", 2, true, false};
constexpr ReadRule kVersionRule{"CMD_SYNC_VERSION", 0, false, false};
constexpr ReadRule kMainBoardRule{"CMD_SYNC_MAIN_BOARD_VERSION", 0, false, false};
constexpr ReadRule kLevelRule{"CMD_SYC_TURNTABLE_LEVEL", 1 + kWeightLevelCount, true, false};
constexpr ReadRule kLightBarRule{"CMD_SYNC_LIGHTBARCOLOR", 1 + kLightBarSlotCount * HsvColor::kWireSize, true, false};
constexpr ReadRule kKeyMapRule{"CMD_SYNC_KEY_MAP", 1 + kKeyMapSize, false, true};
constexpr ReadRule kRgbRule{"CMD_SET_RGB", 1 + kStyleColourCount * HsvColor::kWireSize, false, false, nullptr,
                            FailureLog::NamedWithIndex};
// Only a 1- or 3-byte reply is used; nothing is logged for this command.
constexpr ReadRule kSleepRule{"CMD_SYNC_SLEEP", 1, true, false, nullptr, FailureLog::Silent, 3};

constexpr uint8_t kMaxRunMode = kModeCount - 1;

struct Reply
{
    uint8_t bytes[kMaxReplyPayload] = {};
    int32_t length = 0;
};

// The request's payload: the read flag 0 and what follows it.
enum class Request {
    Nothing,    // no payload at all
    Flag,       // [0]
    Index,      // [0, index]
    One,        // [0, 1]
};

// One command of the read-all. It runs `count` times, for the index 0 to
// count - 1 (a mode, a bound or a light style), on the kinds it runs on.
struct ReadStep
{
    uint8_t command;
    const ReadRule &rule;
    Request request;
    int count;
    bool (*runsOn)(int deviceKind);   // nullptr: every kind
    // Stores an accepted reply (under ioMutex). False: byte 1 holds a value
    // the record cannot take; it is logged and nothing is stored.
    bool (*store)(DeviceConfigRecord &record, const Reply &reply, int index);
    uint32_t (*readBit)(int index);   // nullptr: the step marks no block
    // The text field logged once stored, if any.
    char (DeviceConfigRecord::*echo)[DeviceConfigRecord::kTextSize] = nullptr;
};

bool onLevelKinds(int kind)
{
    return modelHas(kind, ModelTraits::WeightLevels);
}
bool onLightBarKinds(int kind)
{
    return modelHas(kind, ModelTraits::LightBar);
}

const ReadStep kReadSteps[] = {
    {CMD_SYNC_GLOBAL_PARAM, kGlobalRule, Request::Flag, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         LittleEndian::readU16Array(r.bytes + 1, d.globalParam, kGlobalParamCount);
         return true;
     },
     [](int) { return ReadMask::kGlobal; }},
    {CMD_SYNC_GLOBAL_PARAM_DEFAULT, kBoundsRule, Request::Index, 2, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int bound) {
         LittleEndian::readU16Array(r.bytes + 1, bound == 0 ? d.globalParamMin : d.globalParamMax, kGlobalParamCount);
         return true;
     },
     [](int bound) { return bound == 0 ? ReadMask::kLowerBounds : ReadMask::kUpperBounds; }},
    {CMD_SYNC_GBLOBAL_MODE_PARAM, kModeRule, Request::Index, kModeCount, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int m) {
         // Byte 1 names the mode; the exchange took only a reply naming m.
         LittleEndian::readU16Array(r.bytes + 2, d.modeParam[m], kGlobalParamCount);
         return true;
     },
     ReadMask::modeParam},
    {CMD_SYNC_GBLOBAL_PARAM_MASK, kMaskRule, Request::Index, kModeCount, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int m) {
         std::memcpy(d.modeParamMask[m], r.bytes + 2, kGlobalParamCount);
         return true;
     },
     ReadMask::modeMask},
    {CMD_SYNC_RUN_MODE, kRunModeRule, Request::One, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         if (r.bytes[1] > kMaxRunMode)
             return false;
         d.run_mod = r.bytes[1];
         return true;
     },
     [](int) { return ReadMask::kRunMode; }},
    {CMD_SYNC_RUN_ROLE, kRunRoleRule, Request::One, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         d.runRole = r.bytes[1];
         return true;
     },
     [](int) { return ReadMask::kRunRole; }},
    {CMD_SYNC_VERSION, kVersionRule, Request::Nothing, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         DeviceConfigRecord::storeText(d.firmwareVersion, r.bytes, r.length);
         return true;
     },
     nullptr, &DeviceConfigRecord::firmwareVersion},
    {CMD_SYNC_MAIN_BOARD_VERSION, kMainBoardRule, Request::Nothing, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         DeviceConfigRecord::storeText(d.mainBoardVersion, r.bytes, r.length);
         return true;
     },
     nullptr, &DeviceConfigRecord::mainBoardVersion},
    {CMD_SYC_TURNTABLE_LEVEL, kLevelRule, Request::One, 1, onLevelKinds,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         std::memcpy(d.turnableWeightLevel, r.bytes + 1, kWeightLevelCount);
         return true;
     },
     [](int) { return ReadMask::kLevels; }},
    {CMD_SYNC_LIGHTBARCOLOR, kLightBarRule, Request::One, 1, onLightBarKinds,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         HsvColor::pairFromWire(r.bytes + 1, d.lightBarColor);
         return true;
     },
     [](int) { return ReadMask::kLightBar; }},
    {CMD_SYNC_KEY_MAP, kKeyMapRule, Request::Index, kModeCount, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int m) {
         std::memcpy(d.modeKeyMap[m], r.bytes + 1, kKeyMapSize);
         return true;
     },
     ReadMask::keyMap},
    {CMD_SET_RGB, kRgbRule, Request::Index, kLightStyleCount, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int s) {
         HsvColor::pairFromWire(r.bytes + 1, d.turntableColor[s]);
         return true;
     },
     ReadMask::colourStyle},
    {CMD_SYNC_SLEEP, kSleepRule, Request::Flag, 1, nullptr,
     [](DeviceConfigRecord &d, const Reply &r, int) {
         d.SleepUint = r.bytes[0];
         if (r.length == 3) {
             d.turntableLightPower = r.bytes[1];
             d.buttonLightPower = r.bytes[2];
         }
         return true;
     },
     [](int) { return ReadMask::kSleep; }},
};

enum class ReadOutcome { Accepted, Failed, Refused };

ReadOutcome readBlock(UsbHandleThread &worker, const ReadStep &step, int index, Reply *reply)
{
    const uint8_t payload[2] = {0, uint8_t(step.request == Request::One ? 1 : index)};
    const uint8_t length = step.request == Request::Nothing ? 0 : step.request == Request::Flag ? 1 : 2;
    if (!worker.SendCommand(step.command, payload, length, &reply->length, reply->bytes))
        return ReadOutcome::Failed;
    const ReadRule &rule = step.rule;
    const bool lengthOk = rule.exact ? reply->length == rule.length || reply->length == rule.otherLength
                                     : reply->length >= rule.length;
    if (!lengthOk) {
        if (rule.failureLog != FailureLog::Silent) {
            if (rule.lengthError)
                qDebug() << rule.lengthError << reply->length; // fixed diagnostic
            else
                qDebug() << (QByteArray(rule.name) + " rev_len ERROR:").constData() << reply->length; // fixed diagnostic
        }
        return ReadOutcome::Refused;
    }
    if (rule.status && reply->bytes[0] != 0)
        return ReadOutcome::Refused;
    return ReadOutcome::Accepted;
}

void logFailure(const ReadRule &rule, int index)
{
    if (rule.failureLog == FailureLog::Named)
        qDebug() << (QByteArray(rule.name) + " ERROR").constData(); // fixed diagnostic
    else if (rule.failureLog == FailureLog::NamedWithIndex)
        qDebug() << (QByteArray(rule.name) + " ERROR :").constData() << index; // fixed diagnostic
}

// One run of a step: the command, its acceptance, then the record stored in
// one short locked step and the block marked read. True when stored.
bool runReadStep(UsbHandleThread &worker, const ReadStep &step, int index)
{
    Reply reply;
    const ReadOutcome outcome = readBlock(worker, step, index, &reply);
    if (outcome == ReadOutcome::Failed)
        logFailure(step.rule, index);
    if (outcome != ReadOutcome::Accepted)
        return false;
    bool stored;
    {
        QMutexLocker lock(&worker.ioMutex);
        stored = step.store(worker, reply, index);
    }
    if (!stored) {
        qDebug() << (QByteArray(step.rule.name) + " ERROR").constData() << int(reply.bytes[1]); // fixed diagnostic
        return false;
    }
    if (step.readBit)
        worker.readMask.fetch_or(step.readBit(index), std::memory_order_acq_rel);
    if (step.echo)
        qDebug() << worker.*step.echo; // fixed diagnostic
    return true;
}

} // namespace

bool UsbHandleThread::ThreadGetAllParam()
{
    readMask.store(0, std::memory_order_release);
    readAllComplete.store(false, std::memory_order_release);
    bool complete = true;
    for (const ReadStep &step : kReadSteps) {
        if (step.runsOn && !step.runsOn(deviceKind))
            continue;
        for (int index = 0; index < step.count; ++index) {
            if (stopping())
                return false;
            if (!runReadStep(*this, step, index))
                complete = false;
        }
    }
    readAllComplete.store(complete, std::memory_order_release);
    return true;
}

void UsbHandleThread::ThreadReadAllParam()
{
    if (refusedWhileUnconnected("ThreadReadAllParam", -1))
        return;
    if (ThreadGetAllParam())
        report(EXEC_PARAMS_READ);
    finishJob();
}
