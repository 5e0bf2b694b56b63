#include "usbhandlethread.h"

#include "aes.h"
#include "commandframe.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kReadAttempts = 3;
constexpr int kReadTimeoutMs = 500;

} // namespace

bool UsbHandleThread::SendCommand(uint8_t command, const uint8_t *payload, uint8_t length,
                                  int32_t *replyLength, uint8_t *reply)
{
    // 65 bytes: the wrapper reads the report into a buffer of the report's size.
    uint8_t frame[kReportSize] = {};
    if (!buildRequest(command, payload, length, static_cast<uint8_t>(std::rand() & 0xFF), frame))
        return false;

    const bool plain = isPlainCommand(command);
    if (!plain)
        AES(sessionKey).Encrypt(frame, kFrameSize);
    if (!hidIo.Write(frame, kReportSize))
        return false;

    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        std::memset(frame, 0, sizeof frame);
        int32_t count = 0;
        const bool received = hidIo.Read(frame, kReportSize, &count, kReadTimeoutMs);
        if (count < 0)
            return false;
        if (!received)
            continue;
        if (!plain)
            AES(sessionKey).Decrypt(frame, kFrameSize);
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
