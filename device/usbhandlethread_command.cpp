#include "usbhandlethread.h"

#include "aes.h"
#include "commandframe.h"
#include "exchangegate.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kReadAttempts = 3;
constexpr int kReadTimeoutMs = 500;
// How long a worker waits for the gate before it tests its stop flag again.
constexpr int kGateStepMs = 10;
// A reply later than an exchange's three reads still answers that request:
// until this long after the exchange gave up, the next request of the same
// command first waits for it, in steps, so that a stop is not held up.
constexpr std::chrono::milliseconds kLateReplyWindow{kReadAttempts * kReadTimeoutMs};
constexpr int kLateReplyStepMs = 100;
// Bounds on the reports one wait or one drop reads, so that a device that
// keeps sending (or a read that never blocks) cannot hold the exchange.
constexpr int kMaxLateReplyReads = 64;
constexpr int kMaxStaleReports = 64;

uint8_t randomByte()
{
    return static_cast<uint8_t>(QRandomGenerator::global()->generate() & 0xFF);
}

} // namespace

bool UsbHandleThread::enterGate(GateUse use)
{
    ExchangeGate &gate = ExchangeGate::instance();
    while (!stopping()) {
        const bool entered = use == GateUse::Transfer ? gate.tryBeginTransfer(kGateStepMs)
                                                      : gate.tryEnterExchange(kGateStepMs);
        if (entered)
            return true;
    }
    return false;
}

void UsbHandleThread::leaveGate(GateUse use)
{
    if (use == GateUse::Transfer)
        ExchangeGate::instance().endTransfer();
    else
        ExchangeGate::instance().leaveExchange();
}

bool UsbHandleThread::SendCommand(uint8_t command, const uint8_t *payload, uint8_t length,
                                  int32_t *replyLength, uint8_t *reply)
{
    // 65 bytes: the wrapper reads the report into a buffer of the report's size.
    uint8_t frame[kReportSize] = {};
    m_requestWentOut = false;
    if (!buildRequest(command, payload, length, randomByte(), frame))
        return false;
    const ReplyBlock block = replyBlockOf(command, payload, length);
    const bool plain = isPlainCommand(command);
    if (!plain)
        m_sessionCipher.Encrypt(frame, kFrameSize);

    // A running transfer holds the gate for all of its exchanges already.
    if (m_transferHoldsGate)
        return exchangeFrame(frame, command, block, plain, replyLength, reply);
    const GateTurn turn(*this, GateUse::Exchange);
    return turn.held() && exchangeFrame(frame, command, block, plain, replyLength, reply);
}

bool UsbHandleThread::exchangeFrame(uint8_t *frame, uint8_t command, ReplyBlock block, bool plain, int32_t *replyLength,
                                    uint8_t *reply)
{
    awaitLateReply(command);
    // What the handle holds now answers someone else's request (a scan's
    // handshake, or an exchange that gave up on its reply).
    dropStaleInput();
    if (!hidIo.Write(frame, kReportSize)) {
        deviceFailed.store(true, std::memory_order_release);
        return false;
    }
    m_requestWentOut = true;

    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // A stop ends the wait for the reply; a transfer's reads never stop.
        if (hidIo.stopRequested())
            break;
        std::memset(frame, 0, kReportSize);
        int32_t count = 0;
        const bool received = hidIo.Read(frame, kReportSize, &count, kReadTimeoutMs);
        if (count < 0) {
            deviceFailed.store(true, std::memory_order_release);
            return false;
        }
        if (!received)
            continue;
        if (!plain)
            m_sessionCipher.Decrypt(frame, kFrameSize);
        if (!replyMatches(frame, command)) {
            qDebug("error cmd  %d/ index %d  need cmd %d", frame[1], frame[2], command); // fixed diagnostic
            if (!plain)
                noteStrayReply(frame);
            continue;
        }
        // The same command's late reply for another mode.
        if (!replyNamesBlock(frame, block)) {
            qDebug("error mode %d  need mode %d  cmd %d", frame[4], block.index, command);
            continue;
        }
        const int payloadLength = frame[0] - 2;
        if (replyLength)
            *replyLength = payloadLength;
        if (reply && payloadLength > 0)
            std::memcpy(reply, frame + 3, static_cast<size_t>(payloadLength));
        return true;
    }
    // Unanswered: a reply that still comes belongs to this request. A late
    // poll reply is still this board's live input and the next poll takes
    // a newer one, so the poll never waits for it.
    if (!plain)
        m_lateReplyUntil[command] = LateClock::now() + kLateReplyWindow;
    return false;
}

void UsbHandleThread::awaitLateReply(uint8_t command)
{
    LateClock::time_point &until = m_lateReplyUntil[command];
    for (int read = 0; read < kMaxLateReplyReads && !stopping(); ++read) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - LateClock::now()).count();
        if (left <= 0)
            break;
        uint8_t late[kReportSize] = {};
        int32_t count = 0;
        if (!hidIo.Read(late, kReportSize, &count, int(std::min<decltype(left)>(left, kLateReplyStepMs)))) {
            if (count < 0)
                break; // the write that follows fails and says so
            continue;
        }
        m_sessionCipher.Decrypt(late, kFrameSize);
        if (replyMatches(late, command)) {
            qDebug("late reply of cmd %d dropped", command);
            break;
        }
        noteStrayReply(late);
    }
    until = LateClock::time_point();
}

void UsbHandleThread::dropStaleInput()
{
    uint8_t stale[kReportSize];
    for (int n = 0; n < kMaxStaleReports; ++n) {
        int32_t count = 0;
        if (!hidIo.Read(stale, kReportSize, &count, 0)) {
            if (count <= 0)
                return;
            continue; // a short report
        }
        // A poll reply travels plain; every other one is looked at, so a
        // late reply dropped here is not waited for again.
        if (stale[1] == CMD_POLL_INPUT)
            continue;
        m_sessionCipher.Decrypt(stale, kFrameSize);
        noteStrayReply(stale);
    }
}

void UsbHandleThread::noteStrayReply(const uint8_t *frame)
{
    if (frame[0] >= 2 && frame[0] <= 63)
        m_lateReplyUntil[frame[1]] = LateClock::time_point();
}

void UsbHandleThread::forgetLateReplies()
{
    m_lateReplyUntil.fill(LateClock::time_point());
}
