#pragma once

#include "aes.h"
#include "boardconfig.h"
#include "boardfaults.h"
#include "commandframe.h"
#include "devicekind.h"
#include "protocolkeys.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// One frame as the board saw it (request, decrypted) or sent it (reply,
// before encryption).
struct LoggedFrame
{
    std::array<uint8_t, kFrameSize> bytes{};
    std::chrono::steady_clock::time_point at;   // when the board took or sent it
    uint8_t command() const { return bytes[1]; }
    int length() const { return bytes[0]; }
    // The payload bytes 3..L (at most 61).
    QByteArray payload() const;
};

// The newest frames of a log, oldest first: a board that runs for a day
// keeps a bounded log.
class FrameRing
{
public:
    explicit FrameRing(size_t capacity) : m_capacity(std::max<size_t>(capacity, 1)) {}

    void append(const LoggedFrame &frame)
    {
        if (m_frames.size() < m_capacity) {
            m_frames.push_back(frame);
            return;
        }
        m_frames[m_oldest] = frame;
        m_oldest = (m_oldest + 1) % m_frames.size();
    }
    void clear()
    {
        m_frames.clear();
        m_frames.shrink_to_fit();
        m_oldest = 0;
    }
    // Keeps the newest frames that fit.
    void setCapacity(size_t capacity)
    {
        const QList<LoggedFrame> kept = toList();
        clear();
        m_capacity = std::max<size_t>(capacity, 1);
        for (int i = std::max(0, int(kept.size()) - int(m_capacity)); i < kept.size(); ++i)
            append(kept.at(i));
    }
    QList<LoggedFrame> toList() const
    {
        QList<LoggedFrame> list;
        list.reserve(int(m_frames.size()));
        for (size_t i = 0; i < m_frames.size(); ++i)
            list.append(m_frames[(m_oldest + i) % m_frames.size()]);
        return list;
    }
    QList<uint8_t> commands() const
    {
        QList<uint8_t> list;
        list.reserve(int(m_frames.size()));
        for (size_t i = 0; i < m_frames.size(); ++i)
            list.append(m_frames[(m_oldest + i) % m_frames.size()].command());
        return list;
    }

private:
    std::vector<LoggedFrame> m_frames;
    size_t m_oldest = 0;   // once full, the next to be overwritten
    size_t m_capacity;
};

// What the bus does after the board handled a frame.
struct FrameOutcome
{
    bool replied = false;
    std::array<uint8_t, kFrameSize> reply{};   // on the wire (encrypted unless plain)
    int delayMs = 0;
    bool restart = false;       // leave the bus and come back with a new path
    bool disconnect = false;    // leave the bus for good (until plugged in again)
};

// The firmware side of the board protocol. Thread-safe: the bus calls
// handleFrame() from host threads while a test changes state from its own.
// Every getter returns a copy.
class SimulatedBoard
{
public:
    SimulatedBoard(DeviceKind kind, uint8_t role, const QByteArray &identity);
    ~SimulatedBoard() = default;
    SimulatedBoard(const SimulatedBoard &) = delete;
    SimulatedBoard &operator=(const SimulatedBoard &) = delete;

    // --- identity -----------------------------------------------------------
    DeviceKind kind() const { return m_kind; }
    QByteArray identity() const;                     // 12 bytes, device-information bytes 0..11
    QString version() const;                         // CMD_SYNC_VERSION text
    void setVersion(const QString &version);
    QString mainBoardVersion() const;                // CMD_SYNC_MAIN_BOARD_VERSION text
    void setMainBoardVersion(const QString &version);

    // The keys the board expects (default: SimKeys::keySet()). Strict
    // challenge check: a handshake block other than the key set's is ignored.
    void setKeys(const ProtocolKeySet &keys);

    // --- configuration ------------------------------------------------------
    BoardConfig config() const;
    void setConfig(const BoardConfig &config);
    BoardConfig defaults() const;
    int saveCount() const;                           // CMD_SAVE_PARAM received
    uint8_t lastDefaultSelector() const;             // payload of the last CMD_SET_DEFAULT

    // --- live input (CMD_POLL_INPUT) -----------------------------------------
    std::array<uint8_t, kMaxReplyPayload> liveInput() const;
    // Index 0..60; on kinds 1 and 2 bytes 39 and 40 always show the light power.
    void setLiveInputByte(int index, uint8_t value);
    void setKey(int byteIndex, bool pressed);        // bytes 0..11
    void setTurntable(uint8_t motion, uint8_t position);  // bytes 21, 22
    void setCounter(uint16_t value);                 // bytes 25, 26, big-endian
    // Bytes 29, 30; a change also stores `level` as the rotation weight of
    // the board's run mode, with its global-setting mask cleared.
    void setBoardWeightChange(bool changed, uint8_t level);
    void setSupplyReading(uint16_t value);           // bytes 40, 41, big-endian
    // The board's own light-power switches; on kinds 1 and 2 they are the
    // stored config bytes shown in live-input bytes 39 and 40.
    void setLightPower(uint8_t turntable, uint8_t button);

    // --- firmware receiver ---------------------------------------------------
    QByteArray receivedImage() const;                // the last finished transfer
    bool transferInProgress() const;
    // The version text the board reports after every finished transfer.
    // Empty (the default): the version an image of
    // FirmwareFileBuilder::simulatedImage carries, else the current one.
    void setVersionAfterUpdate(const QString &version);

    // --- restart ---------------------------------------------------------------
    int restartDelayMs() const;
    void setRestartDelayMs(int ms);                  // default 300
    int restartCount() const;

    // --- faults ---------------------------------------------------------------
    BoardFaults faults() const;
    void setFaults(const BoardFaults &faults);
    // command -1: every command that has no fault of its own.
    void setReplyFault(int command, const ReplyFault &fault);
    void clearFaults();

    // --- frame log -------------------------------------------------------------
    QList<LoggedFrame> frameLog() const;             // received requests, decrypted, in order
    QList<LoggedFrame> replyLog() const;             // replies sent, before encryption
    QList<uint8_t> receivedCommands() const;         // byte 1 of each logged request
    void clearFrameLog();
    // Each log keeps its newest `frames` entries (kLogCapacity by default,
    // more than any test exchanges between two clears).
    void setLogCapacity(int frames);
    static constexpr int kLogCapacity = 8192;

    // --- used by the bus ---------------------------------------------------------
    // A request as written by the host (64 bytes after the report ID).
    FrameOutcome handleFrame(const uint8_t *frame, int length);
    // Called when the board (re)appears: the session ends, a transfer is lost.
    void powerCycle();

private:
    struct Receiver
    {
        bool active = false;
        uint32_t length = 0;
        QByteArray image;
        bool checksumOk = false;
    };

    bool commandSupported(uint8_t command) const;
    bool isPlainRequest(const std::array<uint8_t, kFrameSize> &frame) const;
    // The fault that hits this request; a counted one is used up by it.
    ReplyFault takeReplyFaultLocked(uint8_t command, bool readRequest, bool writeRequest);
    std::array<uint8_t, kMaxReplyPayload> liveInputLocked() const;
    uint8_t nextRandom();
    int putText(uint8_t *reply, const QString &text) const;
    // A request's payload (p holds at least 60 bytes, n of them sent); byte
    // 0 is 0 for a read and 1 for a write.
    struct Request
    {
        const uint8_t *p;
        int n;
        bool read() const { return n >= 1 && p[0] == 0; }
        bool write() const { return n >= 1 && p[0] == 1; }
    };
    // Fills payload and returns its length, or -1 for no reply. One answer
    // per command (simulatedboard_commands.cpp), called with m_mutex held.
    int answer(uint8_t command, const uint8_t *payload, int payloadLength, uint8_t *reply,
               FrameOutcome *outcome);
    int answerHandshake(const Request &r) const;
    int answerVersion(uint8_t *reply);
    int answerUpdate(const uint8_t *payload, int payloadLength, FrameOutcome *outcome);
    int answerGlobalParam(const Request &r, uint8_t *reply);
    int answerModeParam(const Request &r, uint8_t *reply);
    int answerModeMask(const Request &r, uint8_t *reply);
    int answerSave();
    int answerRunMode(const Request &r, uint8_t *reply, FrameOutcome *outcome);
    int answerRunRole(const Request &r, uint8_t *reply);
    int answerPoll(const Request &r, uint8_t *reply) const;
    int answerBounds(const Request &r, uint8_t *reply) const;
    int answerLevels(const Request &r, uint8_t *reply);
    int answerKeyMap(const Request &r, uint8_t *reply);
    int answerRgb(const Request &r, uint8_t *reply);
    int answerSetDefault(const Request &r);
    int answerSleep(const Request &r, uint8_t *reply);
    int answerExtParam(const Request &r);
    int answerLightBar(const Request &r, uint8_t *reply);
    int answerDeviceInfo(uint8_t *reply) const;
    bool restoreDefaults(uint8_t selector);

    const DeviceKind m_kind;
    mutable std::mutex m_mutex;
    QByteArray m_identity;
    QString m_version;
    QString m_mainBoardVersion;
    QString m_versionAfterUpdate;
    BoardConfig m_config;
    BoardConfig m_defaults;
    std::array<uint8_t, kMaxReplyPayload> m_liveInput{};
    ProtocolKeySet m_keys;
    std::array<uint8_t, 16> m_sessionKey{};
    // m_sessionKey expanded once (setKeys), not for every frame.
    AES m_sessionCipher{m_sessionKey.data()};
    Receiver m_receiver;
    QByteArray m_receivedImage;
    BoardFaults m_faults;
    std::map<int, ReplyFault> m_replyFaults;
    FrameRing m_frameLog{kLogCapacity};
    FrameRing m_replyLog{kLogCapacity};
    int m_framesReceived = 0;
    int m_versionReads = 0;
    int m_saveCount = 0;
    uint8_t m_lastDefaultSelector = 0;
    int m_restartDelayMs = 300;
    int m_restartCount = 0;
    uint32_t m_random = 0;
};
