#include "usbhandlethread.h"

#include "aes.h"
#include "commandframe.h"
#include "exchangegate.h"

#include <QDebug>
#include <QRandomGenerator>

#include <cstring>

namespace {

constexpr int kReadAttempts = 3;
constexpr int kReadTimeoutMs = 500;
// How long a worker waits for the gate before it tests its stop flag again.
constexpr int kGateStepMs = 10;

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
    const bool plain = isPlainCommand(command);
    if (!plain)
        m_sessionCipher.Encrypt(frame, kFrameSize);

    // A running transfer holds the gate for all of its exchanges already.
    if (m_transferHoldsGate)
        return exchangeFrame(frame, command, plain, replyLength, reply);
    const GateTurn turn(*this, GateUse::Exchange);
    return turn.held() && exchangeFrame(frame, command, plain, replyLength, reply);
}

bool UsbHandleThread::exchangeFrame(uint8_t *frame, uint8_t command, bool plain, int32_t *replyLength,
                                    uint8_t *reply)
{
    // What the handle holds now answers someone else's request (a scan's
    // handshake, or an exchange that gave up on its reply).
    hidIo.DiscardInput();
    if (!hidIo.Write(frame, kReportSize)) {
        deviceFailed.store(true, std::memory_order_release);
        return false;
    }
    m_requestWentOut = true;

    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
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
            qDebug("error cmd  %d/ index %d  need cmd %d", frame[1], frame[2], command);
            continue;
        }
        const int payloadLength = frame[0] - 2;
        if (replyLength)
            *replyLength = payloadLength;
        if (reply && payloadLength > 0)
            std::memcpy(reply, frame + 3, static_cast<size_t>(payloadLength));
        return true;
    }
    return false;
}
