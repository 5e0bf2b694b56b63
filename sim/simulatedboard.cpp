/*
 * Plays the device side of the protocol. handleFrame() decrypts a request unless it is a plain
 * one, logs it, applies the faults, gets the payload from answer(), then builds, logs and encrypts
 * the reply. The other public methods inspect or change the same state, also from other threads;
 * m_mutex makes each such call and each frame one undivided step. Methods ending in Locked expect
 * the mutex to be held already, as it cannot be taken twice.
 */
#include "simulatedboard.h"

#include "aes.h"
#include "checksum.h"
#include "globalparamindex.h"
#include "simkeys.h"

#include <algorithm>
#include <cstring>

// Byte 0 counts bytes 1 and 2 plus the payload, which starts at byte 3: 42 means 40 payload bytes.
// The clamp turns a byte 0 below 2 into an empty payload and keeps a too large one within bounds.
QByteArray LoggedFrame::payload() const
{
    const int n = std::clamp(static_cast<int>(bytes[0]) - 2, 0, kMaxReplyPayload);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()) + 3, n);
}

SimulatedBoard::SimulatedBoard(DeviceKind kind, uint8_t role, const QByteArray &identity)
    : m_kind(kind)
    , m_identity(identity.left(kDeviceUidSize).leftJustified(kDeviceUidSize, '\0'))
    , m_config(BoardConfig::defaults(kind, role))
    , m_defaults(m_config)
{
    setKeys(SimKeys::keySet());
    m_liveInput[40] = 0x01;   // supply reading 500
    m_liveInput[41] = 0xF4;
    // Seeds the random bytes from the padded identity, so boards of equal identity produce the
    // same sequence.
    uint32_t seed = 0x9E3779B9u;
    for (char c : m_identity)
        seed = seed * 31u + static_cast<uint8_t>(c);
    m_random = seed;
}

void SimulatedBoard::setKeys(const ProtocolKeySet &keys)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys = keys;
    // The session key is the handshake block encrypted in place with the handshake key. The cipher
    // must be expanded last, from the finished key.
    std::memcpy(m_sessionKey.data(), keys.kHandshakeBlock.data(), m_sessionKey.size());
    AES(keys.kHandshakeKey.data()).EncryptBlock(m_sessionKey.data());
    m_sessionCipher.ExpandKey(m_sessionKey.data());
}

QByteArray SimulatedBoard::identity() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_identity;
}

QString SimulatedBoard::version() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_version;
}

void SimulatedBoard::setVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
}

QString SimulatedBoard::mainBoardVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainBoardVersion;
}

void SimulatedBoard::setMainBoardVersion(const QString &version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mainBoardVersion = version;
}

BoardConfig SimulatedBoard::config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

void SimulatedBoard::setConfig(const BoardConfig &config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

BoardConfig SimulatedBoard::defaults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_defaults;
}

int SimulatedBoard::saveCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saveCount;
}

uint8_t SimulatedBoard::lastDefaultSelector() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastDefaultSelector;
}

std::array<uint8_t, kMaxReplyPayload> SimulatedBoard::liveInput() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return liveInputLocked();
}

std::array<uint8_t, kMaxReplyPayload> SimulatedBoard::liveInputLocked() const
{
    // Works on a copy: for these two kinds the light powers cover bytes 39 and 40, and byte 40 is
    // also the high byte of the supply reading, which m_liveInput keeps.
    std::array<uint8_t, kMaxReplyPayload> block = m_liveInput;
    if (m_kind == DEV_KESTRELVOX_PLUS || m_kind == DEV_KESTRELVOX_ENTRY) {
        block[39] = m_config.turntableLightPower;
        block[40] = m_config.buttonLightPower;
    }
    return block;
}

void SimulatedBoard::setLiveInputByte(int index, uint8_t value)
{
    if (index < 0 || index >= static_cast<int>(m_liveInput.size()))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_liveInput[static_cast<size_t>(index)] = value;
}

void SimulatedBoard::setKey(int byteIndex, bool pressed)
{
    if (byteIndex < 0 || byteIndex > 11)
        return;
    // No lock here, because setLiveInputByte() takes it.
    setLiveInputByte(byteIndex, pressed ? 1 : 0);
}

void SimulatedBoard::setTurntable(uint8_t motion, uint8_t position)
{
    // Both bytes change under one lock, so a reader never gets a new motion with an old position.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_liveInput[21] = motion;
    m_liveInput[22] = position;
}

// The counter and the supply reading go high byte first, so they are packed
// here by hand: device/littleendian.h packs only the little-endian blocks.
void SimulatedBoard::setCounter(uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example 1040 is 0x0410, stored as 4 and 16.
    m_liveInput[25] = static_cast<uint8_t>(value >> 8);
    m_liveInput[26] = static_cast<uint8_t>(value);
}

void SimulatedBoard::setBoardWeightChange(bool changed, uint8_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With `changed` false only these two bytes are updated; a level kept by an earlier call stays
    // in the configuration.
    m_liveInput[29] = changed ? 1 : 0;
    m_liveInput[30] = level;
    // A board that changed its weight itself keeps the level for its run
    // mode, no longer taken from the global setting.
    if (changed && m_config.runMode < m_config.modeParam.size()) {
        m_config.modeParam[m_config.runMode][e_TurnTableRotation] = level;
        m_config.modeParamMask[m_config.runMode][e_TurnTableRotation] = 0;
    }
}

void SimulatedBoard::setSupplyReading(uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // For example 2300 is 0x08FC, stored as 8 and 252.
    m_liveInput[40] = static_cast<uint8_t>(value >> 8);
    m_liveInput[41] = static_cast<uint8_t>(value);
}

void SimulatedBoard::setLightPower(uint8_t turntable, uint8_t button)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config.turntableLightPower = turntable;
    m_config.buttonLightPower = button;
}

QByteArray SimulatedBoard::receivedImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receivedImage;
}

bool SimulatedBoard::transferInProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receiver.active;
}

void SimulatedBoard::setVersionAfterUpdate(const QString &version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_versionAfterUpdate = version;
}

int SimulatedBoard::restartDelayMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restartDelayMs;
}

void SimulatedBoard::setRestartDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_restartDelayMs = std::max(0, ms);
}

int SimulatedBoard::restartCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restartCount;
}

BoardFaults SimulatedBoard::faults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

void SimulatedBoard::setFaults(const BoardFaults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

// Replaces the fault held for this command. Command -1 sets the fallback for commands without a
// fault of their own.
void SimulatedBoard::setReplyFault(int command, const ReplyFault &fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyFaults[command] = fault;
}

void SimulatedBoard::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = BoardFaults();
    m_replyFaults.clear();
}

QList<LoggedFrame> SimulatedBoard::frameLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameLog.toList();
}

QList<LoggedFrame> SimulatedBoard::replyLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replyLog.toList();
}

QList<uint8_t> SimulatedBoard::receivedCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameLog.commands();
}

void SimulatedBoard::clearFrameLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameLog.clear();
    m_replyLog.clear();
}

void SimulatedBoard::setLogCapacity(int frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least one frame; a negative count would become a huge size_t.
    m_frameLog.setCapacity(size_t(std::max(frames, 1)));
    m_replyLog.setCapacity(size_t(std::max(frames, 1)));
}

void SimulatedBoard::powerCycle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops only a transfer in progress; configuration, keys, faults and logs stay.
    m_receiver = Receiver();
}

bool SimulatedBoard::isPlainRequest(const std::array<uint8_t, kFrameSize> &f) const
{
    // The two plain requests are recognised by their layout and checksum; any
    // other frame is taken as encrypted.
    const bool challenge = f[1] == CMD_HANDSHAKE && f[0] == 42;
    const bool poll = f[1] == CMD_POLL_INPUT && f[0] == 9;
    // The length is tested first, so the checksum runs over 42 or 9 bytes and cannot read past the
    // frame.
    return (challenge || poll) && Checksum8(f.data() + 1, f[0]) == f[kFrameSize - 1];
}

ReplyFault SimulatedBoard::takeReplyFaultLocked(uint8_t command, bool readRequest, bool writeRequest)
{
    auto it = m_replyFaults.find(command);
    if (it == m_replyFaults.end())
        it = m_replyFaults.find(-1);
    if (it == m_replyFaults.end())
        return ReplyFault();
    // Copied before the count changes, since erasing the entry below would destroy it.
    const ReplyFault fault = it->second;
    // A request the filter lets through does not use up the count, and the -1 fallback is not
    // tried for it either.
    if ((fault.readsOnly && !readRequest) || (fault.writesOnly && !writeRequest))
        return ReplyFault();
    // A counted fault ends with the last request it hits.
    if (fault.count > 0 && --it->second.count == 0)
        m_replyFaults.erase(it);
    return fault;
}

uint8_t SimulatedBoard::nextRandom()
{
    m_random = m_random * 1103515245u + 12345u;
    return static_cast<uint8_t>(m_random >> 16);
}

FrameOutcome SimulatedBoard::handleFrame(const uint8_t *data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FrameOutcome outcome;
    std::array<uint8_t, kFrameSize> f{};
    // A short frame is filled up with zeros and a long one cut.
    std::memcpy(f.data(), data, static_cast<size_t>(std::clamp(length, 0, kFrameSize)));

    // Counts every frame, including those dropped below. The first is 1, so a fault number of 0
    // never matches.
    const int frameNumber = ++m_framesReceived;
    // Must be decided on the raw bytes, before decryption changes them.
    const bool plain = isPlainRequest(f);
    if (!plain)
        m_sessionCipher.Decrypt(f.data(), kFrameSize);
    // Logged decrypted and before any check, so the log also shows frames that get no answer.
    LoggedFrame logged;
    logged.bytes = f;
    logged.at = std::chrono::steady_clock::now();
    m_frameLog.append(logged);

    if (m_faults.disconnectAfterFrame == frameNumber || (m_faults.disconnectOnCommand >= 0 && f[1] == m_faults.disconnectOnCommand)) {
        outcome.disconnect = true;
        return outcome;
    }
    if (m_faults.refuseCommandNumber == frameNumber)
        return outcome;

    const int L = f[0];
    const uint8_t command = f[1];
    // L counts from byte 1: at least the command and the byte after it, and at most up to the byte
    // before the checksum.
    if (L < 2 || L > kFrameSize - 2 || Checksum8(f.data() + 1, L) != f[kFrameSize - 1])
        return outcome;
    // The challenge and the poll are only taken plain, everything else only encrypted.
    if (plain != (command == CMD_HANDSHAKE || command == CMD_POLL_INPUT))
        return outcome;

    // With L = 2 there is no payload, so the request counts as a write.
    const bool readRequest = L >= 3 && f[3] == 0;
    // Taken after the checks above, so a malformed frame does not use up a counted fault.
    ReplyFault fault = takeReplyFaultLocked(command, readRequest, !readRequest);
    if (fault.noReply || (command == CMD_SAVE_PARAM && m_faults.noSaveReply))
        return outcome;

    uint8_t payload[kMaxReplyPayload] = {};
    int n = 0;
    // A refused write never reaches answer(), so the board keeps its state; n = 1 makes room for
    // the status set below.
    const bool refused = fault.writesOnly && fault.status >= 0;
    if (refused)
        n = 1;
    else if (commandSupported(command))
        n = answer(command, f.data() + 3, L - 2, payload, &outcome);
    else if (!m_faults.echoMissingCommands)
        return outcome;
    if (n < 0)
        return outcome;
    if (outcome.restart)
        ++m_restartCount;

    if (fault.echoOnly)
        n = 0;
    // Overrides echoOnly: with both set and a length of 5, five bytes are sent. A status fault
    // then still forces at least one byte.
    if (fault.payloadLength >= 0)
        n = std::min(fault.payloadLength, kMaxReplyPayload);
    if (fault.status >= 0) {
        n = std::max(n, 1);
        payload[0] = static_cast<uint8_t>(fault.status);
    }

    std::array<uint8_t, kFrameSize> &r = outcome.reply;
    r[0] = static_cast<uint8_t>(n + 2);
    // Flipping one bit guarantees a byte that differs from the command.
    r[1] = fault.wrongEcho ? static_cast<uint8_t>(command ^ 0x40) : command;
    if (command == CMD_HANDSHAKE)
        r[2] = m_faults.wrongChallengeRandom ? static_cast<uint8_t>(f[2] ^ 0x5A) : f[2];
    else
        r[2] = nextRandom();
    std::memcpy(r.data() + 3, payload, static_cast<size_t>(n));
    // A payload that reaches the last byte takes the checksum's place, so none is written.
    if (n + 2 <= kFrameSize - 2)
        r[kFrameSize - 1] = Checksum8(r.data() + 1, n + 2);
    // Comes after the checksum, which therefore still covers the real length.
    if (fault.byte0 >= 0)
        r[0] = static_cast<uint8_t>(fault.byte0);

    // Logged before encryption, so replyLog() is readable like frameLog().
    LoggedFrame sent;
    sent.bytes = r;
    sent.at = std::chrono::steady_clock::now();
    m_replyLog.append(sent);
    if (!isPlainCommand(command))
        m_sessionCipher.Encrypt(r.data(), kFrameSize);
    outcome.replied = true;
    // Only reported to the caller; waiting here would hold the mutex and block the other methods.
    outcome.delayMs = std::max(0, fault.delayMs);
    return outcome;
}
