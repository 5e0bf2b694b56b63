/*
 * Tests a simulated USB bus and its boards from the host's side, through the hidapi calls a real
 * program would make. Host builds request frames, encrypts them with a session key that
 * challenge() derives, writes them and decrypts the replies; its handshake() must succeed before
 * other encrypted commands work, while the poll needs no key. TestBoardSim puts boards on the
 * shared SimulatedBus, drives them through Host, then compares the replies with the board's own
 * configuration, logs and counters. Further tests inject faults, restarts, unplugging and parallel
 * hosts. The bus outlives each test, so init() clears it every time.
 */
#include "aes.h"
#include "checksum.h"
#include "commandframe.h"
#include "devicemodels.h"
#include "globalparamindex.h"
#include "protocolkeys.h"
#include "simkeys.h"
#include "simulatedbus.h"
#include "supporteddevices.h"

#include <QtTest>

#include <hidapi.h>

#include <atomic>
#include <thread>

// DeviceKind travels through the test tables as a QVariant, so addColumn and QFETCH need it
// declared as a metatype.
Q_DECLARE_METATYPE(DeviceKind)

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error; the cast keeps the
// low eight bits, so 256 would become 0.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Steps by 7, which is odd, so no value repeats within 256 bytes and a block stored one place off
// shows up. pattern(50, 3) runs 3, 10, 17 and ends at 3 + 343 = 346, which is stored as 90.
QByteArray pattern(int length, int seed)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(static_cast<char>((seed + 7 * i) & 0xFF));
    return out;
}

// Least significant byte first, the order the update commands use for lengths and offsets: 130
// becomes 82 00 00 00 in hex.
QByteArray le32(uint32_t v)
{
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// A host that speaks the protocol through the hidapi functions only.
class Host
{
public:
    // A failed check returns from the test at once, so closing here is what keeps the handle count
    // that cleanup() compares at zero.
    ~Host() { close(); }

    // Drops the old handle first, so one Host can follow a board to a new path. The session key
    // and the request counter survive, but a board that restarted needs a new handshake. On
    // failure the handle is null.
    bool open(const QString &path)
    {
        close();
        m_dev = hid_open_path(path.toUtf8().constData());
        if (m_dev)
            hid_set_nonblocking(m_dev, 0);
        return m_dev != nullptr;
    }
    void close()
    {
        if (m_dev)
            hid_close(m_dev);
        m_dev = nullptr;
    }
    hid_device *device() const { return m_dev; }

    // One exchange; the reply frame (decrypted) in *reply. False on a failed
    // write or a read that did not deliver 64 bytes; *readResult gets hidapi's count.
    bool exchange(uint8_t command, const QByteArray &payload, std::array<uint8_t, 64> *reply,
                  int *readResult = nullptr, bool encrypt = true, int timeoutMs = 500)
    {
        // The leading byte is the report id that hid_write expects, left at 0 here; the frame
        // itself begins at report + 1.
        uint8_t report[kReportSize] = {};
        if (!buildRequest(command, reinterpret_cast<const uint8_t *>(payload.constData()),
                          payload.size(), ++m_random, report + 1))
            return false;
        // challenge() compares the reply with this value. The counter moves on with each request
        // and wraps from 255 to 0.
        lastRandom = m_random;
        // The challenge goes out without session encryption because the board has yet to learn the
        // key from it. Its reply is encrypted though, so the decryption further down leaves out
        // plain commands alone.
        if (encrypt && !isPlainCommand(command) && command != CMD_HANDSHAKE)
            AES(m_sessionKey.data()).Encrypt(report + 1, kFrameSize);
        // hid_write counts the report id byte and hid_read does not, which is why a full write is
        // kReportSize and a full read kFrameSize.
        if (hid_write(m_dev, report, kReportSize) != kReportSize)
            return false;
        uint8_t in[kReportSize] = {};
        const int n = hid_read_timeout(m_dev, in, kReportSize, timeoutMs);
        if (readResult)
            *readResult = n;
        // hidapi gives 0 on a time-out and -1 on an error. *reply stays untouched in both cases,
        // and *readResult lets the caller tell them apart.
        if (n != kFrameSize)
            return false;
        if (!isPlainCommand(command))
            AES(m_sessionKey.data()).Decrypt(in, kFrameSize);
        // The frame is handed over unchecked: true means that 64 bytes came, not that they answer
        // this command. Callers use replyMatches() for that.
        std::copy(in, in + kFrameSize, reply->begin());
        return true;
    }

    // A matching reply's payload, or a null array.
    QByteArray send(uint8_t command, const QByteArray &payload)
    {
        std::array<uint8_t, 64> reply{};
        if (!exchange(command, payload, &reply) || !replyMatches(reply.data(), command))
            return QByteArray();
        // Byte 0 counts the payload plus two, and the payload starts at byte 3. A reply to a
        // global parameter read has 53 there for its 51 bytes.
        const QByteArray p(reinterpret_cast<const char *>(reply.data()) + 3, reply[0] - 2);
        // An echo without payload must differ from no answer at all, as callers test isNull() for
        // failure. Hence the empty but non-null array.
        return p.isNull() ? QByteArray("") : p;
    }

    // Derives the session key by encrypting the first 16 bytes of the handshake block with the
    // handshake key. This has to come before the exchange, which decrypts the reply with that key.
    // Finding the expected 1 and the request's own random byte in the result therefore also shows
    // that the board arrived at the same key.
    bool challenge()
    {
        const ProtocolKeySet keys = SimKeys::keySet();
        std::copy(keys.kHandshakeBlock.begin(), keys.kHandshakeBlock.begin() + 16, m_sessionKey.begin());
        AES(keys.kHandshakeKey.data()).EncryptBlock(m_sessionKey.data());
        std::array<uint8_t, 64> reply{};
        const QByteArray block(reinterpret_cast<const char *>(keys.kHandshakeBlock.data()), 40);
        return exchange(CMD_HANDSHAKE, block, &reply) && reply[1] == 1 && reply[2] == lastRandom;
    }

    // The four steps; the version text, role and identity on success.
    bool handshake(QString *version = nullptr, int *role = nullptr, QByteArray *identity = nullptr)
    {
        // Nothing after this step can be read without the session key, so a failed challenge ends
        // the handshake here.
        if (!challenge())
            return false;
        const QByteArray v = send(CMD_SYNC_VERSION, QByteArray());
        if (v.isNull())
            return false;
        // Converting from constData() stops at the zero byte that ends the reply, so the text
        // comes out without it.
        if (version)
            *version = QString::fromUtf8(v.constData());
        const QByteArray r = send(CMD_SYNC_RUN_ROLE, bytes({0}));
        // A role reply of another size leaves *role as the caller set it. The result of
        // handshake() depends on the challenge and the version alone, so a caller that needs the
        // role should start from a value such as -1.
        if (role && r.size() == 2)
            *role = static_cast<uint8_t>(r[1]);
        const QByteArray info = send(CMD_SYNC_DEVICE_INFO, bytes({0}));
        // The first 12 bytes identify the board and stay the same over a restart, when its path
        // changes.
        if (identity)
            *identity = info.left(12);
        return true;
    }

    // The seven bytes a poll must carry to be answered. They are copied out, since the key set is
    // a local.
    QByteArray token() const
    {
        const ProtocolKeySet keys = SimKeys::keySet();
        return QByteArray(keys.kPollToken.data(), 7);
    }

    uint8_t lastRandom = 0;

private:
    // Owned by this Host; null while closed.
    hid_device *m_dev = nullptr;
    // All zero until challenge() fills it, so encrypted commands sent earlier would not be
    // understood.
    std::array<uint8_t, 16> m_sessionKey{};
    // Incremented before use, so the first request of a Host carries 0x41.
    uint8_t m_random = 0x40;
};

// A copy of what hidapi reports, so the values can be used after its list has been freed.
struct EnumeratedDevice
{
    QString path;
    uint16_t vendorId;
    uint16_t productId;
    int interfaceNumber;
};

// Vendor 0 and product 0 are hidapi's wildcards, so the whole bus is listed, in bus order. An
// empty bus gives a null list and the loop does not run.
QList<EnumeratedDevice> enumerate()
{
    QList<EnumeratedDevice> list;
    hid_device_info *all = hid_enumerate(0, 0);
    for (hid_device_info *d = all; d; d = d->next)
        list.append({QString::fromUtf8(d->path), d->vendor_id, d->product_id, d->interface_number});
    hid_free_enumeration(all);
    return list;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with init() before and cleanup() after
// every data row; a slot ending in _data fills the table for the test of that name. The tests
// share one process-wide bus, so a setting that init() does not put back has to be undone by the
// test that changes it.
class TestBoardSim : public QObject
{
    Q_OBJECT

private:
    SimulatedBus &bus = SimulatedBus::instance();

    // DEV_DOUBLE puts two boards on the bus and this returns the first, whose role is 0; the
    // second still shows up in enumerate().
    std::shared_ptr<SimulatedBoard> addOne(DeviceKind kind)
    {
        return bus.addPreset(kind).value(0);
    }

private slots:
    // Instant time-outs hold for the whole run: a read with nothing on its way ends at once
    // instead of waiting, so the tests can pass long time-outs without becoming slow.
    void initTestCase()
    {
        QCOMPARE(hid_init(), 0);
        bus.setInstantTimeouts(true);
    }
    // Puts the bus back before every row, because a test that failed half-way may have left boards
    // or these switches behind.
    void init()
    {
        bus.clear();
        bus.setUsbTiming(false);
        bus.setHidInitFails(false);
    }
    // Runs after the test's own Host objects are gone, so a handle still open here was leaked.
    void cleanup()
    {
        QCOMPARE(bus.openHandleCount(), 0);
    }
    void cleanupTestCase()
    {
        bus.clear();
        hid_exit();
    }

    // The installed keys are global state, so they are reset on both sides of the check.
    // Installing must not write the settings file either. Host does not depend on this, as it
    // takes its keys straight from SimKeys.
    void installsKeysWithoutSettings()
    {
        ProtocolKeys::reset();
        SimKeys::install();
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(ProtocolKeys::keys().kPollToken, SimKeys::keySet().kPollToken);
        QVERIFY(!QFile::exists(QSettings().fileName()));
        ProtocolKeys::reset();
    }

    // Shared with handshake_data(), so a new row here is run by both tests. The pair is one preset
    // with two interfaces.
    void presetsEnumerate_data()
    {
        QTest::addColumn<DeviceKind>("kind");
        QTest::addColumn<int>("interfaces");
        QTest::newRow("double") << DEV_DOUBLE << 2;
        QTest::newRow("plus") << DEV_KESTRELVOX_PLUS << 1;
        QTest::newRow("entry") << DEV_KESTRELVOX_ENTRY << 1;
        QTest::newRow("factory") << DEV_FACTORY << 1;
        QTest::newRow("single") << DEV_SINGLE << 1;
    }
    void presetsEnumerate()
    {
        QFETCH(DeviceKind, kind);
        QFETCH(int, interfaces);
        const auto boards = bus.addPreset(kind);
        const QList<EnumeratedDevice> list = enumerate();
        QCOMPARE(list.size(), interfaces);
        // Boards, enumeration and roles share one order: entry i of the list is board i, with run
        // role i.
        for (int i = 0; i < interfaces; ++i) {
            QVERIFY(findSupportedDevice(list[i].vendorId, list[i].productId, list[i].interfaceNumber));
            QCOMPARE(bus.boardAt(list[i].path), boards[i]);
            QCOMPARE(boards[i]->config().runRole, uint8_t(i));
            QCOMPARE(deviceModelOf(boards[i]->version()), int(kind));
        }
        // The two halves of a pair have the same model, so a host can tell them apart after a
        // restart only if their identities differ.
        if (interfaces == 2)
            QVERIFY(boards[0]->identity() != boards[1]->identity());
    }

    void anyDeviceRecord()
    {
        SimulatedDevice odd;
        odd.vendorId = 0x0E8F;
        odd.productId = 0x1241;
        // hidapi uses -1 for an interface number it does not know. The record has no path of its
        // own, yet it is listed.
        odd.interfaceNumber = -1;
        bus.addDevice(odd);
        SimulatedDevice named = odd;
        named.path = QStringLiteral("custom-path");
        named.interfaceNumber = 2;
        bus.addDevice(named);

        QList<EnumeratedDevice> list = enumerate();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].interfaceNumber, -1);
        QCOMPARE(list[1].path, QStringLiteral("custom-path"));
        // No record has this vendor id, so the filter must return null rather than the whole list.
        hid_device_info *filtered = hid_enumerate(0x1234, 0);
        QVERIFY(!filtered);

        // A record without a board takes reports and never answers.
        Host host;
        QVERIFY(host.open(QStringLiteral("custom-path")));
        std::array<uint8_t, 64> reply{};
        // hidapi returns -1, 0 or a byte count, so -2 still being there would show that no read
        // took place.
        int n = -2;
        QVERIFY(!host.exchange(CMD_SYNC_VERSION, QByteArray(), &reply, &n));
        QCOMPARE(n, 0);
        host.close();
        // There is no board object to hand to unplug(), so the record is removed by its path.
        bus.unplugPath(QStringLiteral("custom-path"));
        QCOMPARE(enumerate().size(), 1);
    }

    void handshake_data()
    {
        presetsEnumerate_data();
    }
    void handshake()
    {
        QFETCH(DeviceKind, kind);
        const auto boards = bus.addPreset(kind);
        for (int i = 0; i < boards.size(); ++i) {
            Host host;
            QVERIFY(host.open(bus.pathOf(boards[i])));
            QString version;
            int role = -1;
            QByteArray identity;
            // Each board of a preset is a separate device with its own handle and session key, so
            // each needs the full handshake.
            QVERIFY(host.handshake(&version, &role, &identity));
            QCOMPARE(deviceModelOf(version), int(kind));
            QCOMPARE(role, i);
            QCOMPARE(identity, boards[i]->identity());

            const QList<LoggedFrame> log = boards[i]->frameLog();
            QCOMPARE(boards[i]->receivedCommands(),
                     (QList<uint8_t>{CMD_HANDSHAKE, CMD_SYNC_VERSION, CMD_SYNC_RUN_ROLE, CMD_SYNC_DEVICE_INFO}));
            // The length counts two bytes besides the payload: the 40-byte block gives 42.
            QCOMPARE(log[0].length(), 42);
            // The request travelled encrypted, so a readable payload here shows that the log keeps
            // the decrypted frame.
            QCOMPARE(log[2].payload(), bytes({0}));
            // The version reply ends in a zero byte.
            const QByteArray sent = boards[i]->replyLog()[1].payload();
            QCOMPARE(sent.back(), '\0');
        }
    }

    void challengeIsStrict()
    {
        const auto board = addOne(DEV_SINGLE);
        ProtocolKeySet other = SimKeys::keySet();
        // Changes one bit in the last of the 40 bytes. The session key comes from the first 16 and
        // would still agree, so the challenge can fail only if the board compares the whole block.
        other.kHandshakeBlock[39] ^= 1;
        board->setKeys(other);   // the board now expects another block
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(!host.challenge());
        // The refused challenge is logged as received but not answered, so the host sees a
        // time-out rather than an error.
        QCOMPARE(board->frameLog().size(), 1);
        QVERIFY(board->replyLog().isEmpty());
    }

    // A leading 1 in the payload writes and a leading 0 reads; a second byte selects a mode or a
    // set where the command has several. The shapes of the replies differ by command, which is why
    // each row spells out its expected bytes.
    void writeThenRead_data()
    {
        QTest::addColumn<DeviceKind>("kind");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("write");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray v50 = pattern(50, 3);
        QTest::newRow("global") << DEV_DOUBLE << int(CMD_SYNC_GLOBAL_PARAM) << bytes({1}) + v50
                                << bytes({0}) << bytes({0}) + v50;
        // This reply repeats the mode after the leading 0, giving 52 bytes, whereas the key map
        // and colour replies below leave the selector out.
        QTest::newRow("mode 3") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << bytes({1, 3}) + v50
                                << bytes({0, 3}) << bytes({0, 3}) + v50;
        QTest::newRow("mask 5") << DEV_SINGLE << int(CMD_SYNC_GBLOBAL_PARAM_MASK)
                                << bytes({1, 5}) + pattern(25, 1) << bytes({0, 5})
                                << bytes({0, 5}) + pattern(25, 1);
        QTest::newRow("key map 4") << DEV_KESTRELVOX_ENTRY << int(CMD_SYNC_KEY_MAP) << bytes({1, 4}) + v50
                                   << bytes({0, 4}) << bytes({0}) + v50;
        QTest::newRow("colours 2") << DEV_KESTRELVOX_PLUS << int(CMD_SET_RGB) << bytes({1, 2}) + pattern(24, 9)
                                   << bytes({0, 2}) << bytes({0}) + pattern(24, 9);
        // The read request has a second byte although the write has none, and the reply does not
        // return it.
        QTest::newRow("light bar") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_LIGHTBARCOLOR)
                                   << bytes({1}) + pattern(24, 5) << bytes({0, 1})
                                   << bytes({0}) + pattern(24, 5);
        QTest::newRow("levels") << DEV_DOUBLE << int(CMD_SYC_TURNTABLE_LEVEL)
                                << bytes({1, 5, 15, 25, 35, 45, 55, 65, 75, 85, 95}) << bytes({0, 1})
                                << bytes({0, 5, 15, 25, 35, 45, 55, 65, 75, 85, 95});
        QTest::newRow("role") << DEV_SINGLE << int(CMD_SYNC_RUN_ROLE) << bytes({1, 1}) << bytes({0, 1})
                              << bytes({0, 1});
        // A sleep reply has no leading 0, unlike the others: writing {1, 3} reads back as just
        // {3}.
        QTest::newRow("sleep, one byte") << DEV_SINGLE << int(CMD_SYNC_SLEEP) << bytes({1, 3}) << bytes({0})
                                         << bytes({3});
        QTest::newRow("sleep, four-byte write") << DEV_KESTRELVOX_ENTRY << int(CMD_SYNC_SLEEP)
                                                << bytes({1, 1, 0, 1}) << bytes({0}) << bytes({1, 0, 1});
        // The write leaves out the two light power bytes, so the read must show the board's values
        // from before, 1 and 1, after the new 0.
        QTest::newRow("sleep, two-byte write keeps power") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_SLEEP)
                                                           << bytes({1, 0}) << bytes({0}) << bytes({0, 1, 1});
    }
    // Checks the value twice, once in the same session and once after the board was unplugged and
    // plugged in again.
    void writeThenRead()
    {
        QFETCH(DeviceKind, kind);
        QFETCH(int, command);
        QFETCH(QByteArray, write);
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, expected);
        const auto board = addOne(kind);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        QCOMPARE(host.send(uint8_t(command), write), QByteArray(""));   // an echo
        QCOMPARE(host.send(uint8_t(command), read), expected);
        // Kept across a power cycle.
        bus.unplug(board);
        bus.plug(board);
        // Plugging in may give the board another path, and the old handle is dead, so the host
        // looks the path up again and repeats the handshake.
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        QCOMPARE(host.send(uint8_t(command), read), expected);
    }

    void boundsExtAndSave()
    {
        const auto board = addOne(DEV_DOUBLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        const BoardConfig c = board->config();
        // The second byte picks the bound, 0 for the minimum and 1 for the maximum.
        QByteArray min = host.send(CMD_SYNC_GLOBAL_PARAM_DEFAULT, bytes({0, 0}));
        QByteArray max = host.send(CMD_SYNC_GLOBAL_PARAM_DEFAULT, bytes({0, 1}));
        QCOMPARE(min.size(), 51);
        QCOMPARE(max.size(), 51);
        // Parameters take two bytes each, low byte first, after one leading byte. Parameter 6 thus
        // has its low byte at 1 + 2 * 6 = 13, and 25 parameters make the 51 bytes checked above.
        QCOMPARE(int(uint8_t(max[1 + 2 * 6])), int(c.globalParamMax[6] & 0xFF));
        QCOMPARE(int(uint8_t(min[1 + 2 * 6])), int(c.globalParamMin[6] & 0xFF));

        QCOMPARE(host.send(CMD_SYNC_EXT_PARAM, bytes({1}) + pattern(16, 2)), QByteArray(""));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(board->config().extParam.data()), 16), pattern(16, 2));
        QCOMPARE(host.send(CMD_SAVE_PARAM, QByteArray()), QByteArray(""));
        QCOMPARE(board->saveCount(), 1);
        // The length of 9 takes in the zero byte after the eight characters, as the board sends it
        // too.
        QCOMPARE(host.send(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray()), QByteArray("QM410-V3", 9));
        // A mode outside 0..5 is refused.
        QVERIFY(host.send(CMD_SYNC_KEY_MAP, bytes({1, 6}) + pattern(50, 0)).isNull());
    }

    // Selector 255 restores both marked values, 3 the parameters of mode 2 and 8 the global ones.
    // Selector 7 is accepted but touches neither, and 11 is refused.
    void defaults_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<bool>("globalRestored");
        QTest::addColumn<bool>("mode2Restored");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all") << 255 << true << true << true;
        QTest::newRow("mode 2") << 3 << false << true << true;
        QTest::newRow("buttons") << 8 << true << false << true;
        QTest::newRow("levels") << 7 << false << false << true;
        QTest::newRow("unknown") << 11 << false << false << false;
    }
    void defaults()
    {
        QFETCH(int, selector);
        QFETCH(bool, globalRestored);
        QFETCH(bool, mode2Restored);
        QFETCH(bool, accepted);
        const auto board = addOne(DEV_SINGLE);
        BoardConfig changed = board->config();
        // Marks one global value and one value of mode 2, so that comparing them with the defaults
        // afterwards shows which group a selector restored.
        changed.globalParam[0] = 42;
        changed.modeParam[2][3] = 777;
        changed.runMode = 4;
        board->setConfig(changed);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        QCOMPARE(!host.send(CMD_SET_DEFAULT, bytes({selector})).isNull(), accepted);
        const BoardConfig c = board->config();
        const BoardConfig d = board->defaults();
        QCOMPARE(c.globalParam[0] == d.globalParam[0], globalRestored);
        QCOMPARE(c.modeParam[2][3] == d.modeParam[2][3], mode2Restored);
        // Holds for every row, 255 included: restoring defaults must not move the board to another
        // run mode.
        QCOMPARE(c.runMode, uint8_t(4));
        // The selector is recorded even when the board refuses it, as it does 11.
        QCOMPARE(int(board->lastDefaultSelector()), selector);
    }

    // Pairs of a board kind and a command it does not have. The poll row has no payload, as its
    // token comes from Host and is filled in by the test.
    void missingCommands_data()
    {
        QTest::addColumn<DeviceKind>("kind");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("factory: global") << DEV_FACTORY << int(CMD_SYNC_GLOBAL_PARAM) << bytes({0});
        QTest::newRow("factory: poll") << DEV_FACTORY << int(CMD_POLL_INPUT) << QByteArray();
        QTest::newRow("factory: main board") << DEV_FACTORY << int(CMD_SYNC_MAIN_BOARD_VERSION) << QByteArray();
        QTest::newRow("plus: levels") << DEV_KESTRELVOX_PLUS << int(CMD_SYC_TURNTABLE_LEVEL) << bytes({0, 1});
        QTest::newRow("single: light bar") << DEV_SINGLE << int(CMD_SYNC_LIGHTBARCOLOR) << bytes({0, 1});
        QTest::newRow("unknown id") << DEV_DOUBLE << 99 << QByteArray();
    }
    void missingCommands()
    {
        QFETCH(DeviceKind, kind);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        const auto board = addOne(kind);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        // A poll with a wrong token would be ignored anyway, so the right one is needed to show
        // that the command itself is missing.
        if (command == CMD_POLL_INPUT)
            payload = host.token();
        QVERIFY(host.send(uint8_t(command), payload).isNull());

        // With this fault the same request gets an empty echo, as if the board knew the command.
        // Faults can be changed while the host is connected.
        BoardFaults faults;
        faults.echoMissingCommands = true;
        board->setFaults(faults);
        QCOMPARE(host.send(uint8_t(command), payload), QByteArray(""));
    }

    void factoryTakesAnyImage()
    {
        const auto board = addOne(DEV_FACTORY);
        board->setVersion(QStringLiteral("QM410_Z7FACTORY_BOOT"));
        board->setVersionAfterUpdate(QStringLiteral("QM410_VJS_V300_20250601"));
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        const QByteArray image = pattern(30, 11);
        // An update starts with 1 and the total length, sends blocks as 2, offset and data, and
        // ends with 4. No checksum step (3) is sent here, and the factory board still accepts the
        // image.
        QCOMPARE(host.send(CMD_UPDATE, bytes({1}) + le32(30)), QByteArray(""));
        QCOMPARE(host.send(CMD_UPDATE, bytes({2}) + le32(0) + image), QByteArray(""));
        QCOMPARE(host.send(CMD_UPDATE, bytes({4})), QByteArray(""));
        QCOMPARE(board->receivedImage(), image);
        // pathOf() is empty while a board is off the bus, so this waits for it to come back after
        // the update.
        QTRY_VERIFY(!bus.pathOf(board).isEmpty());
        QCOMPARE(board->version(), QStringLiteral("QM410_VJS_V300_20250601"));
    }

    void pollIsPlain()
    {
        const auto board = addOne(DEV_KESTRELVOX_PLUS);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        board->setKey(3, true);
        board->setTurntable(2, 128);
        board->setCounter(0x1234);
        board->setBoardWeightChange(true, 7);
        board->setSupplyReading(0x0ABC);
        board->setLightPower(0, 1);

        std::array<uint8_t, 64> reply{};
        // Uses exchange() rather than send() because the offsets below are checked on the raw
        // reply.
        QVERIFY(host.exchange(CMD_POLL_INPUT, host.token(), &reply));
        QVERIFY(replyMatches(reply.data(), CMD_POLL_INPUT));
        // The highest payload index read below is 41, so at least 42 bytes must be there.
        QVERIFY(reply[0] - 2 >= 42);
        const uint8_t *p = reply.data() + 3;
        QCOMPARE(int(p[3]), 1);
        QCOMPARE(int(p[21]), 2);
        QCOMPARE(int(p[22]), 128);
        // The counter is sent high byte first, 0x12 before 0x34, the opposite of the parameters
        // and of le32().
        QCOMPARE(int(p[25]), 0x12);
        QCOMPARE(int(p[26]), 0x34);
        QCOMPARE(int(p[29]), 1);
        QCOMPARE(int(p[30]), 7);
        QCOMPARE(int(p[39]), 0);   // light power, not the supply's high byte
        // Without light power this byte would be the high byte of the supply reading, 0x0A for
        // 0x0ABC. On this kind just the low byte, 0xBC, is left at index 41.
        QCOMPARE(int(p[40]), 1);
        QCOMPARE(int(p[41]), 0xBC);
        // The poll's log entry is the plain request.
        const LoggedFrame polled = board->frameLog().last();
        QCOMPARE(polled.payload(), host.token());
        // The sleep read tells the same light power.
        QCOMPARE(host.send(CMD_SYNC_SLEEP, bytes({0})), bytes({2, 0, 1}));

        // A wrong token gets nothing.
        QVERIFY(host.send(CMD_POLL_INPUT, QByteArray("ABCDEFG")).isNull());
    }

    // No handshake is made, since a poll is plain in both directions and needs no session key.
    // This kind reports the supply reading in full, 0x0A then 0xBC.
    void pollSupplyOnOtherKinds()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        board->setSupplyReading(0x0ABC);
        const QByteArray p = host.send(CMD_POLL_INPUT, host.token());
        QCOMPARE(int(uint8_t(p[40])), 0x0A);
        QCOMPARE(int(uint8_t(p[41])), 0xBC);
    }

    // A weight change made on the board itself goes into the active run mode, here 2: the value
    // becomes 3 and its mask entry is cleared from 1 to 0.
    void weightChangeOnBoardIsStored()
    {
        const auto board = addOne(DEV_DOUBLE);
        BoardConfig config = board->config();
        config.runMode = 2;
        config.modeParam[2][e_TurnTableRotation] = 9;
        config.modeParamMask[2][e_TurnTableRotation] = 1;
        board->setConfig(config);

        board->setBoardWeightChange(true, 3);
        // Built from the old configuration with two edits, so the comparison also fails if
        // anything else in it changed.
        BoardConfig expected = config;
        expected.modeParam[2][e_TurnTableRotation] = 3;
        expected.modeParamMask[2][e_TurnTableRotation] = 0;
        QCOMPARE(board->config(), expected);
        QCOMPARE(int(board->liveInput()[29]), 1);
        QCOMPARE(int(board->liveInput()[30]), 3);

        // The flag going back stores nothing.
        board->setBoardWeightChange(false, 6);
        QCOMPARE(board->config(), expected);
        QCOMPARE(int(board->liveInput()[29]), 0);
    }

    // Writing a new run mode makes the board leave the bus and return under another path. The test
    // follows this from the host's handle, the path, the restart count and the bus events.
    void runModeRestarts()
    {
        const auto board = addOne(DEV_SINGLE);
        board->setRestartDelayMs(50);
        QList<QPair<QString, bool>> events;
        std::mutex eventsMutex;
        // The callback can run on another thread while the test goes on, so the event list is
        // guarded by a mutex.
        const int listener = bus.addListener([&](const QString &path, bool arrived) {
            std::lock_guard<std::mutex> lock(eventsMutex);
            events.append({path, arrived});
        });
        const QString oldPath = bus.pathOf(board);
        const QByteArray identity = board->identity();
        Host host;
        QVERIFY(host.open(oldPath));
        QVERIFY(host.handshake());
        // The same mode again: no restart.
        QCOMPARE(host.send(CMD_SYNC_RUN_MODE, bytes({1, 0})), QByteArray(""));
        QCOMPARE(bus.pathOf(board), oldPath);

        QCOMPARE(host.send(CMD_SYNC_RUN_MODE, bytes({1, 3})), QByteArray(""));
        uint8_t buf[kReportSize];
        // The echo was read before, so nothing is left and the read must report a lost device, -1,
        // not a time-out, 0.
        QCOMPARE(hid_read_timeout(host.device(), buf, kReportSize, 500), -1);
        QCOMPARE(hid_write(host.device(), buf, kReportSize), -1);
        QTRY_VERIFY(!bus.pathOf(board).isEmpty());
        const QString newPath = bus.pathOf(board);
        QVERIFY(newPath != oldPath);
        QCOMPARE(board->restartCount(), 1);
        QVERIFY(!host.open(oldPath));
        QVERIFY(host.open(newPath));
        QByteArray again;
        // The session ended with the restart. After a new handshake the unchanged identity tells
        // the host that this is the same board under a new path.
        QVERIFY(host.handshake(nullptr, nullptr, &again));
        QCOMPARE(again, identity);
        QCOMPARE(host.send(CMD_SYNC_RUN_MODE, bytes({0, 1})), bytes({0, 3}));

        // The callback refers to locals of this test, so it is removed before they go out of
        // scope.
        bus.removeListener(listener);
        std::lock_guard<std::mutex> lock(eventsMutex);
        QCOMPARE(events, (QList<QPair<QString, bool>>{{oldPath, false}, {newPath, true}}));
    }

    void returnAtEnd_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("keeps its place") << false << false;
        QTest::newRow("listed last") << true << true;
    }
    // Compares the bus order after both boards of a pair have restarted, and again after one has
    // been plugged back by hand.
    void returnAtEnd()
    {
        QFETCH(bool, atEnd);
        QFETCH(bool, swapped);
        // init() does not reset this switch. The destructor does so even when a failed check
        // leaves the test early.
        struct Reset { ~Reset() { SimulatedBus::instance().setReturnAtEnd(false); } } reset;
        // The 1P board restarts slower than the 2P board; a single board
        // listed after them shows where a returning one goes.
        const auto boards = bus.addPreset(DEV_DOUBLE);
        const auto single = addOne(DEV_SINGLE);
        // The delays make the second board return first, so an order by time of return differs
        // from the original one.
        boards.at(0)->setRestartDelayMs(200);
        boards.at(1)->setRestartDelayMs(20);
        bus.setReturnAtEnd(atEnd);
        for (const auto &board : boards) {
            Host host;
            QVERIFY(host.open(bus.pathOf(board)));
            QVERIFY(host.handshake());
            QCOMPARE(host.send(CMD_SYNC_RUN_MODE, bytes({1, 2})), QByteArray(""));
        }
        // Both boards have to be back before the order means anything; the slower one takes 200
        // ms.
        QTRY_VERIFY(!bus.pathOf(boards.at(0)).isEmpty() && !bus.pathOf(boards.at(1)).isEmpty());
        QList<std::shared_ptr<SimulatedBoard>> order;
        for (const SimulatedDevice &device : bus.devices())
            order << device.board;
        // Listed last on return, the boards line up behind the single one as they come: the second
        // after 20 ms, the first after 200 ms.
        const QList<std::shared_ptr<SimulatedBoard>> expected = swapped
            ? QList<std::shared_ptr<SimulatedBoard>>{single, boards.at(1), boards.at(0)}
            : QList<std::shared_ptr<SimulatedBoard>>{boards.at(0), boards.at(1), single};
        QVERIFY(order == expected);

        // A board plugged back by hand goes the same way: the 2P board is
        // in the middle of the list either way.
        bus.unplug(boards.at(1));
        bus.plug(boards.at(1));
        // With places kept, the second board is again at index 1. Otherwise the list {single,
        // second, first} becomes {single, first, second} and it is last.
        QCOMPARE(bus.devices().at(1).board == boards.at(1), !atEnd);
        QCOMPARE(bus.devices().last().board == boards.at(1), atEnd);
    }

    // An image is sent in blocks of 52 bytes, so the lengths are chosen around that size: 130
    // gives 52 + 52 + 26.
    void firmware_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sendChecksum");
        QTest::addColumn<int>("badOffsetAt");     // chunk index sent with a wrong offset, -1 none
        QTest::addColumn<int>("checksumDelta");
        QTest::addColumn<bool>("accepted");
        const QString normal = QStringLiteral("QM410_VJS_V213_20250519");
        const QString boot = QStringLiteral("QM410_VJS_BOOT_20250519");
        QTest::newRow("three chunks") << normal << 130 << true << -1 << 0 << true;
        // 104 is exactly two blocks; no empty third block follows.
        QTest::newRow("multiple of 52") << normal << 104 << true << -1 << 0 << true;
        // No block and no checksum are sent, just the start and the end, and even a board with
        // normal firmware accepts that.
        QTest::newRow("empty") << normal << 0 << false << -1 << 0 << true;
        // The version text decides here: a board with a boot version takes the image without a
        // checksum, while the next row shows normal firmware refusing the same transfer.
        QTest::newRow("boot, no checksum") << boot << 60 << false << -1 << 0 << true;
        QTest::newRow("no checksum refused") << normal << 60 << false << -1 << 0 << false;
        QTest::newRow("wrong checksum") << normal << 60 << true << -1 << 1 << false;
        QTest::newRow("wrong offset") << normal << 130 << true << 1 << 0 << false;
    }
    // Sends the whole transfer as a host would, collecting the echoes. Any refused step counts as
    // a refusal, after which the board must be as it was before.
    void firmware()
    {
        QFETCH(QString, version);
        QFETCH(int, length);
        QFETCH(bool, sendChecksum);
        QFETCH(int, badOffsetAt);
        QFETCH(int, checksumDelta);
        QFETCH(bool, accepted);
        const auto board = addOne(DEV_SINGLE);
        board->setVersion(version);
        board->setRestartDelayMs(20);
        board->setVersionAfterUpdate(QStringLiteral("QM410_VJS_V214_20250601"));
        Host host;
        const QString path = bus.pathOf(board);
        QVERIFY(host.open(path));
        QVERIFY(host.handshake());

        const QByteArray image = pattern(length, 1);
        bool allEchoed = !host.send(CMD_UPDATE, bytes({1}) + le32(uint32_t(length))).isNull();
        int chunk = 0;
        for (int j = 0; j < length; j += 52, ++chunk) {
            // For the wrong-offset row the second block claims to start at 53 instead of 52.
            const int offset = chunk == badOffsetAt ? j + 1 : j;
            const bool echoed = !host.send(CMD_UPDATE, bytes({2}) + le32(uint32_t(offset)) + image.mid(j, 52)).isNull();
            allEchoed = allEchoed && echoed;
            if (!echoed)
                break;
        }
        if (sendChecksum) {
            const uint8_t sum = Checksum8(reinterpret_cast<const uint8_t *>(image.constData()), length);
            // The sum covers the whole image and not the single blocks. bytes() keeps eight bits,
            // so a sum of 255 with a delta of 1 is sent as 0, still a wrong value.
            allEchoed = allEchoed && !host.send(CMD_UPDATE, bytes({2 + 1, sum + checksumDelta})).isNull();
        }
        // The end is sent even after a refused step, so that a board which would install a broken
        // transfer is caught.
        const bool finished = !host.send(CMD_UPDATE, bytes({4})).isNull();
        QCOMPARE(allEchoed && finished, accepted);
        if (accepted) {
            QCOMPARE(board->receivedImage(), image);
            QTRY_VERIFY(!bus.pathOf(board).isEmpty());
            QVERIFY(bus.pathOf(board) != path);
            QCOMPARE(board->version(), QStringLiteral("QM410_VJS_V214_20250601"));
            QVERIFY(!board->transferInProgress());
        } else {
            // An unchanged path means no restart. The old version stays and the part of the image
            // already sent is not presented as received.
            QCOMPARE(bus.pathOf(board), path);
            QCOMPARE(board->version(), version);
            QVERIFY(board->receivedImage().isEmpty());
        }
    }

    // Sets one fault after another on a single session, mostly for one command each. A new fault
    // for a command takes the place of the one before.
    void replyFaults()
    {
        const auto board = addOne(DEV_DOUBLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        std::array<uint8_t, 64> reply{};

        ReplyFault wrongEcho;
        // A full frame still arrives, so exchange() succeeds; the mismatch is found by
        // replyMatches().
        wrongEcho.wrongEcho = true;
        board->setReplyFault(CMD_SYNC_VERSION, wrongEcho);
        QVERIFY(host.exchange(CMD_SYNC_VERSION, QByteArray(), &reply));
        QVERIFY(!replyMatches(reply.data(), CMD_SYNC_VERSION));
        QVERIFY(!host.send(CMD_SYNC_GLOBAL_PARAM, bytes({0})).isNull());   // others unaffected

        ReplyFault shortRole;
        // The role reply normally has 2 bytes. The fault makes it one shorter and then one longer,
        // while the frame stays valid, so the host must check the size itself.
        shortRole.payloadLength = 1;
        board->setReplyFault(CMD_SYNC_RUN_ROLE, shortRole);
        QCOMPARE(host.send(CMD_SYNC_RUN_ROLE, bytes({0})).size(), 1);
        shortRole.payloadLength = 3;
        board->setReplyFault(CMD_SYNC_RUN_ROLE, shortRole);
        QCOMPARE(host.send(CMD_SYNC_RUN_ROLE, bytes({0})).size(), 3);

        ReplyFault badByte0;
        // A value of 64 would mean 62 payload bytes from byte 3 on, ending at 65 and so outside
        // the 64-byte frame. replyMatches() has to reject it.
        badByte0.byte0 = 64;
        board->setReplyFault(CMD_SYNC_KEY_MAP, badByte0);
        QVERIFY(host.exchange(CMD_SYNC_KEY_MAP, bytes({0, 1}), &reply));
        QCOMPARE(int(reply[0]), 64);
        QVERIFY(!replyMatches(reply.data(), CMD_SYNC_KEY_MAP));

        ReplyFault status;
        // The status takes the place of the first payload byte, which is 0 in a normal reply to a
        // read.
        status.status = 3;
        board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, status);
        QCOMPARE(int(host.send(CMD_SYNC_GBLOBAL_MODE_PARAM, bytes({0, 2}))[0]), 3);

        // A late reply is not there within a short time-out; it comes afterwards.
        ReplyFault late;
        late.delayMs = 300;
        board->setReplyFault(CMD_SYNC_MAIN_BOARD_VERSION, late);
        int n = -2;
        QVERIFY(!host.exchange(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray(), &reply, &n, true, 10));
        QCOMPARE(n, 0);
        uint8_t buf[kReportSize];
        // Reading the late reply also empties the queue; left there, it would be taken as the
        // answer to the next request.
        QCOMPARE(hid_read_timeout(host.device(), buf, kReportSize, 2000), kFrameSize);

        // Only the read-back fails: the write is taken and stored.
        ReplyFault readBack;
        readBack.noReply = true;
        readBack.readsOnly = true;
        board->setReplyFault(CMD_SYNC_RUN_ROLE, readBack);
        QCOMPARE(host.send(CMD_SYNC_RUN_ROLE, bytes({1, 1})), QByteArray(""));
        QCOMPARE(board->config().runRole, uint8_t(1));
        QVERIFY(!host.exchange(CMD_SYNC_RUN_ROLE, bytes({0}), &reply, &n));
        QCOMPARE(n, 0);

        // A refused write: the status comes back and the board keeps its role.
        ReplyFault refusedWrite;
        refusedWrite.status = 2;
        refusedWrite.writesOnly = true;
        board->setReplyFault(CMD_SYNC_RUN_ROLE, refusedWrite);
        QCOMPARE(int(host.send(CMD_SYNC_RUN_ROLE, bytes({1, 0}))[0]), 2);
        QCOMPARE(board->config().runRole, uint8_t(1));
        // The role comes second in the reply, after the leading byte. That reads work again also
        // shows that this fault replaced the silent one set before.
        QCOMPARE(int(host.send(CMD_SYNC_RUN_ROLE, bytes({0}))[1]), 1);   // reads unaffected

        // A counted fault hits the next requests only, then ends.
        ReplyFault twice;
        twice.noReply = true;
        twice.count = 2;
        board->setReplyFault(CMD_SYNC_SLEEP, twice);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!host.exchange(CMD_SYNC_SLEEP, bytes({0}), &reply, &n));
            QCOMPARE(n, 0);
        }
        QVERIFY(!host.send(CMD_SYNC_SLEEP, bytes({0})).isNull());

        ReplyFault none;
        none.noReply = true;
        // Command -1 applies the fault to every command, so sleep fails although no fault names
        // it.
        board->setReplyFault(-1, none);
        QVERIFY(!host.exchange(CMD_SYNC_SLEEP, bytes({0}), &reply, &n));
        QCOMPARE(n, 0);
        board->clearFaults();
        QVERIFY(!host.send(CMD_SYNC_SLEEP, bytes({0})).isNull());
    }

    // With instant time-outs a read cut into short slices still takes the
    // reply that a whole read of their length would, and a read with nothing
    // on its way still ends at once, however long its time-out.
    void instantReadsInSlices()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        std::array<uint8_t, 64> reply{};
        int n = -2;

        ReplyFault late;
        late.delayMs = 300;
        board->setReplyFault(CMD_SYNC_MAIN_BOARD_VERSION, late);
        QVERIFY(!host.exchange(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray(), &reply, &n, true, 25));
        uint8_t buf[kReportSize];
        int slices = 1;
        // The failed exchange was the first slice, hence the count from 1. A reply delayed by 300
        // ms is due after about twelve slices of 25 ms, and the limit ends the loop if it does not
        // come.
        while (n == 0 && slices < 40) {   // 40 x 25 ms = 1000 ms
            n = hid_read_timeout(host.device(), buf, kReportSize, 25);
            ++slices;
        }
        QCOMPARE(n, kFrameSize);

        ReplyFault silent;
        silent.noReply = true;
        board->setReplyFault(CMD_SYNC_MAIN_BOARD_VERSION, silent);
        for (int i = 0; i < 3; ++i) {
            // The time-out is one hour, so the test would visibly hang if the bus really waited
            // for it.
            QVERIFY(!host.exchange(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray(), &reply, &n, true, 3600000));
            QCOMPARE(n, 0);
        }
    }

    void boardFaults()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));

        BoardFaults f;
        // The reply arrives, but its random byte is not the one sent, and challenge() compares the
        // two.
        f.wrongChallengeRandom = true;
        board->setFaults(f);
        QVERIFY(!host.challenge());

        f = BoardFaults();
        // Counts version requests: the one in the handshake still gets the true text, and the
        // second one below gets the changed text.
        f.versionChangeFrom = 2;
        f.changedVersion = QStringLiteral("QM410_VJS_V999");
        f.noSaveReply = true;
        board->setFaults(f);
        QString version;
        QVERIFY(host.handshake(&version));
        QCOMPARE(version, board->version());
        // Fourteen characters and the closing zero byte make 15.
        QCOMPARE(host.send(CMD_SYNC_VERSION, QByteArray()), QByteArray("QM410_VJS_V999", 15));
        QVERIFY(host.send(CMD_SAVE_PARAM, QByteArray()).isNull());
        // The fault covers more than the reply: the save itself is not counted either.
        QCOMPARE(board->saveCount(), 0);

        board->clearFrameLog();
        f = BoardFaults();
        f.failWrite = true;
        board->setFaults(f);
        uint8_t report[kReportSize] = {};
        QCOMPARE(hid_write(host.device(), report, kReportSize), -1);
        // A failed write does not reach the board, so nothing is logged.
        QVERIFY(board->frameLog().isEmpty());

        f = BoardFaults();
        // Acts on new opens; the first host still holds its handle.
        f.failOpen = true;
        board->setFaults(f);
        Host second;
        QVERIFY(!second.open(bus.pathOf(board)));
    }

    void frameCountFaults_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("refuse third") << false;
        QTest::newRow("disconnect at third") << true;
    }
    // The frames are counted from the challenge on: challenge 1, version 2, role 3. The third is
    // either ignored or makes the board leave the bus.
    void frameCountFaults()
    {
        QFETCH(bool, disconnect);
        const auto board = addOne(DEV_DOUBLE);
        BoardFaults f;
        if (disconnect)
            f.disconnectAfterFrame = 3;
        else
            f.refuseCommandNumber = 3;
        board->setFaults(f);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.challenge());
        QVERIFY(!host.send(CMD_SYNC_VERSION, QByteArray()).isNull());
        std::array<uint8_t, 64> reply{};
        int n = -2;
        QVERIFY(!host.exchange(CMD_SYNC_RUN_ROLE, bytes({0}), &reply, &n));
        // A refusal looks like silence, 0, while a board that has left gives -1.
        QCOMPARE(n, disconnect ? -1 : 0);
        // The third frame is logged in both cases, so the fault acts after the board has received
        // it.
        QCOMPARE(board->frameLog().size(), 3);
        QCOMPARE(board->frameLog()[2].command(), uint8_t(CMD_SYNC_RUN_ROLE));
        // The preset has two boards, and the faulty one alone disappears.
        QCOMPARE(enumerate().size(), disconnect ? 1 : 2);
        // The refusal hits that one frame, so the same request sent again is answered.
        if (!disconnect)
            QVERIFY(!host.send(CMD_SYNC_RUN_ROLE, bytes({0})).isNull());
        else
            QVERIFY(bus.pathOf(board).isEmpty());
    }

    void hidInitCanFail()
    {
        bus.setHidInitFails(true);
        QVERIFY(hid_init() != 0);
        bus.setHidInitFails(false);
        QCOMPARE(hid_init(), 0);
    }

    // Replies go to every open handle of a board, as with a real HID device. A second reader
    // therefore collects frames that it did not ask for.
    void everyHandleGetsReplies()
    {
        const auto board = addOne(DEV_SINGLE);
        Host a;
        Host b;
        QVERIFY(a.open(bus.pathOf(board)));
        QVERIFY(b.open(bus.pathOf(board)));
        QVERIFY(a.handshake());
        // b saw a's four replies.
        uint8_t buf[kReportSize];
        for (int i = 0; i < 4; ++i)
            QCOMPARE(hid_read_timeout(b.device(), buf, kReportSize, 500), kFrameSize);
        // The fifth read finds nothing, so each reply was delivered to this handle once.
        QCOMPARE(hid_read_timeout(b.device(), buf, kReportSize, 500), 0);
        // A short buffer gets the start of the report.
        QVERIFY(!a.send(CMD_SYNC_VERSION, QByteArray()).isNull());
        QCOMPARE(hid_read_timeout(b.device(), buf, 10, 500), 10);
    }

    // The counts are interfaces and not names: "double" adds two, so all five names give six.
    // Blanks, capitals and a trailing comma are accepted.
    void boardsFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("interfaces");
        QTest::newRow("default") << QString() << true << 2;
        QTest::newRow("two") << QStringLiteral("single,plus") << true << 2;
        QTest::newRow("blanks and case") << QStringLiteral(" Double , factory,") << true << 3;
        QTest::newRow("all") << QStringLiteral("double,single,plus,entry,factory") << true << 6;
        // The valid first name adds no board either: a text with any mistake leaves the bus as it
        // was.
        QTest::newRow("unknown") << QStringLiteral("single,bogus") << false << 0;
        QTest::newRow("with modes") << QStringLiteral("double:4, single : 5") << true << 3;
        // Modes run from 0 to 5, so 6 is the first value above the range.
        QTest::newRow("mode out of range") << QStringLiteral("single,double:6") << false << 0;
        QTest::newRow("mode not a number") << QStringLiteral("double:x") << false << 0;
        QTest::newRow("mode missing") << QStringLiteral("double:") << false << 0;
    }
    void boardsFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, interfaces);
        QCOMPARE(bus.addBoardsFromText(text), ok);
        QCOMPARE(enumerate().size(), interfaces);
    }

    // A mode after a name starts each of those boards in it; the factory
    // state (what a restore brings back) stays the preset's.
    void boardsFromTextStartInTheirMode()
    {
        QVERIFY(bus.addBoardsFromText(QStringLiteral("double:4,single,plus:1")));
        const QList<SimulatedDevice> devices = bus.devices();
        QCOMPARE(devices.size(), 4);
        // The mode applies to both boards of the pair, and a name without a mode starts in 0.
        const int expected[4] = {4, 4, 0, 1};
        for (int i = 0; i < devices.size(); ++i) {
            QCOMPARE(int(devices[i].board->config().runMode), expected[i]);
            QCOMPARE(int(devices[i].board->defaults().runMode), 0);
        }
        QCOMPARE(int(devices[1].board->config().runRole), 1);
    }

    void boardsFromEnvironment()
    {
        qputenv(SimulatedBus::kBoardsVariable, "entry");
        QVERIFY(bus.addBoardsFromEnvironment());
        // Unset before the checks below, since one that fails leaves the test and would pass the
        // variable on to later tests.
        qunsetenv(SimulatedBus::kBoardsVariable);
        const QList<SimulatedDevice> devices = bus.devices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices[0].board->kind(), DEV_KESTRELVOX_ENTRY);
    }

    // A reply the board would have sent after it left never reaches the
    // host: the read says the device is gone instead.
    void replyDueAfterUnplugNeverArrives()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        ReplyFault late;
        late.delayMs = 300;
        board->setReplyFault(CMD_SYNC_MAIN_BOARD_VERSION, late);
        std::array<uint8_t, 64> reply{};
        int n = -2;
        QVERIFY(!host.exchange(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray(), &reply, &n, true, 0));
        QCOMPARE(n, 0);   // on its way
        bus.unplug(board);
        uint8_t buf[kReportSize];
        // The time-out is far longer than the 300 ms delay, so the reply would be seen here if
        // unplugging had not dropped it.
        QCOMPARE(hid_read_timeout(host.device(), buf, kReportSize, 2000), -1);
    }

    // The logs keep their newest frames, oldest first.
    void logsKeepTheNewestFrames()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        // The handshake has already logged four frames, so a smaller capacity must cut down what
        // is there as well as limit what follows.
        board->setLogCapacity(3);
        QVERIFY(board->frameLog().size() <= 3);
        QVERIFY(!host.send(CMD_SYNC_GLOBAL_PARAM, bytes({0})).isNull());
        QVERIFY(!host.send(CMD_SYNC_RUN_ROLE, bytes({0})).isNull());
        QVERIFY(!host.send(CMD_SYNC_SLEEP, bytes({0})).isNull());
        QVERIFY(!host.send(CMD_SYNC_KEY_MAP, bytes({0, 1})).isNull());
        // Four requests went into three places: the global parameter read, the oldest, is gone.
        QCOMPARE(board->receivedCommands(),
                 (QList<uint8_t>{CMD_SYNC_RUN_ROLE, CMD_SYNC_SLEEP, CMD_SYNC_KEY_MAP}));
        const QList<LoggedFrame> replies = board->replyLog();
        QCOMPARE(replies.size(), 3);
        QCOMPARE(replies.last().command(), uint8_t(CMD_SYNC_KEY_MAP));
        board->clearFrameLog();
        QVERIFY(board->frameLog().isEmpty());
        QVERIFY(!host.send(CMD_SYNC_SLEEP, bytes({0})).isNull());
        QCOMPARE(board->receivedCommands(), QList<uint8_t>{CMD_SYNC_SLEEP});
    }

    // The trace notes each write and each delivered report, in order.
    void wireTraceNotesWritesAndDeliveries()
    {
        const auto board = addOne(DEV_SINGLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(board)));
        QVERIFY(host.handshake());
        // Switched on after the handshake, so its frames stay out of the trace.
        bus.setWireTrace(true);
        QVERIFY(!host.send(CMD_SYNC_GLOBAL_PARAM, bytes({0})).isNull());
        QVERIFY(!host.send(CMD_SYNC_RUN_ROLE, bytes({0})).isNull());
        bus.setWireTrace(false);
        QVERIFY(!host.send(CMD_SYNC_SLEEP, bytes({0})).isNull());
        const std::vector<SimulatedBus::WireEvent> trace = bus.takeWireTrace();
        QCOMPARE(int(trace.size()), 4);
        for (size_t i = 0; i < trace.size(); ++i) {
            // Two exchanges give write, delivery, write, delivery, so the even entries are the
            // writes. The sleep request came after the trace was switched off and is not among
            // them.
            QCOMPARE(trace[i].written, i % 2 == 0);
            QCOMPARE(trace[i].handle, trace[0].handle);
            if (i > 0)
                QVERIFY(trace[i].at >= trace[i - 1].at);
        }
        // Taking the trace also empties it.
        QVERIFY(bus.takeWireTrace().empty());
    }

    // Polls the second board of a pair with USB timing on, which init() turns off again for the
    // next test. The 61 payload bytes and the three before them fill the 64-byte frame.
    void usbTimingStillAnswers()
    {
        bus.setUsbTiming(true);
        const auto boards = bus.addPreset(DEV_DOUBLE);
        Host host;
        QVERIFY(host.open(bus.pathOf(boards[1])));
        QVERIFY(host.handshake());
        for (int i = 0; i < 20; ++i)
            QCOMPARE(host.send(CMD_POLL_INPUT, host.token()).size(), 61);
    }

    // Workers on both boards and a scanner at once.
    void concurrentHosts()
    {
        bus.setUsbTiming(true);
        const auto boards = bus.addPreset(DEV_DOUBLE);
        // The workers count failures instead of using the test macros, which would return just
        // from the lambda. The main thread checks the total once they have finished.
        std::atomic<int> failures{0};
        std::atomic<bool> stop{false};
        // Every worker makes its own Host, because the session key and the counter in it are not
        // protected against use by two threads.
        auto worker = [&](std::shared_ptr<SimulatedBoard> board) {
            Host host;
            if (!host.open(bus.pathOf(board)) || !host.handshake()) {
                ++failures;
                return;
            }
            for (int i = 0; i < 100; ++i) {
                if (host.send(CMD_SYNC_GLOBAL_PARAM, bytes({0})).size() != 51)
                    ++failures;
            }
        };
        // Lists the bus without pause, so that enumeration overlaps with opening, writing and
        // reading on the other threads.
        std::thread scanner([&] {
            while (!stop)
                hid_free_enumeration(hid_enumerate(0, 0));
        });
        std::thread w0(worker, boards[0]);
        std::thread w1(worker, boards[1]);
        w0.join();
        w1.join();
        // Set after both workers are done, so the scanner runs during all their traffic. It is
        // joined before the locals it refers to go out of scope.
        stop = true;
        scanner.join();
        QCOMPARE(failures.load(), 0);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBoardSim)
#include "tst_boardsim.moc"
