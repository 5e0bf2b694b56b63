// The board's answers to each command of the protocol.
#include "simulatedboard.h"

#include "checksum.h"
#include "firmwarefilebuilder.h"
#include "firmwareimage.h"
#include "firmwaretransferplan.h"
#include "globalparamindex.h"
#include "hsvcolor.h"
#include "littleendian.h"
#include "protocolsizes.h"
#include "restoreselector.h"

#include <cstring>

namespace {

constexpr int kMaxImageLength = FirmwareImage::kCapacity;
constexpr int kMaxChunk = FirmwareTransferPlan::kChunkSize;
constexpr int kLiveInputReply = kMaxReplyPayload;   // the whole live input

// Reply lengths: status, then the block (a mode block also echoes its mode).
constexpr int kParamsReply = 1 + 2 * kGlobalParamCount;       // 51
// Two leading bytes and 25 values of two bytes each give 2 + 50 = 52. A write [1, m, block] is
// laid out the same way, so answerModeParam() also takes this as the shortest write it accepts.
constexpr int kModeParamReply = 2 + 2 * kGlobalParamCount;    // 52
constexpr int kModeMaskReply = 2 + kGlobalParamCount;         // 27
// No mode echo here, unlike the mode blocks, so a reply is one byte shorter than the matching
// write: 51 against 2 + 50 = 52. This constant therefore cannot serve as the write's minimum
// length.
constexpr int kKeyMapReply = 1 + kKeyMapSize;                  // 51
constexpr int kColourReply = 1 + kStyleColourCount * HsvColor::kWireSize;   // 25
constexpr int kLevelsReply = 1 + kWeightLevelCount;            // 11

// N comes from the config array, so the number of values copied follows the field's type. The
// caller must leave room for 2 * N bytes at out; nothing here checks it.
template <size_t N>
void put16(uint8_t *out, const std::array<uint16_t, N> &values)
{
    LittleEndian::writeU16Array(out, values.data(), int(N));
}

// The mirror of put16(). It reads 2 * N bytes from in, so each caller first compares the request
// length with the full block size; a short write must not reach this point.
template <size_t N>
void get16(std::array<uint16_t, N> *values, const uint8_t *in)
{
    LittleEndian::readU16Array(in, values->data(), int(N));
}

template <size_t N>
void putBytes(uint8_t *out, const std::array<uint8_t, N> &values)
{
    std::memcpy(out, values.data(), N);
}

template <size_t N>
void getBytes(std::array<uint8_t, N> *values, const uint8_t *in)
{
    std::memcpy(values->data(), in, N);
}

// Decides in answerSleep() whether the light-power bytes are part of the sleep exchange, for reads
// and writes alike.
bool hasThreeByteSleep(DeviceKind kind)
{
    return kind == DEV_KESTRELVOX_PLUS || kind == DEV_KESTRELVOX_ENTRY;
}

// Status byte of a read by index: 0 when the board has the block.
uint8_t statusOf(bool known)
{
    return known ? 0 : 1;
}

} // namespace

// Chooses by device kind alone and keeps no state. answer() does not consult it, so the kind has
// to be checked before a command is dispatched. A DEV_FACTORY board is left with the five commands
// of the first group.
bool SimulatedBoard::commandSupported(uint8_t command) const
{
    switch (command) {
    case CMD_HANDSHAKE:
    case CMD_SYNC_VERSION:
    case CMD_UPDATE:
    case CMD_SYNC_RUN_ROLE:
    case CMD_SYNC_DEVICE_INFO:
        return true;
    case CMD_SYNC_MAIN_BOARD_VERSION:
    case CMD_SYNC_GLOBAL_PARAM:
    case CMD_SYNC_GBLOBAL_MODE_PARAM:
    case CMD_SYNC_GBLOBAL_PARAM_MASK:
    case CMD_SAVE_PARAM:
    case CMD_SYNC_RUN_MODE:
    case CMD_POLL_INPUT:
    case CMD_SYNC_GLOBAL_PARAM_DEFAULT:
    case CMD_SYNC_KEY_MAP:
    case CMD_SET_RGB:
    case CMD_SET_DEFAULT:
    case CMD_SYNC_SLEEP:
    case CMD_SYNC_EXT_PARAM:
        return m_kind != DEV_FACTORY;
    case CMD_SYC_TURNTABLE_LEVEL:
        return m_kind == DEV_DOUBLE || m_kind == DEV_SINGLE;
    case CMD_SYNC_LIGHTBARCOLOR:
        return m_kind == DEV_KESTRELVOX_PLUS;
    default:
        return false;
    }
}

// Writes the text as UTF-8 with a closing zero byte, which is counted in the returned length:
// "1.2" gives 4, an empty text gives 1.
int SimulatedBoard::putText(uint8_t *reply, const QString &text) const
{
    // One byte is held back for the closing zero, so the longest text fills the reply payload
    // exactly. The cut counts UTF-8 bytes, not characters.
    const QByteArray bytes = text.toUtf8().left(kMaxReplyPayload - 1);
    std::memcpy(reply, bytes.constData(), static_cast<size_t>(bytes.size()));
    reply[bytes.size()] = 0;
    return bytes.size() + 1;
}

// Payload length of the reply, or -1 when the board does not answer.
// n is the request's payload length; p holds at least 60 bytes.
int SimulatedBoard::answer(uint8_t command, const uint8_t *p, int n, uint8_t *reply,
                           FrameOutcome *outcome)
{
    // An empty request (n = 0) is neither read() nor write(), so answers that only test these two
    // fall through to their -1. The answers lock nothing themselves and change m_config directly,
    // relying on the caller's lock.
    const Request r{p, n};
    switch (command) {
    case CMD_HANDSHAKE: return answerHandshake(r);
    case CMD_SYNC_VERSION: return answerVersion(reply);
    case CMD_SYNC_MAIN_BOARD_VERSION: return putText(reply, m_mainBoardVersion);
    case CMD_UPDATE: return answerUpdate(p, n, outcome);
    case CMD_SYNC_GLOBAL_PARAM: return answerGlobalParam(r, reply);
    case CMD_SYNC_GBLOBAL_MODE_PARAM: return answerModeParam(r, reply);
    case CMD_SYNC_GBLOBAL_PARAM_MASK: return answerModeMask(r, reply);
    case CMD_SAVE_PARAM: return answerSave();
    case CMD_SYNC_RUN_MODE: return answerRunMode(r, reply, outcome);
    case CMD_SYNC_RUN_ROLE: return answerRunRole(r, reply);
    case CMD_POLL_INPUT: return answerPoll(r, reply);
    case CMD_SYNC_GLOBAL_PARAM_DEFAULT: return answerBounds(r, reply);
    case CMD_SYC_TURNTABLE_LEVEL: return answerLevels(r, reply);
    case CMD_SYNC_KEY_MAP: return answerKeyMap(r, reply);
    case CMD_SET_RGB: return answerRgb(r, reply);
    case CMD_SET_DEFAULT: return answerSetDefault(r);
    case CMD_SYNC_SLEEP: return answerSleep(r, reply);
    case CMD_SYNC_EXT_PARAM: return answerExtParam(r);
    case CMD_SYNC_LIGHTBARCOLOR: return answerLightBar(r, reply);
    case CMD_SYNC_DEVICE_INFO: return answerDeviceInfo(reply);
    default: return -1;
    }
}

// Both length and content must match the key set's block. Success returns 0, which is a reply
// without payload and not the same as -1, where the host hears nothing.
int SimulatedBoard::answerHandshake(const Request &r) const
{
    const auto &block = m_keys.kHandshakeBlock;
    if (r.n != int(block.size()) || std::memcmp(r.p, block.data(), block.size()) != 0)
        return -1;
    return 0;
}

// Every read is counted, also while the fault is off, because the count decides when the fault
// starts. With versionChangeFrom = 3 the first two reads return m_version and the third and later
// ones changedVersion; 0 turns this off.
int SimulatedBoard::answerVersion(uint8_t *reply)
{
    ++m_versionReads;
    const bool changed = m_faults.versionChangeFrom > 0 && m_versionReads >= m_faults.versionChangeFrom;
    return putText(reply, changed ? m_faults.changedVersion : m_version);
}

// A read leaves the status byte reply[0] as the caller passed it and fills the values from byte 1.
// A write replaces all 25 values or none: fewer than 51 bytes get no reply and change nothing.
int SimulatedBoard::answerGlobalParam(const Request &r, uint8_t *reply)
{
    if (r.read()) {
        put16(reply + 1, m_config.globalParam);
        return kParamsReply;
    }
    if (r.write() && r.n >= kParamsReply) {
        get16(&m_config.globalParam, r.p + 1);
        return 0;
    }
    return -1;
}

// Read [0, m]: status, m and the block. Write [1, m, block].
int SimulatedBoard::answerModeParam(const Request &r, uint8_t *reply)
{
    // Byte 1 is needed by reads and writes alike, so the length is tested before it is used.
    if (r.n < 2)
        return -1;
    const uint8_t m = r.p[1];
    if (r.read()) {
        // An unknown mode is still answered on a read, at full length, with status 1 and the block
        // bytes left untouched. On a write the same mode gets no reply. The range test also guards
        // the array index below.
        reply[0] = statusOf(m < kModeCount);
        reply[1] = m;
        if (m < kModeCount)
            put16(reply + 2, m_config.modeParam[m]);
        return kModeParamReply;
    }
    if (r.write() && m < kModeCount && r.n >= kModeParamReply) {
        get16(&m_config.modeParam[m], r.p + 2);
        return 0;
    }
    return -1;
}

// Follows answerModeParam() with one byte per parameter instead of two, hence 2 + 25 = 27 bytes
// both for the reply and for the shortest write.
int SimulatedBoard::answerModeMask(const Request &r, uint8_t *reply)
{
    if (r.n < 2)
        return -1;
    const uint8_t m = r.p[1];
    if (r.read()) {
        reply[0] = statusOf(m < kModeCount);
        reply[1] = m;
        if (m < kModeCount)
            putBytes(reply + 2, m_config.modeParamMask[m]);
        return kModeMaskReply;
    }
    if (r.write() && m < kModeCount && r.n >= kModeMaskReply) {
        getBytes(&m_config.modeParamMask[m], r.p + 2);
        return 0;
    }
    return -1;
}

// Only counts the request. Writes change m_config as soon as they arrive, so nothing is left to be
// copied here.
int SimulatedBoard::answerSave()
{
    ++m_saveCount;
    return 0;
}

// A new run mode restarts the board; the same one is only stored.
int SimulatedBoard::answerRunMode(const Request &r, uint8_t *reply, FrameOutcome *outcome)
{
    uint8_t &mode = m_config.runMode;
    if (r.read()) {
        reply[0] = 0;
        reply[1] = mode;
        return 2;
    }
    if (r.write() && r.n >= 2 && r.p[1] < kModeCount) {
        // The comparison has to come before the assignment, or a change would never be seen. From
        // mode 0, writing 2 asks for a restart; writing 2 again does not. The flag is only a
        // request to the bus, and the write still gets its reply.
        if (r.p[1] != mode)
            outcome->restart = true;
        mode = r.p[1];
        return 0;
    }
    return -1;
}

// Same exchange as the run mode, but a changed role does not ask for a restart. Roles from
// kSideCount up get no reply and leave the stored one.
int SimulatedBoard::answerRunRole(const Request &r, uint8_t *reply)
{
    uint8_t &role = m_config.runRole;
    if (r.read()) {
        reply[0] = 0;
        reply[1] = role;
        return 2;
    }
    if (r.write() && r.n >= 2 && r.p[1] < kSideCount) {
        role = r.p[1];
        return 0;
    }
    return -1;
}

// The payload must begin with the key set's poll token; bytes after it are ignored, whereas the
// handshake demands an exact length. The reply carries the live input from byte 0, with no status
// byte in front.
int SimulatedBoard::answerPoll(const Request &r, uint8_t *reply) const
{
    const auto &token = m_keys.kPollToken;
    if (r.n < int(token.size()) || std::memcmp(r.p, token.data(), token.size()) != 0)
        return -1;
    // m_mutex is already held here and a std::mutex must not be locked twice by one thread, hence
    // the Locked variant.
    putBytes(reply, liveInputLocked());
    return kLiveInputReply;
}

// Read only: [0, 0] the lower bounds, [0, 1] the upper ones.
int SimulatedBoard::answerBounds(const Request &r, uint8_t *reply) const
{
    if (!r.read() || r.n < 2)
        return -1;
    const uint8_t bound = r.p[1];
    // A bound of 2 or more is answered with status 1 and the full 51-byte length, but no values
    // are written.
    reply[0] = statusOf(bound < 2);
    if (bound < 2)
        put16(reply + 1, bound == 0 ? m_config.globalParamMin : m_config.globalParamMax);
    return kParamsReply;
}

// Reads and writes share one layout, a leading byte and then the levels, so kLevelsReply (11) is
// both the reply length and the shortest write.
int SimulatedBoard::answerLevels(const Request &r, uint8_t *reply)
{
    if (r.read()) {
        putBytes(reply + 1, m_config.weightLevels);
        return kLevelsReply;
    }
    if (r.write() && r.n >= kLevelsReply) {
        getBytes(&m_config.weightLevels, r.p + 1);
        return 0;
    }
    return -1;
}

// Read [0, m]: status and the map. Write [1, m, map].
int SimulatedBoard::answerKeyMap(const Request &r, uint8_t *reply)
{
    if (r.n < 2)
        return -1;
    const uint8_t m = r.p[1];
    if (r.read()) {
        reply[0] = statusOf(m < kModeCount);
        if (m < kModeCount)
            putBytes(reply + 1, m_config.modeKeyMap[m]);
        return kKeyMapReply;
    }
    // The write carries the mode byte that the reply omits, so it needs 2 + 50 = 52 bytes, one
    // more than kKeyMapReply.
    if (r.write() && m < kModeCount && r.n >= 2 + kKeyMapSize) {
        getBytes(&m_config.modeKeyMap[m], r.p + 2);
        return 0;
    }
    return -1;
}

// Read [0, s]: status and the style's colour pair. Write [1, s, pair].
int SimulatedBoard::answerRgb(const Request &r, uint8_t *reply)
{
    if (r.n < 2)
        return -1;
    const uint8_t s = r.p[1];
    if (r.read()) {
        reply[0] = statusOf(s < kLightStyleCount);
        if (s < kLightStyleCount)
            putBytes(reply + 1, m_config.turntableColor[s]);
        return kColourReply;
    }
    // The reply is 1 + 24 = 25 bytes; a write also names the style, so it needs 26, with the
    // colours starting at byte 2.
    if (r.write() && s < kLightStyleCount && r.n >= 1 + kColourReply) {
        getBytes(&m_config.turntableColor[s], r.p + 2);
        return 0;
    }
    return -1;
}

// The selector is recorded before it is tried, so lastDefaultSelector() also shows one that the
// board refused with no reply.
int SimulatedBoard::answerSetDefault(const Request &r)
{
    if (r.n < 1)
        return -1;
    m_lastDefaultSelector = r.p[0];
    return restoreDefaults(r.p[0]) ? 0 : -1;
}

// Kinds 1 and 2 keep the two light-power bytes beside the sleep unit.
int SimulatedBoard::answerSleep(const Request &r, uint8_t *reply)
{
    BoardConfig &c = m_config;
    if (r.read()) {
        // The sleep unit sits in byte 0 with no status byte before it. A write is shifted by one
        // because byte 0 holds the operation: reply [2, a, b] corresponds to request [1, 2, a, b].
        reply[0] = c.sleep;
        if (!hasThreeByteSleep(m_kind))
            return 1;
        reply[1] = c.turntableLightPower;
        reply[2] = c.buttonLightPower;
        return 3;
    }
    if (r.write() && r.n >= 2 && r.p[1] <= 3) {
        c.sleep = r.p[1];
        // The light-power bytes are taken only as a pair. A write of 2 or 3 bytes changes the
        // sleep unit alone, and other kinds ignore the extra bytes but still reply.
        if (r.n >= 4 && hasThreeByteSleep(m_kind)) {
            c.turntableLightPower = r.p[2];
            c.buttonLightPower = r.p[3];
        }
        return 0;
    }
    return -1;
}

// Write only: a read falls through to -1 and gets no reply.
int SimulatedBoard::answerExtParam(const Request &r)
{
    if (r.write() && r.n >= 1 + kExtParamSize) {
        getBytes(&m_config.extParam, r.p + 1);
        return 0;
    }
    return -1;
}

int SimulatedBoard::answerLightBar(const Request &r, uint8_t *reply)
{
    // Derived from the config array, so reply length and shortest write follow its size together.
    const int size = 1 + int(m_config.lightBarColor.size());
    if (r.read()) {
        putBytes(reply + 1, m_config.lightBarColor);
        return size;
    }
    if (r.write() && r.n >= size) {
        getBytes(&m_config.lightBarColor, r.p + 1);
        return 0;
    }
    return -1;
}

// The identity alone.
int SimulatedBoard::answerDeviceInfo(uint8_t *reply) const
{
    // Exactly kDeviceUidSize bytes are copied without a length test, so m_identity must hold at
    // least that many. No status byte precedes them.
    std::memcpy(reply, m_identity.constData(), kDeviceUidSize);
    return kDeviceUidSize;
}

// Start [1, length], chunk [2, offset, bytes], checksum [3, sum], finish [4].
// A refused step gets no reply and leaves the transfer where it was.
int SimulatedBoard::answerUpdate(const uint8_t *p, int n, FrameOutcome *outcome)
{
    if (n < 1)
        return -1;
    Receiver &r = m_receiver;
    switch (p[0]) {
    case 1: {
        if (n < 5)
            return -1;
        // The length is bounded before anything is stored, so a refused start leaves a running
        // transfer intact. Length 0 is accepted and can be finished at once.
        const uint32_t length = LittleEndian::readU32(p + 1);
        if (length > static_cast<uint32_t>(kMaxImageLength))
            return -1;
        // An accepted start discards a half-received image and its checksum result, so the host
        // can begin again at any time.
        r = Receiver();
        r.active = true;
        r.length = length;
        return 0;
    }
    case 2: {
        // Five bytes go before the data, the step and a four-byte offset: n = 6 carries one byte.
        const int chunk = n - 5;
        if (!r.active || chunk < 1 || chunk > kMaxChunk)
            return -1;
        const uint32_t offset = LittleEndian::readU32(p + 1);
        // Chunks must arrive in order without gaps. After 10 bytes only offset 10 is accepted, so
        // a repeated chunk at offset 0 gets no reply. As the offset equals the image size here,
        // the sum cannot wrap around.
        if (offset != static_cast<uint32_t>(r.image.size())
            || offset + static_cast<uint32_t>(chunk) > r.length)
            return -1;
        r.image.append(reinterpret_cast<const char *>(p + 5), chunk);
        return 0;
    }
    case 3:
        if (!r.active || n < 2 || static_cast<uint32_t>(r.image.size()) != r.length)
            return -1;
        if (p[1] != Checksum8(reinterpret_cast<const uint8_t *>(r.image.constData()), r.image.size()))
            return -1;
        // This stays valid until the finish: the image is already full, so a further chunk would
        // exceed the length and be refused.
        r.checksumOk = true;
        return 0;
    case 4: {
        if (!r.active || static_cast<uint32_t>(r.image.size()) != r.length)
            return -1;
        // A boot loader takes the image without a checksum step; so does an
        // empty transfer, which has nothing to check.
        const bool verified = r.checksumOk || r.length == 0 || m_version.contains(QLatin1String("BOOT"));
        if (!verified)
            return -1;
        // The image is copied out before the receiver is reset, since r refers to m_receiver.
        // After the reset no transfer is active, so a second finish gets no reply.
        m_receivedImage = r.image;
        r = Receiver();
        // A version set by the test wins; else an image that names its
        // version (FirmwareFileBuilder::simulatedImage) brings it along.
        const QString carried = FirmwareFileBuilder::versionInImage(m_receivedImage);
        if (!m_versionAfterUpdate.isEmpty())
            m_version = m_versionAfterUpdate;
        else if (!carried.isEmpty())
            m_version = carried;
        outcome->restart = true;
        return 0;
    }
    default:
        return -1;
    }
}

// Copies the selected part of m_defaults into m_config and leaves the defaults unchanged. It
// returns false for an unknown selector, having changed nothing, and answerSetDefault() turns that
// into silence.
bool SimulatedBoard::restoreDefaults(uint8_t selector)
{
    BoardConfig &c = m_config;
    const BoardConfig &d = m_defaults;
    auto restoreGlobal = [&](std::initializer_list<int> indices) {
        for (int i : indices)
            c.globalParam[static_cast<size_t>(i)] = d.globalParam[static_cast<size_t>(i)];
    };
    if (selector == RestoreSelector::kEverything) {
        // Run mode and role are the board's state, not settings.
        const uint8_t mode = c.runMode;
        // Mode and role are kept aside because the next assignment overwrites the whole config.
        const uint8_t role = c.runRole;
        c = d;
        c.runMode = mode;
        c.runRole = role;
        return true;
    }
    if (selector >= RestoreSelector::mode(0) && selector <= RestoreSelector::mode(kModeCount - 1)) {
        // The mode number is the distance from the first mode selector, so this relies on the mode
        // selectors being consecutive. The range test above keeps m below kModeCount.
        const size_t m = selector - RestoreSelector::mode(0);
        c.modeParam[m] = d.modeParam[m];
        c.modeParamMask[m] = d.modeParamMask[m];
        c.modeKeyMap[m] = d.modeKeyMap[m];
        return true;
    }
    switch (selector) {
    case RestoreSelector::kWeightLevels:
        c.weightLevels = d.weightLevels;
        return true;
    case RestoreSelector::kGlobalButtons:
        restoreGlobal({e_ReleaseTime, e_PressTime});
        return true;
    case RestoreSelector::kGlobalTurntable:
        restoreGlobal({e_TurntablReverseTimeInterval, e_TurntableHoldTime, e_TurntableResistanceHoldTime,
                       e_TurntableResolution, e_TurntableDeadZone, e_TurntableResDeadZone, e_TurnTableRotation,
                       e_TurntableReserveDeadZone, e_PWMReserveStopTime, e_PWMReserveStartTime,
                       e_PWMReserveStopNormalTime});
        return true;
    case RestoreSelector::kGlobalLights:
        restoreGlobal({e_ButtonBulbsEffect, e_ButtonBrightness, e_TurntableBrightness, e_TurntableLightStyle,
                       e_LightBarStyle});
        // Colours and light power are stored outside globalParam, so the index list above does not
        // reach them.
        c.turntableColor = d.turntableColor;
        c.lightBarColor = d.lightBarColor;
        c.turntableLightPower = d.turntableLightPower;
        c.buttonLightPower = d.buttonLightPower;
        return true;
    default:
        return false;
    }
}
