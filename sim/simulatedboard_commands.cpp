// The board's answers to each command of the protocol.
#include "simulatedboard.h"

#include "checksum.h"
#include "firmwarefilebuilder.h"

#include <cstring>

namespace {

constexpr int kMaxImageLength = 102400;
constexpr int kMaxChunk = 52;

template <size_t N>
void put16(uint8_t *out, const std::array<uint16_t, N> &values)
{
    for (size_t i = 0; i < N; ++i) {
        out[2 * i] = static_cast<uint8_t>(values[i]);
        out[2 * i + 1] = static_cast<uint8_t>(values[i] >> 8);
    }
}

template <size_t N>
void get16(std::array<uint16_t, N> *values, const uint8_t *in)
{
    for (size_t i = 0; i < N; ++i)
        (*values)[i] = static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8));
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

uint32_t get32(const uint8_t *in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8)
        | (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

bool hasThreeByteSleep(DeviceKind kind)
{
    return kind == DEV_KESTRELVOX_PLUS || kind == DEV_KESTRELVOX_ENTRY;
}

} // namespace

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

int SimulatedBoard::putText(uint8_t *reply, const QString &text) const
{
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
    const bool read = n >= 1 && p[0] == 0;
    const bool write = n >= 1 && p[0] == 1;
    BoardConfig &c = m_config;

    switch (command) {
    case CMD_HANDSHAKE:
        if (n != 40 || std::memcmp(p, m_keys.kHandshakeBlock.data(), 40) != 0)
            return -1;
        return 0;
    case CMD_SYNC_VERSION: {
        ++m_versionReads;
        const bool changed = m_faults.versionChangeFrom > 0 && m_versionReads >= m_faults.versionChangeFrom;
        return putText(reply, changed ? m_faults.changedVersion : m_version);
    }
    case CMD_SYNC_MAIN_BOARD_VERSION:
        return putText(reply, m_mainBoardVersion);
    case CMD_UPDATE:
        return answerUpdate(p, n, outcome);
    case CMD_SYNC_GLOBAL_PARAM:
        if (read) {
            put16(reply + 1, c.globalParam);
            return 51;
        }
        if (write && n >= 51) {
            get16(&c.globalParam, p + 1);
            return 0;
        }
        return -1;
    case CMD_SYNC_GBLOBAL_MODE_PARAM:
    case CMD_SYNC_GBLOBAL_PARAM_MASK: {
        const bool mask = command == CMD_SYNC_GBLOBAL_PARAM_MASK;
        const int size = mask ? 27 : 52;
        if (n < 2)
            return -1;
        const uint8_t m = p[1];
        if (read) {
            reply[0] = m < 6 ? 0 : 1;
            reply[1] = m;
            if (m < 6) {
                if (mask)
                    putBytes(reply + 2, c.modeParamMask[m]);
                else
                    put16(reply + 2, c.modeParam[m]);
            }
            return size;
        }
        if (write && m < 6 && n >= size) {
            if (mask)
                getBytes(&c.modeParamMask[m], p + 2);
            else
                get16(&c.modeParam[m], p + 2);
            return 0;
        }
        return -1;
    }
    case CMD_SAVE_PARAM:
        ++m_saveCount;
        return 0;
    case CMD_SYNC_RUN_MODE:
    case CMD_SYNC_RUN_ROLE: {
        const bool mode = command == CMD_SYNC_RUN_MODE;
        uint8_t &value = mode ? c.runMode : c.runRole;
        if (read) {
            reply[0] = 0;
            reply[1] = value;
            return 2;
        }
        if (write && n >= 2 && p[1] < (mode ? 6 : 2)) {
            if (mode && p[1] != value)
                outcome->restart = true;
            value = p[1];
            return 0;
        }
        return -1;
    }
    case CMD_POLL_INPUT:
        if (n < 7 || std::memcmp(p, m_keys.kPollToken.data(), 7) != 0)
            return -1;
        putBytes(reply, liveInputLocked());
        return 61;
    case CMD_SYNC_GLOBAL_PARAM_DEFAULT:
        if (!read || n < 2)
            return -1;
        reply[0] = p[1] < 2 ? 0 : 1;
        if (p[1] < 2)
            put16(reply + 1, p[1] == 0 ? c.globalParamMin : c.globalParamMax);
        return 51;
    case CMD_SYC_TURNTABLE_LEVEL:
        if (read) {
            putBytes(reply + 1, c.weightLevels);
            return 11;
        }
        if (write && n >= 11) {
            getBytes(&c.weightLevels, p + 1);
            return 0;
        }
        return -1;
    case CMD_SYNC_KEY_MAP:
        if (n < 2)
            return -1;
        if (read) {
            reply[0] = p[1] < 6 ? 0 : 1;
            if (p[1] < 6)
                putBytes(reply + 1, c.modeKeyMap[p[1]]);
            return 51;
        }
        if (write && p[1] < 6 && n >= 52) {
            getBytes(&c.modeKeyMap[p[1]], p + 2);
            return 0;
        }
        return -1;
    case CMD_SET_RGB:
        if (n < 2)
            return -1;
        if (read) {
            reply[0] = p[1] < 5 ? 0 : 1;
            if (p[1] < 5)
                putBytes(reply + 1, c.turntableColor[p[1]]);
            return 25;
        }
        if (write && p[1] < 5 && n >= 26) {
            getBytes(&c.turntableColor[p[1]], p + 2);
            return 0;
        }
        return -1;
    case CMD_SET_DEFAULT:
        if (n < 1)
            return -1;
        m_lastDefaultSelector = p[0];
        return restoreDefaults(p[0]) ? 0 : -1;
    case CMD_SYNC_SLEEP:
        if (read) {
            reply[0] = c.sleep;
            if (!hasThreeByteSleep(m_kind))
                return 1;
            reply[1] = c.turntableLightPower;
            reply[2] = c.buttonLightPower;
            return 3;
        }
        if (write && n >= 2 && p[1] <= 3) {
            c.sleep = p[1];
            if (n >= 4 && hasThreeByteSleep(m_kind)) {
                c.turntableLightPower = p[2];
                c.buttonLightPower = p[3];
            }
            return 0;
        }
        return -1;
    case CMD_SYNC_EXT_PARAM:
        if (write && n >= 17) {
            getBytes(&c.extParam, p + 1);
            return 0;
        }
        return -1;
    case CMD_SYNC_LIGHTBARCOLOR:
        if (read) {
            putBytes(reply + 1, c.lightBarColor);
            return 25;
        }
        if (write && n >= 25) {
            getBytes(&c.lightBarColor, p + 1);
            return 0;
        }
        return -1;
    case CMD_SYNC_DEVICE_INFO:
        std::memcpy(reply, m_identity.constData(), 12);
        std::memcpy(reply + 12, m_deviceInfoTail.constData(), static_cast<size_t>(m_deviceInfoTail.size()));
        return 12 + m_deviceInfoTail.size();
    default:
        return -1;
    }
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
        const uint32_t length = get32(p + 1);
        if (length > static_cast<uint32_t>(kMaxImageLength))
            return -1;
        r = Receiver();
        r.active = true;
        r.length = length;
        return 0;
    }
    case 2: {
        const int chunk = n - 5;
        if (!r.active || chunk < 1 || chunk > kMaxChunk)
            return -1;
        const uint32_t offset = get32(p + 1);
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

bool SimulatedBoard::restoreDefaults(uint8_t selector)
{
    BoardConfig &c = m_config;
    const BoardConfig &d = m_defaults;
    auto restoreGlobal = [&](std::initializer_list<int> indices) {
        for (int i : indices)
            c.globalParam[static_cast<size_t>(i)] = d.globalParam[static_cast<size_t>(i)];
    };
    if (selector == 255) {
        // Run mode and role are the board's state, not settings.
        const uint8_t mode = c.runMode;
        const uint8_t role = c.runRole;
        c = d;
        c.runMode = mode;
        c.runRole = role;
        return true;
    }
    if (selector >= 1 && selector <= 6) {
        const size_t m = selector - 1u;
        c.modeParam[m] = d.modeParam[m];
        c.modeParamMask[m] = d.modeParamMask[m];
        c.modeKeyMap[m] = d.modeKeyMap[m];
        return true;
    }
    switch (selector) {
    case 7:
        c.weightLevels = d.weightLevels;
        return true;
    case 8:
        restoreGlobal({0, 1});
        return true;
    case 9:
        restoreGlobal({2, 3, 4, 9, 10, 11, 12, 15, 16, 17, 18});
        return true;
    case 10:
        restoreGlobal({5, 6, 7, 13, 14});
        c.turntableColor = d.turntableColor;
        c.lightBarColor = d.lightBarColor;
        c.turntableLightPower = d.turntableLightPower;
        c.buttonLightPower = d.buttonLightPower;
        return true;
    default:
        return false;
    }
}
