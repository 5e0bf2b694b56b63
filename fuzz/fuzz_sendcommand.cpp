// The reply side of UsbHandleThread::SendCommand and the read-all's storage,
// fed with arbitrary replies. The target brings its own hidapi functions:
// while the worker connects they pass frames to a simulated board (for a
// real handshake and session key); after that every read returns what the
// input scripts. Checks: at most three reads per command, nothing copied on
// a failure, never more than 61 payload bytes, and a read-all that keeps the
// record sound (run mode 0..5, texts terminated, only known mask bits).
//
// Input: byte 0 chooses the operation (bit 0: a read-all, else one command)
// and the device kind; a single command takes its id, a length byte and the
// payload; the rest scripts the reads: a control byte each (0 time-out,
// 1 device error, 2 a frame as given, 3 a frame that echoes the request),
// frames as 64 plain bytes that the target encrypts like a board. A
// read-all stops (as a stop request would stop it) at the first read past
// the script's end.

#include "aes.h"
#include "checksum.h"
#include "commandframe.h"
#include "devicekind.h"
#include "readmask.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "usbhandlethread.h"

#include <hidapi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

struct hid_device_
{
    int unused = 0;
};

namespace {

struct FakeHid
{
    SimulatedBoard *board = nullptr;   // answers while set
    std::deque<std::array<uint8_t, kFrameSize>> boardReplies;
    const uint8_t *script = nullptr;
    size_t scriptSize = 0;
    size_t pos = 0;
    // The request's first block as written: only an echo needs its command
    // byte, so it is decrypted then and not for every request.
    std::array<uint8_t, 16> lastHead{};
    bool lastPlain = false;
    // Set while a read-all runs: a read that finds the script spent asks the
    // worker to stop, so an input drives only as many exchanges as it scripts.
    std::atomic<bool> *stopWhenSpent = nullptr;
    bool spent = false;
    std::unique_ptr<AES> cipher;   // the session's key, expanded once
    int writes = 0;
    int reads = 0;

    uint8_t next() { return pos < scriptSize ? script[pos++] : 0; }

    uint8_t lastCommand()
    {
        std::array<uint8_t, 16> head = lastHead;
        if (!lastPlain)
            cipher->DecryptBlock(head.data());
        return head[1];
    }
};

FakeHid fake;
constexpr int kExchangeReadMs = 500;
hid_device_ theDevice;

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool plainRequest(const uint8_t *frame)
{
    return frame[1] == CMD_POLL_INPUT && frame[0] >= 2 && frame[0] <= 62
        && Checksum8(frame + 1, frame[0]) == frame[kFrameSize - 1];
}

UsbHandleThread *connectedWorker()
{
    qInstallMessageHandler(discardMessage);
    SimKeys::install();
    static SimulatedBoard board(DEV_SINGLE, 0, QByteArray("FUZZ-BOARD-1"));
    board.setVersion(QStringLiteral("QM410_VJS_V213_20250519"));
    fake.board = &board;
    auto *worker = new UsbHandleThread(nullptr);
    worker->deviceKind = DEV_SINGLE;
    worker->devicePath = QStringLiteral("fuzz");
    worker->SetState(&UsbHandleThread::ThreadReconnectUsb);
    worker->ThreadReconnectUsb();   // in this thread: open, handshake, model test, read-all
    if (!worker->isConnected)
        std::abort();
    fake.board = nullptr;
    fake.cipher = std::make_unique<AES>(worker->sessionKey);
    return worker;
}

uint32_t knownMaskBits()
{
    uint32_t bits = ReadMask::kGlobal | ReadMask::kLowerBounds | ReadMask::kUpperBounds | ReadMask::kLightBar
        | ReadMask::kLevels | ReadMask::kSleep | ReadMask::kRunMode | ReadMask::kRunRole;
    for (int m = 0; m < kModeCount; ++m)
        bits |= ReadMask::modeParam(m) | ReadMask::modeMask(m) | ReadMask::keyMap(m);
    for (int s = 0; s < kLightStyleCount; ++s)
        bits |= ReadMask::colourStyle(s);
    return bits;
}

void checkText(const char *text)
{
    if (!std::memchr(text, 0, DeviceConfigRecord::kTextSize))
        std::abort();
}

} // namespace

int HID_API_EXPORT HID_API_CALL hid_init(void) { return 0; }
int HID_API_EXPORT HID_API_CALL hid_exit(void) { return 0; }
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short, unsigned short) { return nullptr; }
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *) {}
HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *) { return &theDevice; }
int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *, int) { return 0; }
void HID_API_EXPORT HID_API_CALL hid_close(hid_device *) {}
HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *) { return L"Success"; }

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *, const unsigned char *data, size_t length)
{
    if (length != size_t(kReportSize))
        std::abort();   // the wrapper always writes report ID 0 and one frame
    ++fake.writes;
    if (fake.board) {
        const FrameOutcome outcome = fake.board->handleFrame(data + 1, kFrameSize);
        if (outcome.replied)
            fake.boardReplies.push_back(outcome.reply);
        return int(length);
    }
    fake.lastPlain = plainRequest(data + 1);
    std::memcpy(fake.lastHead.data(), data + 1, fake.lastHead.size());
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *, unsigned char *data, size_t length, int milliseconds)
{
    // A 0 ms read asks what the handle already holds, a shorter one waits
    // for a late reply to an earlier input's request: the script gives only
    // the replies an exchange reads after its request (500 ms reads), so
    // an input does the same whatever inputs came before it.
    if (!fake.board && milliseconds < kExchangeReadMs)
        return 0;
    ++fake.reads;
    if (fake.board) {
        if (fake.boardReplies.empty())
            return 0;
        std::memcpy(data, fake.boardReplies.front().data(), std::min(length, size_t(kFrameSize)));
        fake.boardReplies.pop_front();
        return int(std::min(length, size_t(kFrameSize)));
    }
    if (fake.pos >= fake.scriptSize) {
        if (fake.stopWhenSpent) {
            fake.spent = true;
            fake.stopWhenSpent->store(true, std::memory_order_release);
        }
        return 0;
    }
    const uint8_t control = fake.next() % 4;
    if (control == 0)
        return 0;
    if (control == 1)
        return -1;
    std::array<uint8_t, kFrameSize> frame{};
    for (uint8_t &byte : frame)
        byte = fake.next();
    if (control == 3) {
        frame[0] = uint8_t(2 + frame[0] % 62);
        frame[1] = fake.lastCommand();
    }
    if (!fake.lastPlain)
        fake.cipher->Encrypt(frame.data(), kFrameSize);
    const size_t n = std::min(length, size_t(kFrameSize));
    std::memcpy(data, frame.data(), n);
    return int(n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static UsbHandleThread *worker = connectedWorker();
    if (size < 1)
        return 0;
    const bool readAll = data[0] & 1;
    worker->deviceKind = int32_t((data[0] >> 1) % 5);
    fake.script = data + 1;
    fake.scriptSize = size - 1;
    fake.pos = 0;
    fake.writes = 0;
    fake.reads = 0;
    fake.stopWhenSpent = nullptr;
    fake.spent = false;

    if (!readAll) {
        const uint8_t command = fake.next();
        const uint8_t length = uint8_t(fake.next() % (kMaxRequestPayload + 1));
        uint8_t payload[kMaxRequestPayload] = {};
        for (int i = 0; i < length; ++i)
            payload[i] = fake.next();
        // Exactly 61 bytes, so the sanitizer sees any copy beyond them.
        auto reply = std::make_unique<uint8_t[]>(kMaxReplyPayload);
        std::memset(reply.get(), 0xA5, kMaxReplyPayload);
        int32_t replyLength = -12345;
        const bool ok = worker->SendCommand(command, payload, length, &replyLength, reply.get());
        if (fake.writes != 1 || fake.reads > 3)
            std::abort();
        if (ok && (replyLength < 0 || replyLength > kMaxReplyPayload))
            std::abort();
        if (!ok) {
            if (replyLength != -12345)
                std::abort();
            for (int i = 0; i < kMaxReplyPayload; ++i) {
                if (reply[size_t(i)] != 0xA5)
                    std::abort();
            }
        }
        return 0;
    }

    // Time-outs past the script's end are what the script can ask for
    // (control byte 0), one byte each; unscripted ones would cost an input
    // a whole read-all of them.
    fake.stopWhenSpent = &worker->stopRequested;
    const bool finished = worker->ThreadGetAllParam();
    fake.stopWhenSpent = nullptr;
    worker->stopRequested.store(false, std::memory_order_release);
    if (!finished && !fake.spent)
        std::abort();   // only a stop cuts it short
    if (worker->run_mod > 5)
        std::abort();
    checkText(worker->firmwareVersion);
    checkText(worker->mainBoardVersion);
    if (worker->readMask.load() & ~knownMaskBits())
        std::abort();
    return 0;
}
