#include "chidio2.h"

#include "aes.h"
#include "commandframe.h"
#include "devicemodels.h"
#include "hidlayer.h"
#include "protocolkeys.h"
#include "protocolsizes.h"
#include "stoppablewait.h"
#include "supporteddevices.h"

#include <QRandomGenerator>

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kChallengeTimeoutMs = 500;
constexpr int kStepTimeoutMs = 1000;
constexpr int kMaxReportLength = 256;
// A bound for DiscardInput, so a device that keeps sending cannot hold it.
constexpr int kMaxDiscardedReports = 64;

uint8_t randomByte()
{
    return static_cast<uint8_t>(QRandomGenerator::global()->generate() & 0xFF);
}

// One encrypted request and one reply read, no retry. On success `reply`
// holds the decrypted frame and its payload is bytes 3 .. byte 0.
bool exchange(CHidIO2 &io, uint8_t command, const uint8_t *payload, int length, int timeoutMs,
              uint8_t reply[kReportSize])
{
    uint8_t frame[kFrameSize];
    if (!buildRequest(command, payload, length, randomByte(), frame))
        return false;
    if (io.stopRequested())
        return false;
    AES cipher(io.sessionKey.data());
    cipher.Encrypt(frame, kFrameSize);
    io.DiscardInput();
    if (!io.Write(frame, kReportSize))
        return false;
    std::memset(reply, 0, kReportSize);
    if (!io.Read(reply, kReportSize, nullptr, timeoutMs))
        return false;
    cipher.Decrypt(reply, kFrameSize);
    return replyMatches(reply, command);
}

int payloadLength(const uint8_t reply[kFrameSize])
{
    return reply[0] - 2;
}

// Taken at once: errno is all a later call may change.
OpenFailure openFailureOf(const char *path, int error)
{
    OpenFailure failure;
    failure.path = QString::fromUtf8(path);
    failure.error = error;
    if (error != 0) {
        failure.reason = QString::fromLocal8Bit(std::strerror(error));
    } else {
        const wchar_t *text = hid_error(nullptr);
        failure.reason = text ? QString::fromWCharArray(text) : QStringLiteral("unknown error");
    }
    return failure;
}

} // namespace

CHidIO2::CHidIO2()
{
    if (!HidLayer::acquire())
        throw L"hid_init failed";
}

CHidIO2::~CHidIO2()
{
    Close();
    HidLayer::release();
}

bool CHidIO2::Open(const QString &path)
{
    if (!hidDevice && !OpenPath(path))
        return false;
    hid_set_nonblocking(hidDevice, 0);
    return true;
}

hid_device *CHidIO2::OpenPath(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    Close();
    const QByteArray utf8 = path.toUtf8();
    hidDevice = hid_open_path(utf8.constData());
    if (!hidDevice)
        return nullptr;
    if (!HandShake()) {
        Close();
        return nullptr;
    }
    hidPath = path;
    return hidDevice;
}

bool CHidIO2::HandShake()
{
    if (!hidDevice || !ProtocolKeys::configured())
        return false;
    const ProtocolKeySet keys = ProtocolKeys::keys();

    // The session key comes before the challenge, so even a failed
    // handshake renews it.
    std::copy_n(keys.kHandshakeBlock.begin(), sessionKey.size(), sessionKey.begin());
    AES(keys.kHandshakeKey.data()).EncryptBlock(sessionKey.data());

    // Challenge: the only plain request. Its reply is checked on byte 1 and
    // the random byte only; byte 0 may hold anything.
    uint8_t frame[kFrameSize];
    const uint8_t challenge = randomByte();
    if (!buildRequest(CMD_HANDSHAKE, keys.kHandshakeBlock.data(), int(keys.kHandshakeBlock.size()),
                      challenge, frame))
        return false;
    if (stopRequested())
        return false;
    DiscardInput();
    if (!Write(frame, kReportSize))
        return false;
    uint8_t reply[kReportSize] = {};
    if (!Read(reply, kReportSize, nullptr, kChallengeTimeoutMs))
        return false;
    AES(sessionKey.data()).Decrypt(reply, kFrameSize);
    if (reply[1] != CMD_HANDSHAKE || reply[2] != challenge)
        return false;

    if (!exchange(*this, CMD_SYNC_VERSION, nullptr, 0, kStepTimeoutMs, reply))
        return false;
    const char *text = reinterpret_cast<const char *>(reply + 3);
    const int textLength = int(std::find(text, text + payloadLength(reply), '\0') - text);
    const QString product = QString::fromUtf8(text, textLength);
    if (!isKnownDeviceModel(product))
        return false;
    productString = product;

    // From here on the board is accepted; role and information only update
    // what they can.
    const uint8_t readRequest = 0;
    if (exchange(*this, CMD_SYNC_RUN_ROLE, &readRequest, 1, kStepTimeoutMs, reply) && payloadLength(reply) == 2)
        runRole = reply[4];
    if (exchange(*this, CMD_SYNC_DEVICE_INFO, &readRequest, 1, kStepTimeoutMs, reply))
        std::memcpy(deviceInfo.data(), reply + 3, size_t(payloadLength(reply)));
    return true;
}

void CHidIO2::Close()
{
    if (hidDevice)
        hid_close(hidDevice);
    hidDevice = nullptr;
}

QList<DeviceEntry> CHidIO2::EnumDevices()
{
    Close();
    hidPath.clear();
    openFailures.clear();
    QList<DeviceEntry> found;
    if (!ProtocolKeys::configured())
        return found;

    hid_device_info *devices = hid_enumerate(0, 0);
    for (const hid_device_info *record = devices; record && !stopRequested(); record = record->next) {
        if (!record->path
            || !findSupportedDevice(record->vendor_id, record->product_id, record->interface_number))
            continue;
        // A board whose role or information step fails must not carry the
        // previous board's role or identity.
        runRole = 0;
        deviceInfo.fill(0);
        errno = 0;
        hidDevice = hid_open_path(record->path);
        if (!hidDevice)
            openFailures.append(openFailureOf(record->path, errno));
        if (hidDevice && HandShake()) {
            DeviceEntry entry;
            entry.path = QString::fromUtf8(record->path);
            entry.productString = productString;
            entry.runRole = runRole;
            std::copy_n(deviceInfo.begin(), kDeviceUidSize, entry.deviceUid.begin());
            found.append(entry);
        }
        Close();
    }
    hid_free_enumeration(devices);
    return found;
}

bool CHidIO2::Write(const uint8_t *frame, int length)
{
    if (!hidDevice || !frame || length < 1 || length > kMaxReportLength)
        return false;
    uint8_t report[kMaxReportLength] = {};
    std::memcpy(report + 1, frame, size_t(length - 1));
    return hid_write(hidDevice, report, size_t(length)) == length;
}

int CHidIO2::DiscardInput()
{
    uint8_t report[kReportSize];
    int dropped = 0;
    while (hidDevice && dropped < kMaxDiscardedReports
           && hid_read_timeout(hidDevice, report, sizeof report, 0) > 0)
        ++dropped;
    return dropped;
}

bool CHidIO2::stopRequested() const
{
    return StoppableWait::raised(m_stop);
}

bool CHidIO2::Read(uint8_t *buffer, int length, int32_t *count, int timeoutMs)
{
    // Without a device there is nothing to read from: report a device error.
    int result = -1;
    if (hidDevice && buffer && length > 1) {
        // A fixed number of slices, so that they add up to the time-out
        // asked for; one call without a stop flag, for 0 and for ever.
        int left = timeoutMs;
        do {
            const int slice = m_stop && left > StoppableWait::kSliceMs ? StoppableWait::kSliceMs : left;
            result = hid_read_timeout(hidDevice, buffer, size_t(length), slice);
            left -= slice;
        } while (result == 0 && left > 0 && !stopRequested());
    }
    if (count)
        *count = result;
    return result == length - 1;
}
