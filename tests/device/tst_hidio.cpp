// The HID wrapper against the simulated bus: handshake, enumeration, open
// rules and the shared HID layer.

#include "aes.h"
#include "chidio2.h"
#include "commandframe.h"
#include "hidlayer.h"
#include "protocolkeys.h"
#include "simkeys.h"
#include "simulatedbus.h"
#include "supporteddevices.h"
#include "workertestsupport.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Returns the whole array with its trailing zeros, so a comparison covers the padding as well as
// the identity.
QByteArray uidOf(const DeviceEntry &entry)
{
    return QByteArray(reinterpret_cast<const char *>(entry.deviceUid.data()), int(entry.deviceUid.size()));
}

// Builds the identity an entry should hold: at most 12 bytes of it, then zeros up to 64. A 12-byte
// identity gets 52 zeros, a shorter one more.
QByteArray paddedUid(const QByteArray &identity)
{
    QByteArray uid = identity.left(12);
    uid.append(QByteArray(64 - uid.size(), '\0'));
    return uid;
}

// Every call adds another board to the bus, so two calls give two boards with different paths.
BoardPtr singleBoard(SimulatedBus &bus)
{
    return bus.addPreset(DEV_SINGLE).first();
}

// Adds a board whose role and identity the test chooses, where a preset would bring its own. The
// ids and interface come from one row of the supported table, since enumeration skips an interface
// that does not match. The identity is one byte repeated 12 times, which makes a mix-up between
// two boards easy to see.
BoardPtr addBoard(SimulatedBus &bus, uint8_t role, char identityByte)
{
    SimulatedDevice device;
    device.vendorId = kSupportedDevices[1].vendorId;
    device.productId = kSupportedDevices[1].productId;
    device.interfaceNumber = kSupportedDevices[1].interfaceNumber;
    device.board = std::make_shared<SimulatedBoard>(DEV_SINGLE, role, QByteArray(12, identityByte));
    device.board->setVersion(QStringLiteral("QM410_VJS_V30_20250519"));
    bus.addDevice(device);
    return device.board;
}

} // namespace

// All tests share the one simulated bus, so init() has to bring it back to a known state and
// cleanup() checks what the test left behind. The wrappers are locals of the tests and are gone by
// the time cleanup() runs.
class TestHidIo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        WorkerTest::resetBus();
        // A failed check returns from the test at once, so hidInitFailureThrows could leave this
        // switch on. Clearing it here keeps the next test from failing for that reason.
        SimulatedBus::instance().setHidInitFails(false);
    }

    // By now the wrappers' destructors have run. In a test that ends without Close(), this is the
    // check that the destructor closes the device.
    void cleanup()
    {
        QCOMPARE(SimulatedBus::instance().openHandleCount(), 0);
    }

    void goodBoardsAreListed_data()
    {
        QTest::addColumn<DeviceKind>("kind");
        QTest::newRow("double") << DEV_DOUBLE;
        QTest::newRow("plus") << DEV_KESTRELVOX_PLUS;
        QTest::newRow("entry") << DEV_KESTRELVOX_ENTRY;
        QTest::newRow("factory") << DEV_FACTORY;
        QTest::newRow("single") << DEV_SINGLE;
    }

    void goodBoardsAreListed()
    {
        QFETCH(DeviceKind, kind);
        SimulatedBus &bus = SimulatedBus::instance();
        const QList<BoardPtr> boards = bus.addPreset(kind);

        CHidIO2 io;
        const QList<DeviceEntry> entries = io.EnumDevices();

        QCOMPARE(entries.size(), boards.size());
        // Entries are compared by index, so the list has to follow the order in which the boards
        // were added.
        for (int i = 0; i < boards.size(); ++i) {
            const DeviceEntry &e = entries.at(i);
            QCOMPARE(e.path, bus.pathOf(boards.at(i)));
            QCOMPARE(e.productString, boards.at(i)->version());
            QCOMPARE(e.runRole, int(boards.at(i)->config().runRole));
            QCOMPARE(uidOf(e), paddedUid(boards.at(i)->identity()));
            // The scan thread names and pairs the entries.
            QCOMPARE(e.model, 0);
            QVERIFY(e.pairedPath.isEmpty());
            QVERIFY(e.displayName.isEmpty());
            // Challenge, product string, role, information; nothing retried.
            QCOMPARE(boards.at(i)->receivedCommands(),
                     (QList<uint8_t>{CMD_HANDSHAKE, CMD_SYNC_VERSION, CMD_SYNC_RUN_ROLE, CMD_SYNC_DEVICE_INFO}));
        }
        // Enumeration opens the boards with this same wrapper. Afterwards it must be closed again
        // and hold no path, or a later Open() would keep the wrong device.
        QVERIFY(!io.isOpen());
        QVERIFY(io.hidPath.isEmpty());
    }

    // Checks the four requests of one opening as the board logged them: challenge, version, role,
    // information. The log holds decrypted frames, so lengths and payloads can be compared
    // directly.
    void handshakeFrames()
    {
        const BoardPtr board = singleBoard(SimulatedBus::instance());
        CHidIO2 io;
        QVERIFY(io.OpenPath(SimulatedBus::instance().pathOf(board)));
        io.Close();

        const QList<LoggedFrame> frames = board->frameLog();
        QCOMPARE(frames.size(), 4);
        const ProtocolKeySet keys = SimKeys::keySet();
        const LoggedFrame &challenge = frames.at(0);
        // The 40-byte handshake block plus the command and random bytes gives 42.
        QCOMPARE(challenge.length(), 42);
        QCOMPARE(challenge.payload(),
                 QByteArray(reinterpret_cast<const char *>(keys.kHandshakeBlock.data()), 40));
        // Length 2 means the version request has no payload, while the role and information
        // requests each carry a single zero byte.
        QCOMPARE(frames.at(1).length(), 2);
        QCOMPARE(frames.at(2).payload(), QByteArray(1, '\0'));
        QCOMPARE(frames.at(3).payload(), QByteArray(1, '\0'));
        for (const LoggedFrame &f : frames) {
            // The sum is worked out by hand, so a mistake in the shared checksum helper cannot
            // hide itself. It covers bytes 1 to length modulo 256: for the challenge bytes 1 to
            // 42, for the version request just bytes 1 and 2.
            uint8_t sum = 0;
            for (int i = 1; i <= f.length(); ++i)
                sum = uint8_t(sum + f.bytes[size_t(i)]);
            QCOMPARE(f.bytes[63], sum);
        }
    }

    // Faults of a matching interface: is it listed, and with which role and
    // identity. A failed role or information step must not leave the previous
    // board's values on the entry.
    void handshakeFaults_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("ownRole");
        QTest::addColumn<bool>("ownUid");

        QTest::newRow("challenge: wrong random byte") << int(CMD_HANDSHAKE) << "random" << false << false << false;
        QTest::newRow("challenge: wrong command") << int(CMD_HANDSHAKE) << "echo" << false << false << false;
        QTest::newRow("challenge: no reply") << int(CMD_HANDSHAKE) << "silent" << false << false << false;
        // The challenge reply is judged by its command and random byte. Its byte 0 is set to 0,
        // which replyMatches() would refuse, and the board must still be listed.
        QTest::newRow("challenge: odd byte 0 is accepted") << int(CMD_HANDSHAKE) << "byte0" << true << true << true;
        QTest::newRow("version: no reply") << int(CMD_SYNC_VERSION) << "silent" << false << false << false;
        // 64 is one above the largest length that replyMatches() accepts. A missing version drops
        // the board, because its model cannot be checked.
        QTest::newRow("version: byte 0 of 64") << int(CMD_SYNC_VERSION) << "byte0" << false << false << false;
        // From here on the steps are optional: a failure costs the entry its role or identity but
        // not its place in the list. The later step still runs, so a board without a role keeps
        // its own identity.
        QTest::newRow("role: 1-byte reply") << int(CMD_SYNC_RUN_ROLE) << "len1" << true << false << true;
        QTest::newRow("role: 3-byte reply") << int(CMD_SYNC_RUN_ROLE) << "len3" << true << false << true;
        QTest::newRow("role: no reply") << int(CMD_SYNC_RUN_ROLE) << "silent" << true << false << true;
        QTest::newRow("info: no reply") << int(CMD_SYNC_DEVICE_INFO) << "silent" << true << true << false;
        QTest::newRow("info: wrong command") << int(CMD_SYNC_DEVICE_INFO) << "echo" << true << true << false;
    }

    void handshakeFaults()
    {
        QFETCH(int, command);
        QFETCH(QString, fault);
        QFETCH(bool, listed);
        QFETCH(bool, ownRole);
        QFETCH(bool, ownUid);

        SimulatedBus &bus = SimulatedBus::instance();
        // A 2P board goes first, so a stale role would show as 1 and a stale
        // identity as the first board's.
        const BoardPtr first = addBoard(bus, 1, 'A');
        const BoardPtr board = addBoard(bus, 0, 'B');

        ReplyFault replyFault;
        // The wrong random byte is a fault of the board as a whole. The other faults are tied to
        // the reply to one command.
        if (fault == "random") {
            BoardFaults f;
            f.wrongChallengeRandom = true;
            board->setFaults(f);
        } else {
            replyFault.noReply = fault == "silent";
            replyFault.wrongEcho = fault == "echo";
            // Rows that do not use a field pass -1 for it. For example, "len3" on the role command
            // gives payloadLength 3 and byte0 -1, while "byte0" on the version command gives byte0
            // 64 and payloadLength -1.
            replyFault.byte0 = fault == "byte0" ? (command == CMD_HANDSHAKE ? 0 : 64) : -1;
            replyFault.payloadLength = fault == "len1" ? 1 : fault == "len3" ? 3 : -1;
            board->setReplyFault(command, replyFault);
        }

        CHidIO2 io;
        const QList<DeviceEntry> entries = io.EnumDevices();

        // The faulty board is the second one, so the first must be listed in every row and a
        // refused board leaves a list of one.
        QCOMPARE(entries.size(), listed ? 2 : 1);
        QCOMPARE(entries.first().path, bus.pathOf(first));
        QCOMPARE(entries.first().runRole, 1);
        if (!listed)
            return;
        const DeviceEntry &e = entries.at(1);
        QCOMPARE(e.path, bus.pathOf(board));
        QCOMPARE(e.productString, board->version());
        QCOMPARE(e.runRole, ownRole ? int(board->config().runRole) : 0);
        // When the information step fails, the identity has to be all 64 zero bytes, not the 'A'
        // bytes read from the first board.
        QCOMPARE(uidOf(e), ownUid ? paddedUid(board->identity()) : QByteArray(64, '\0'));
    }

    // Real time-outs: each handshake step reads once, for its own time-out.
    void silentStepTimesOut_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("opens");
        QTest::newRow("challenge") << int(CMD_HANDSHAKE) << 500 << false;
        QTest::newRow("product string") << int(CMD_SYNC_VERSION) << 1000 << false;
        // A silent role step costs its full second, but the open still succeeds.
        QTest::newRow("role") << int(CMD_SYNC_RUN_ROLE) << 1000 << true;
    }

    void silentStepTimesOut()
    {
        QFETCH(int, command);
        QFETCH(int, timeoutMs);
        QFETCH(bool, opens);
        SimulatedBus &bus = SimulatedBus::instance();
        // The lower time bound below needs the simulated bus to wait out a silent read as real
        // hardware would.
        bus.setInstantTimeouts(false);
        const BoardPtr board = singleBoard(bus);
        ReplyFault silent;
        silent.noReply = true;
        board->setReplyFault(command, silent);

        CHidIO2 io;
        QElapsedTimer timer;
        timer.start();
        const bool opened = io.OpenPath(bus.pathOf(board)) != nullptr;
        // Taken before Close(), so closing does not count towards the measured time.
        const qint64 elapsed = timer.elapsed();
        io.Close();
        QCOMPARE(opened, opens);
        // The accepted window runs from one time-out up to three: 500 to 1499 ms for the
        // challenge, 1000 to 2999 ms for the other two steps.
        QVERIFY2(elapsed >= timeoutMs, qPrintable(QString::number(elapsed)));
        // Loose: one wait, not a retry or an endless one, on a loaded machine.
        QVERIFY2(elapsed < 3 * timeoutMs, qPrintable(QString::number(elapsed)));
        // The request itself must also go out once, which rules out a resend that the loose time
        // limit would let through.
        QCOMPARE(board->receivedCommands().count(uint8_t(command)), 1);
    }

    void productStringMustNameAModel_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("listed");
        QTest::newRow("unknown") << "SomeOtherPad_V1" << false;
        // The model fragment is matched with regard to case, but it may stand anywhere in the
        // string, as the last row shows.
        QTest::newRow("lower-case fragment") << "qm410_vjs_V1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("fragment inside") << "XX QM410_VJS_V9" << true;
    }

    void productStringMustNameAModel()
    {
        QFETCH(QString, version);
        QFETCH(bool, listed);
        const BoardPtr board = singleBoard(SimulatedBus::instance());
        board->setVersion(version);

        CHidIO2 io;
        const QList<DeviceEntry> entries = io.EnumDevices();
        QCOMPARE(entries.size(), listed ? 1 : 0);
        if (listed)
            QCOMPARE(entries.first().productString, version);
        // A failed model check stops before role and information.
        if (!listed)
            QCOMPARE(board->receivedCommands(), (QList<uint8_t>{CMD_HANDSHAKE, CMD_SYNC_VERSION}));
    }

    // Only the table's ids on the table's interface are ever opened.
    void onlySupportedInterfacesAreOpened_data()
    {
        QTest::addColumn<int>("vendorId");
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("interfaceNumber");
        QTest::addColumn<bool>("listed");
        // The accepted rows come from the table itself, so a device added there is tested without
        // a change here. Ids 0x0E8F and 0x1241 would give the row name "e8f:1241 on its
        // interface". newRow() copies the name, so the local array may go away.
        for (const SupportedDevice &d : kSupportedDevices) {
            const QByteArray name = QByteArray::number(d.vendorId, 16) + ':' + QByteArray::number(d.productId, 16)
                + " on its interface";
            QTest::newRow(name.constData()) << int(d.vendorId) << int(d.productId) << int(d.interfaceNumber) << true;
        }
        // hidapi gives -1 when it does not know the interface number, and that must not count as a
        // match.
        QTest::newRow("interface -1") << 0x0E8F << 0x1241 << -1 << false;
        QTest::newRow("other interface") << 0x0E8F << 0x1241 << 3 << false;
        // Ids and interface have to match within the same row; a number that is valid for another
        // device does not help.
        QTest::newRow("interface of another row") << 0x1CCF << 0x8048 << 2 << false;
        QTest::newRow("unknown product") << 0x0E8F << 0x1242 << 2 << false;
    }

    void onlySupportedInterfacesAreOpened()
    {
        QFETCH(int, vendorId);
        QFETCH(int, productId);
        QFETCH(int, interfaceNumber);
        QFETCH(bool, listed);

        SimulatedDevice device;
        device.vendorId = uint16_t(vendorId);
        device.productId = uint16_t(productId);
        device.interfaceNumber = interfaceNumber;
        device.board = std::make_shared<SimulatedBoard>(DEV_SINGLE, 0, QByteArray(12, '\x21'));
        device.board->setVersion(QStringLiteral("QM410_VJS_V30_20250519"));
        SimulatedBus::instance().addDevice(device);

        CHidIO2 io;
        QCOMPARE(io.EnumDevices().size(), listed ? 1 : 0);
        // An unsupported interface must not receive even the challenge, since it may belong to
        // some unrelated device.
        QCOMPARE(device.board->receivedCommands().isEmpty(), !listed);
    }

    // The board that cannot be opened sits between two good ones, which shows that enumeration
    // goes on after a failure and keeps the order of the rest.
    void enumerationOrderAndUnopenable()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr a = singleBoard(bus);
        const BoardPtr broken = bus.addPreset(DEV_KESTRELVOX_PLUS).first();
        const BoardPtr b = bus.addPreset(DEV_FACTORY).first();
        BoardFaults f;
        f.failOpen = true;
        broken->setFaults(f);

        // An open error set and taken back again leaves the board openable.
        bus.setOpenError(bus.pathOf(b), EACCES);
        bus.setOpenError(bus.pathOf(b), 0);

        CHidIO2 io;
        const QList<DeviceEntry> entries = io.EnumDevices();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).path, bus.pathOf(a));
        QCOMPARE(entries.at(1).path, bus.pathOf(b));
        // The one that did not open, with the reason its open gave.
        QCOMPARE(io.openFailures.size(), 1);
        QCOMPARE(io.openFailures.first().path, bus.pathOf(broken));
        // failOpen shows up as EIO; setOpenError() lets a test pick the code, as with EACCES
        // below.
        QCOMPARE(io.openFailures.first().error, EIO);
        QCOMPARE(io.openFailures.first().reason, QString::fromLocal8Bit(std::strerror(EIO)));

        bus.setOpenError(bus.pathOf(a), EACCES);
        QCOMPARE(io.EnumDevices().size(), 1);
        // Two failures, not three: each enumeration starts a fresh list. Board a now fails first
        // and the broken one second, which leaves b as the single entry.
        QCOMPARE(io.openFailures.size(), 2);
        QCOMPARE(io.openFailures.first().path, bus.pathOf(a));
        QCOMPARE(io.openFailures.first().error, EACCES);
        QCOMPARE(bus.openHandleCount(), 0);
    }

    void nothingListedWithoutKeys()
    {
        // The board itself is in order and stays on the bus, so the missing keys are what makes
        // both enumeration and Open() fail.
        singleBoard(SimulatedBus::instance());
        ProtocolKeys::reset();   // the sandbox's settings hold no keys
        CHidIO2 io;
        QVERIFY(io.EnumDevices().isEmpty());
        QVERIFY(!io.Open(SimulatedBus::instance().devices().first().path));
    }

    void failedOpensLeaveNoHandle_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("challenge refused") << "random";
        QTest::newRow("open refused") << "open";
        QTest::newRow("board silent") << "silent";
    }

    void failedOpensLeaveNoHandle()
    {
        QFETCH(QString, fault);
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr board = singleBoard(bus);
        BoardFaults f;
        f.wrongChallengeRandom = fault == "random";
        f.failOpen = fault == "open";
        board->setFaults(f);
        if (fault == "silent") {
            ReplyFault silent;
            silent.noReply = true;
            board->setReplyFault(-1, silent);
            board->setReplyFault(CMD_HANDSHAKE, silent);
        }

        CHidIO2 io;
        // Repeating the open on one wrapper lets a lost handle add up, and shows that a failed
        // open leaves the wrapper closed each time.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(!io.Open(bus.pathOf(board)));
            QVERIFY(!io.isOpen());
        }
        // Checked while the wrapper is still alive, so the failed opens themselves must have
        // closed their handles, not the destructor.
        QCOMPARE(bus.openHandleCount(), 0);
        QVERIFY(io.hidPath.isEmpty());
    }

    // Open() on an open wrapper reports success but stays with the first device and sends nothing
    // to the second. A caller who wants to switch must close first or use OpenPath(). The second
    // Close() shows that closing twice does no harm.
    void openWhileOpenKeepsTheDevice()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr a = singleBoard(bus);
        const BoardPtr b = singleBoard(bus);

        CHidIO2 io;
        QVERIFY(io.Open(bus.pathOf(a)));
        QCOMPARE(io.hidPath, bus.pathOf(a));
        QVERIFY(io.Open(bus.pathOf(b)));
        QCOMPARE(io.hidPath, bus.pathOf(a));
        QVERIFY(b->receivedCommands().isEmpty());
        QCOMPARE(bus.openHandleCount(), 1);
        io.Close();
        io.Close();
        QVERIFY(!io.isOpen());
    }

    // An empty path makes OpenPath() return null without touching the state, whether the wrapper
    // is closed or already has a device open.
    void openPathEmptyChangesNothing()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr a = singleBoard(bus);
        CHidIO2 io;
        QVERIFY(!io.OpenPath(QString()));
        QVERIFY(!io.isOpen());

        hid_device *handle = io.OpenPath(bus.pathOf(a));
        QVERIFY(handle);
        // A copy of the key, so the later comparison would notice if the failed call had
        // overwritten the member.
        const std::array<uint8_t, 16> key = io.sessionKey;
        QVERIFY(!io.OpenPath(QString()));
        QVERIFY(io.isOpen());
        QCOMPARE(io.hidPath, bus.pathOf(a));
        QVERIFY(io.sessionKey == key);
        QCOMPARE(bus.openHandleCount(), 1);
        io.Close();
    }

    // Unlike Open(), OpenPath() moves to the new device, and it must close the old one on the way:
    // one handle remains. The wrapper is left open here so that its destructor has to close it.
    void openPathReplacesTheOpenDevice()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr a = singleBoard(bus);
        const BoardPtr b = bus.addPreset(DEV_KESTRELVOX_PLUS).first();
        CHidIO2 io;
        QVERIFY(io.OpenPath(bus.pathOf(a)));
        QVERIFY(io.OpenPath(bus.pathOf(b)));
        QCOMPARE(io.hidPath, bus.pathOf(b));
        QCOMPARE(io.productString, b->version());
        QCOMPARE(bus.openHandleCount(), 1);
    }

    // A frame round trip with the session key, as the worker will do it.
    void writeAndRead()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr board = singleBoard(bus);
        CHidIO2 io;
        uint8_t frame[kReportSize] = {};
        QVERIFY(!io.Write(frame, kReportSize));
        // Starts at a value Read() should not give, so the -1 below must have been written by the
        // failed call on the closed wrapper.
        int32_t count = 7;
        QVERIFY(!io.Read(frame, kReportSize, &count, 0));
        QCOMPARE(count, -1);

        QVERIFY(io.Open(bus.pathOf(board)));
        // Drops the handshake frames, so the checks below see just the request sent here.
        board->clearFrameLog();
        QVERIFY(buildRequest(CMD_SYNC_VERSION, nullptr, 0, 0x5A, frame));
        // The key comes from the handshake, so the cipher can be set up only after Open(). The
        // whole frame is encrypted in place, once the checksum is in it.
        AES cipher(io.sessionKey.data());
        cipher.Encrypt(frame, kFrameSize);
        QVERIFY(io.Write(frame, kReportSize));
        // A length of 0 or 257 is refused before anything is sent; the single logged command below
        // confirms it.
        QVERIFY(!io.Write(frame, 0));
        QVERIFY(!io.Write(frame, 257));

        uint8_t reply[kReportSize] = {};
        QVERIFY(io.Read(reply, kReportSize, &count, 500));
        QCOMPARE(count, 64);
        // The reply is encrypted with the same session key, so it must be decrypted before its
        // length and command can be checked.
        cipher.Decrypt(reply, kFrameSize);
        QVERIFY(replyMatches(reply, CMD_SYNC_VERSION));
        QCOMPARE(board->receivedCommands(), QList<uint8_t>{CMD_SYNC_VERSION});
        QCOMPARE(board->frameLog().first().bytes[2], uint8_t(0x5A));

        // Both failures return false, and the count tells them apart: 0 means no report was
        // waiting, -1 that the device is gone or was not open.
        QVERIFY(!io.Read(reply, kReportSize, &count, 0));
        QCOMPARE(count, 0);
        bus.unplug(board);
        QVERIFY(!io.Read(reply, kReportSize, &count, 0));
        QCOMPARE(count, -1);
        io.Close();
    }

    void hidInitFailureThrows()
    {
        SimulatedBus::instance().setHidInitFails(true);
        QCOMPARE(HidLayer::references(), 0);
        // The constructor throws a wide string, not a std::exception, so a handler for the latter
        // would miss it. The pointer is kept outside the try block to be checked after it.
        const wchar_t *caught = nullptr;
        try {
            CHidIO2 io;
        } catch (const wchar_t *text) {
            caught = text;
        }
        // Switched back before the checks, because a failing check returns at once.
        SimulatedBus::instance().setHidInitFails(false);
        QVERIFY(caught);
        QCOMPARE(QString::fromWCharArray(caught), QStringLiteral("hid_init failed"));
        // No destructor runs for an object whose constructor threw, so the constructor must not
        // leave its own reference counted.
        QCOMPARE(HidLayer::references(), 0);
    }

    // The last wrapper releases the layer; an earlier one going away leaves
    // the others working.
    void layerOutlivesEarlierWrappers()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        const BoardPtr board = singleBoard(bus);
        // Held by pointer so that the test can decide when this wrapper is destroyed.
        auto keeper = std::make_unique<CHidIO2>();
        QVERIFY(keeper->Open(bus.pathOf(board)));
        {
            CHidIO2 passer;
            QCOMPARE(HidLayer::references(), 2);
        }
        QCOMPARE(HidLayer::references(), 1);
        uint8_t frame[kFrameSize];
        QVERIFY(buildRequest(CMD_SYNC_VERSION, nullptr, 0, 1, frame));
        AES(keeper->sessionKey.data()).Encrypt(frame, kFrameSize);
        // The write must still work after the second wrapper has gone, which it would not if that
        // one had shut the layer down.
        QVERIFY(keeper->Write(frame, kReportSize));
        // Destroyed with its device still open: the count falls from 1 to 0, and cleanup() then
        // checks that the handle was closed too.
        keeper.reset();
        QCOMPARE(HidLayer::references(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHidIo)
#include "tst_hidio.moc"
