#include "usbhandlethread.h"

#include "commandframe.h"
#include "devicekind.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QDebug>

#include <cstring>
#include <initializer_list>

namespace {

// How a read-all reply is accepted before anything of it is stored.
struct ReadRule
{
    const char *name;
    int length;           // minimum payload length, or the exact one
    bool exact;
    bool status;          // payload byte 0 must be 0 (a refusal is silent)
    const char *lengthError = nullptr;   // default: name + " rev_len ERROR:"
};

struct Reply
{
    uint8_t bytes[kMaxReplyPayload] = {};
    int32_t length = 0;
};

enum class ReadOutcome { Accepted, Failed, Refused };

ReadOutcome readBlock(UsbHandleThread &worker, uint8_t command, std::initializer_list<uint8_t> request,
                      const ReadRule &rule, Reply *reply)
{
    uint8_t payload[4] = {};
    int n = 0;
    for (uint8_t byte : request)
        payload[n++] = byte;
    if (!worker.SendCommand(command, payload, uint8_t(n), &reply->length, reply->bytes))
        return ReadOutcome::Failed;
    const bool lengthOk = rule.exact ? reply->length == rule.length : reply->length >= rule.length;
    if (!lengthOk) {
        if (rule.lengthError)
            qDebug() << rule.lengthError << reply->length;
        else
            qDebug() << (QByteArray(rule.name) + " rev_len ERROR:").constData() << reply->length;
        return ReadOutcome::Refused;
    }
    if (rule.status && reply->bytes[0] != 0)
        return ReadOutcome::Refused;
    return ReadOutcome::Accepted;
}

// A failed command logs "<name> ERROR" and the sequence goes on.
bool accepted(ReadOutcome outcome, const char *name)
{
    if (outcome == ReadOutcome::Failed)
        qDebug() << (QByteArray(name) + " ERROR").constData();
    return outcome == ReadOutcome::Accepted;
}

constexpr ReadRule kGlobalRule{"CMD_SYNC_GLOBAL_PARAM", 51, false, true};
constexpr ReadRule kBoundsRule{"CMD_SYNC_GLOBAL_PARAM_DEFAULT", 51, false, true};
constexpr ReadRule kModeRule{"CMD_SYNC_GBLOBAL_MODE_PARAM", 52, false, true};
constexpr ReadRule kMaskRule{"CMD_SYNC_GBLOBAL_PARAM_MASK", 27, false, true};
constexpr ReadRule kRunModeRule{"CMD_SYNC_RUN_MODE", 2, true, false, "CMD_SYNC_RUN_MODE rev_len ERROR :"};
constexpr ReadRule kRunRoleRule{"CMD_SYNC_RUN_ROLE", 2, true, false};
constexpr ReadRule kVersionRule{"CMD_SYNC_VERSION", 0, false, false};
constexpr ReadRule kMainBoardRule{"CMD_SYNC_MAIN_BOARD_VERSION", 0, false, false};
constexpr ReadRule kLevelRule{"CMD_SYC_TURNTABLE_LEVEL", 11, true, false};
constexpr ReadRule kLightBarRule{"CMD_SYNC_LIGHTBARCOLOR", 25, true, false};
constexpr ReadRule kKeyMapRule{"CMD_SYNC_KEY_MAP", 51, false, true};
constexpr ReadRule kRgbRule{"CMD_SET_RGB", 25, false, false};

constexpr uint8_t kMaxRunMode = 5;

} // namespace

bool UsbHandleThread::ThreadGetAllParam()
{
    readMask.store(0, std::memory_order_release);
    readAllComplete.store(false, std::memory_order_release);
    bool complete = true;
    Reply r;
    // Each accepted block is stored in one short locked step, then marked read.
    const auto stored = [this](uint32_t bit, auto &&store) {
        withRecordLocked(store);
        readMask.fetch_or(bit, std::memory_order_acq_rel);
    };

    if (stopping())
        return false;
    if (accepted(readBlock(*this, CMD_SYNC_GLOBAL_PARAM, {0}, kGlobalRule, &r), kGlobalRule.name))
        stored(ReadMask::kGlobal, [&] { LittleEndian::readU16Array(r.bytes + 1, globalParam, kGlobalParamCount); });
    else
        complete = false;

    for (uint8_t bound = 0; bound < 2; ++bound) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYNC_GLOBAL_PARAM_DEFAULT, {0, bound}, kBoundsRule, &r), kBoundsRule.name)) {
            uint16_t *target = bound == 0 ? globalParamMin : globalParamMax;
            stored(bound == 0 ? ReadMask::kLowerBounds : ReadMask::kUpperBounds,
                   [&] { LittleEndian::readU16Array(r.bytes + 1, target, kGlobalParamCount); });
        } else {
            complete = false;
        }
    }

    for (uint8_t m = 0; m < kModeCount; ++m) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYNC_GBLOBAL_MODE_PARAM, {0, m}, kModeRule, &r), kModeRule.name))
            stored(ReadMask::modeParam(m), [&] { LittleEndian::readU16Array(r.bytes + 2, modeParam[m], kGlobalParamCount); });
        else
            complete = false;
    }

    for (uint8_t m = 0; m < kModeCount; ++m) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYNC_GBLOBAL_PARAM_MASK, {0, m}, kMaskRule, &r), kMaskRule.name))
            stored(ReadMask::modeMask(m), [&] { std::memcpy(modeParamMask[m], r.bytes + 2, kGlobalParamCount); });
        else
            complete = false;
    }

    if (stopping())
        return false;
    if (accepted(readBlock(*this, CMD_SYNC_RUN_MODE, {0, 1}, kRunModeRule, &r), kRunModeRule.name)) {
        if (r.bytes[1] <= kMaxRunMode) {
            stored(ReadMask::kRunMode, [&] { run_mod = r.bytes[1]; });
        } else {
            qDebug() << "CMD_SYNC_RUN_MODE ERROR" << int(r.bytes[1]);
            complete = false;
        }
    } else {
        complete = false;
    }

    if (stopping())
        return false;
    if (accepted(readBlock(*this, CMD_SYNC_RUN_ROLE, {0, 1}, kRunRoleRule, &r), kRunRoleRule.name))
        stored(ReadMask::kRunRole, [&] { runRole = r.bytes[1]; });
    else
        complete = false;

    if (stopping())
        return false;
    if (accepted(readBlock(*this, CMD_SYNC_VERSION, {}, kVersionRule, &r), kVersionRule.name)) {
        withRecordLocked([&] { storeText(firmwareVersion, r.bytes, r.length); });
        qDebug() << firmwareVersion;
    } else {
        complete = false;
    }

    if (stopping())
        return false;
    if (accepted(readBlock(*this, CMD_SYNC_MAIN_BOARD_VERSION, {}, kMainBoardRule, &r), kMainBoardRule.name)) {
        withRecordLocked([&] { storeText(mainBoardVersion, r.bytes, r.length); });
        qDebug() << mainBoardVersion;
    } else {
        complete = false;
    }

    if (deviceKind == DEV_DOUBLE || deviceKind == DEV_SINGLE) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYC_TURNTABLE_LEVEL, {0, 1}, kLevelRule, &r), kLevelRule.name))
            stored(ReadMask::kLevels, [&] { std::memcpy(turnableWeightLevel, r.bytes + 1, kWeightLevelCount); });
        else
            complete = false;
    }

    if (deviceKind == DEV_KESTRELVOX_PLUS) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYNC_LIGHTBARCOLOR, {0, 1}, kLightBarRule, &r), kLightBarRule.name))
            stored(ReadMask::kLightBar, [&] { HsvColor::pairFromWire(r.bytes + 1, lightBarColor); });
        else
            complete = false;
    }

    for (uint8_t m = 0; m < kModeCount; ++m) {
        if (stopping())
            return false;
        if (accepted(readBlock(*this, CMD_SYNC_KEY_MAP, {0, m}, kKeyMapRule, &r), kKeyMapRule.name))
            stored(ReadMask::keyMap(m), [&] { std::memcpy(modeKeyMap[m], r.bytes + 1, kKeyMapSize); });
        else
            complete = false;
    }

    for (uint8_t s = 0; s < kLightStyleCount; ++s) {
        if (stopping())
            return false;
        const ReadOutcome outcome = readBlock(*this, CMD_SET_RGB, {0, s}, kRgbRule, &r);
        if (outcome == ReadOutcome::Accepted) {
            stored(ReadMask::colourStyle(s), [&] { HsvColor::pairFromWire(r.bytes + 1, turntableColor[s]); });
        } else {
            if (outcome == ReadOutcome::Failed)
                qDebug() << "CMD_SET_RGB ERROR :" << int(s);
            complete = false;
        }
    }

    if (stopping())
        return false;
    // Only a 1- or 3-byte reply is used; nothing is logged for this command.
    const uint8_t sleepRead[1] = {0};
    if (SendCommand(CMD_SYNC_SLEEP, sleepRead, 1, &r.length, r.bytes)
        && (r.length == 1 || r.length == 3)) {
        stored(ReadMask::kSleep, [&] {
            SleepUint = r.bytes[0];
            if (r.length == 3) {
                turntableLightPower = r.bytes[1];
                buttonLightPower = r.bytes[2];
            }
        });
    } else {
        complete = false;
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
