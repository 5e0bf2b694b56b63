// The worker's connect, model test, read-all and command exchange against
// simulated boards: results, frame logs and the record.

#include "checksum.h"
#include "commandframe.h"
#include "readmask.h"
#include "workertestsupport.h"

using namespace WorkerTest;

namespace {

using Request = QPair<int, QByteArray>;

// An upper bound for QTRY_VERIFY_WITH_TIMEOUT, which goes on as soon as its condition holds, so a
// passing test doesn't wait this long.
constexpr int kConnectTimeoutMs = 20000;
// Byte written over the record before a connect. A block that still holds it afterwards was not
// touched by the worker. In a 16-bit field it reads as 0xA5A5.
constexpr uint8_t kSentinel = 0xA5;
const QByteArray kSentinelText("OLD-BOARD-TEXT");

// The requests of one read-all on a board of `kind`, in order.
QList<Request> readAllRequests(int kind)
{
    // The order matters: connectReadsEverything compares this list element by element with the
    // board's log, and readGate turns a position in it into a frame number. It has 32 entries on a
    // double, single or plus board and 31 on an entry board, which has neither levels nor light
    // bar.
    QList<Request> list;
    list << Request(CMD_SYNC_GLOBAL_PARAM, QByteArray(1, 0));
    // The length is passed explicitly because the payload begins with a zero byte, and a plain C
    // string would end there. The second byte selects the bounds: 0 reads the lower ones, 1 the
    // upper ones.
    list << Request(CMD_SYNC_GLOBAL_PARAM_DEFAULT, QByteArray("\0\0", 2));
    list << Request(CMD_SYNC_GLOBAL_PARAM_DEFAULT, QByteArray("\0\1", 2));
    // Payload is a zero byte followed by the mode number, so mode 3 is asked for with the bytes 0,
    // 3. The masks, key maps and colour styles below use the same form.
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_MODE_PARAM, QByteArray(1, 0) + char(m));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_PARAM_MASK, QByteArray(1, 0) + char(m));
    list << Request(CMD_SYNC_RUN_MODE, QByteArray("\0\1", 2));
    list << Request(CMD_SYNC_RUN_ROLE, QByteArray("\0\1", 2));
    list << Request(CMD_SYNC_VERSION, QByteArray());
    list << Request(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray());
    // The two kind-specific requests sit at the same position, after the main board version and
    // before the key maps, so the key map of mode 0 is at index 20 on boards that have one of them
    // and at index 19 on the entry board.
    if (kind == DEV_DOUBLE || kind == DEV_SINGLE)
        list << Request(CMD_SYC_TURNTABLE_LEVEL, QByteArray("\0\1", 2));
    if (kind == DEV_KESTRELVOX_PLUS)
        list << Request(CMD_SYNC_LIGHTBARCOLOR, QByteArray("\0\1", 2));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_KEY_MAP, QByteArray(1, 0) + char(m));
    for (int s = 0; s < 5; ++s)
        list << Request(CMD_SET_RGB, QByteArray(1, 0) + char(s));
    list << Request(CMD_SYNC_SLEEP, QByteArray(1, 0));
    return list;
}

// Handshake (challenge, version, role, information) and the model test.
constexpr int kFramesBeforeReadAll = 5;

// Collects command and payload of the logged frames from index `skip` up to the first live-input
// poll. The poll may already be running when the test looks, and stopping there keeps the result
// independent of how many polls went out. Without a poll in the log the rest of the log is
// returned.
QList<Request> requestsUntilPoll(const BoardPtr &board, int skip)
{
    QList<Request> list;
    const QList<LoggedFrame> log = board->frameLog();
    for (int i = skip; i < log.size(); ++i) {
        if (log[i].command() == CMD_POLL_INPUT)
            break;
        list << Request(log[i].command(), log[i].payload());
    }
    return list;
}

// The read mask expected after a read-all in which nothing failed. It has to agree with
// readAllRequests: a block asked for only on some kinds has its bit only on those kinds. The two
// version texts have no bit, so a failed main board version read can't be seen in the mask.
uint32_t fullMask(int kind)
{
    uint32_t mask = ReadMask::kGlobal | ReadMask::kLowerBounds | ReadMask::kUpperBounds | ReadMask::kSleep
        | ReadMask::kRunMode | ReadMask::kRunRole;
    for (int m = 0; m < 6; ++m)
        mask |= ReadMask::modeParam(m) | ReadMask::modeMask(m) | ReadMask::keyMap(m);
    for (int s = 0; s < 5; ++s)
        mask |= ReadMask::colourStyle(s);
    if (kind == DEV_DOUBLE || kind == DEV_SINGLE)
        mask |= ReadMask::kLevels;
    if (kind == DEV_KESTRELVOX_PLUS)
        mask |= ReadMask::kLightBar;
    return mask;
}

// Fills the record with the sentinel so that a later check can tell a block the worker wrote from
// one it left alone. It must run before startReconnect, since the worker thread writes these same
// fields during the read-all.
void prefill(UsbHandleThread *w)
{
    std::memset(w->globalParam, kSentinel, sizeof w->globalParam);
    std::memset(w->globalParamMin, kSentinel, sizeof w->globalParamMin);
    std::memset(w->globalParamMax, kSentinel, sizeof w->globalParamMax);
    std::memset(w->modeParam, kSentinel, sizeof w->modeParam);
    std::memset(w->modeParamMask, kSentinel, sizeof w->modeParamMask);
    std::memset(w->modeKeyMap, kSentinel, sizeof w->modeKeyMap);
    std::memset(w->turnableWeightLevel, kSentinel, sizeof w->turnableWeightLevel);
    std::memset(static_cast<void *>(w->turntableColor), kSentinel, sizeof w->turntableColor);
    std::memset(static_cast<void *>(w->lightBarColor), kSentinel, sizeof w->lightBarColor);
    w->run_mod = kSentinel;
    w->runRole = kSentinel;
    w->SleepUint = kSentinel;
    w->turntableLightPower = kSentinel;
    w->buttonLightPower = kSentinel;
    // The text gets its own readable sentinel, stored through the record's own function, because
    // it is later compared as a string and not by isSentinel.
    DeviceConfigRecord::storeText(w->mainBoardVersion, reinterpret_cast<const uint8_t *>(kSentinelText.constData()),
                                  kSentinelText.size());
}

// True if each of the `size` bytes still holds the sentinel; one changed byte is enough for false.
// An empty range counts as untouched.
bool isSentinel(const void *data, size_t size)
{
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; ++i) {
        if (p[i] != kSentinel)
            return false;
    }
    return true;
}

// Converts values to the little-endian bytes the protocol carries, two per value, so 25 parameters
// give 50 bytes. Record and board are then compared in one form whatever the byte order of the
// host.
QByteArray u16Wire(const uint16_t *values, int count)
{
    QByteArray out(2 * count, 0);
    LittleEndian::writeU16Array(reinterpret_cast<uint8_t *>(out.data()), values, count);
    return out;
}

// Overload for the board's std::array blocks; the count comes from the type, so it can't disagree
// with the data.
template <size_t N>
QByteArray u16Wire(const std::array<uint16_t, N> &values)
{
    return u16Wire(values.data(), int(N));
}

// Every block whose bit is set holds the board's value; every other block
// still holds what the record held before. Empty when so.
QString blockMismatch(UsbHandleThread *w, const BoardConfig &c, uint32_t mask)
{
    // One row of the comparison. `record` and `board` are copies in wire form for the equality
    // check, while `raw` points into the worker's own memory for the sentinel check. The worker
    // must therefore stay alive, and should not be writing these blocks, while the rows are in
    // use.
    struct Block
    {
        const char *name;
        uint32_t bit;
        QByteArray record;
        QByteArray board;
        const void *raw;
        size_t rawSize;
    };
    QList<Block> blocks;
    blocks.append({"globalParam", ReadMask::kGlobal, u16Wire(w->globalParam, 25), u16Wire(c.globalParam),
                   w->globalParam, sizeof w->globalParam});
    blocks.append({"globalParamMin", ReadMask::kLowerBounds, u16Wire(w->globalParamMin, 25),
                   u16Wire(c.globalParamMin), w->globalParamMin, sizeof w->globalParamMin});
    blocks.append({"globalParamMax", ReadMask::kUpperBounds, u16Wire(w->globalParamMax, 25),
                   u16Wire(c.globalParamMax), w->globalParamMax, sizeof w->globalParamMax});
    // Per-mode blocks have one bit for each mode, so a refused read of a single mode is expected
    // to leave just that mode's row at the sentinel.
    for (int m = 0; m < 6; ++m) {
        blocks.append({"modeParam", ReadMask::modeParam(m), u16Wire(w->modeParam[m], 25), u16Wire(c.modeParam[m]),
                       w->modeParam[m], sizeof w->modeParam[m]});
        blocks.append({"modeParamMask", ReadMask::modeMask(m), bytes(w->modeParamMask[m], 25),
                       bytes(c.modeParamMask[m].data(), 25), w->modeParamMask[m], 25});
        blocks.append({"modeKeyMap", ReadMask::keyMap(m), bytes(w->modeKeyMap[m], 50),
                       bytes(c.modeKeyMap[m].data(), 50), w->modeKeyMap[m], 50});
    }
    for (int s = 0; s < 5; ++s) {
        // The colours are compared as their 24 wire bytes, but the sentinel check covers the whole
        // in-memory object with sizeof, since that is what prefill overwrote.
        blocks.append({"turntableColor", ReadMask::colourStyle(s), wireOf(w->turntableColor[s]),
                       bytes(c.turntableColor[s].data(), 24), w->turntableColor[s], sizeof w->turntableColor[s]});
    }
    blocks.append({"lightBarColor", ReadMask::kLightBar, wireOf(w->lightBarColor), bytes(c.lightBarColor.data(), 24),
                   w->lightBarColor, sizeof w->lightBarColor});
    blocks.append({"turnableWeightLevel", ReadMask::kLevels, bytes(w->turnableWeightLevel, 10),
                   bytes(c.weightLevels.data(), 10), w->turnableWeightLevel, 10});
    blocks.append({"run_mod", ReadMask::kRunMode, bytes(&w->run_mod, 1), bytes(&c.runMode, 1), &w->run_mod, 1});
    blocks.append({"runRole", ReadMask::kRunRole, bytes(&w->runRole, 1), bytes(&c.runRole, 1), &w->runRole, 1});
    blocks.append({"SleepUint", ReadMask::kSleep, bytes(&w->SleepUint, 1), bytes(&c.sleep, 1), &w->SleepUint, 1});

    // Reports the first block that breaks the rule and stops. A set bit demands equality with the
    // board; a clear bit demands an untouched block, which catches a worker that stores a reply it
    // then refuses. The bit is printed in hexadecimal.
    for (const Block &b : blocks) {
        if (mask & b.bit) {
            if (b.record != b.board)
                return QStringLiteral("%1 (bit %2) differs from the board").arg(b.name).arg(b.bit, 0, 16);
        } else if (!isSentinel(b.raw, b.rawSize)) {
            return QStringLiteral("%1 (bit %2) was changed by a refused read").arg(b.name).arg(b.bit, 0, 16);
        }
    }
    return QString();
}

} // namespace

// Needed so that a ReplyFault can be stored in a QVariant, which is how QTest::addColumn and
// QFETCH carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ReplyFault)

class TestWorker : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void connectReadsEverything_data();
    void connectReadsEverything();
    void factoryBoardSkipsReadAll();
    void unknownProductNeverOpens();
    void unknownModelAlternates();
    void readAllFaults_data();
    void readAllFaults();
    void commandExchange_data();
    void commandExchange();
    void deviceGoneDuringReadAll();
    void framesOnTheWire();
    void doubleControllerOpensOneAtATime();
    void readGate_data();
    void readGate();
};

void TestWorker::connectReadsEverything_data()
{
    // One row for each kind that has a read-all. The factory board is tested apart because its
    // connect reads no parameters.
    QTest::addColumn<DeviceKind>("kind");
    QTest::newRow("double") << DEV_DOUBLE;
    QTest::newRow("plus") << DEV_KESTRELVOX_PLUS;
    QTest::newRow("entry") << DEV_KESTRELVOX_ENTRY;
    QTest::newRow("single") << DEV_SINGLE;
}

void TestWorker::connectReadsEverything()
{
    QFETCH(DeviceKind, kind);
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(kind).first();
    const BoardConfig config = distinctiveConfig(kind, 0);
    // The configuration is set before the worker starts, so each read-all request is answered from
    // `config`, which is also what the record is compared with at the end.
    board->setConfig(config);
    board->setMainBoardVersion(QStringLiteral("MAINBOARD-7"));

    // Declared before the worker, so it is destroyed after it and outlives the object that reports
    // to it.
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, kind, bus.pathOf(board), &recorder);
    prefill(w.get());
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);

    // Only the first four results are compared, in order: the attempt begins, the board is opened,
    // the model test passes, the read-all is over.
    QCOMPARE(recorder.codes().mid(0, 4), (QList<int>{EXEC_RECONNECT_BEGIN, EXEC_RECONNECT_OPENED, EXEC_CONNECTED,
                                                     EXEC_PARAMS_READ}));
    // Four handshake frames and then the model test, which asks for the version a second time.
    // That is why CMD_SYNC_VERSION appears twice and why the read-all starts at index 5.
    const QList<uint8_t> handshake = board->receivedCommands().mid(0, kFramesBeforeReadAll);
    QCOMPARE(handshake, (QList<uint8_t>{CMD_HANDSHAKE, CMD_SYNC_VERSION, CMD_SYNC_RUN_ROLE, CMD_SYNC_DEVICE_INFO,
                                        CMD_SYNC_VERSION}));
    // The whole read-all is compared with its payloads, so a missing, repeated or reordered
    // request fails the test, as does a levels or light bar request sent to a kind that has none.
    QCOMPARE(requestsUntilPoll(board, kFramesBeforeReadAll), readAllRequests(kind));

    QCOMPARE(int(w->isConnected), 1);
    QCOMPARE(int(w->isLinked), 1);
    QCOMPARE(w->readMask.load(), fullMask(kind));
    QVERIFY(w->readAllComplete.load());
    QVERIFY(!w->deviceFailed.load());
    const QString mismatch = blockMismatch(w.get(), config, fullMask(kind));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(QString::fromLatin1(w->firmwareVersion), board->version());
    QCOMPARE(QByteArray(w->mainBoardVersion), QByteArray("MAINBOARD-7"));
    // On these two kinds the sleep reply also carries the two light-power bytes. On the others the
    // fields must keep the sentinel: a worker that copied bytes the reply doesn't have would
    // change them.
    const bool threeByteSleep = kind == DEV_KESTRELVOX_PLUS || kind == DEV_KESTRELVOX_ENTRY;
    QCOMPARE(w->turntableLightPower, threeByteSleep ? config.turntableLightPower : kSentinel);
    QCOMPARE(w->buttonLightPower, threeByteSleep ? config.buttonLightPower : kSentinel);
    {
        // The worker is still running, so its live-input array is read under ioMutex. The inner
        // scope releases the lock before the wait for the poll below, and also when a QCOMPARE
        // fails and returns early.
        QMutexLocker lock(&w->ioMutex);
        for (int i = 0; i < 64; ++i)
            QCOMPARE(w->liveInputShown[i], uint8_t(0xFF));
    }

    // The idle poll follows.
    QTRY_VERIFY(pollCount(board) > 0);
    // The thread has ended when StopThread returns, so the disconnect result is already recorded
    // as the last one and both connection flags are clear.
    w->StopThread();
    QCOMPARE(recorder.codes().last(), int(EXEC_DISCONNECTED));
    QCOMPARE(int(w->isConnected), 0);
    QCOMPARE(int(w->isLinked), 0);
    QVERIFY(!w->isRunning());
}

void TestWorker::factoryBoardSkipsReadAll()
{
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_FACTORY).first();
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_FACTORY, bus.pathOf(board), &recorder);
    prefill(w.get());
    // A stale bit from an earlier connect must not survive: the mask is expected to be 0
    // afterwards, although this connect reads no block that would replace it.
    w->readMask = ReadMask::kGlobal;  // left over from another board
    startReconnect(w.get());
    // EXEC_PARAMS_READ is reported even though nothing is read, so the result alone doesn't mean
    // the record holds board data; readMask and readAllComplete tell that.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);
    QCOMPARE(recorder.codes().mid(0, 4), (QList<int>{EXEC_RECONNECT_BEGIN, EXEC_RECONNECT_OPENED, EXEC_CONNECTED,
                                                     EXEC_PARAMS_READ}));
    // After the model test only version polls: no read-all, no live-input poll.
    QTRY_VERIFY(board->receivedCommands().size() >= kFramesBeforeReadAll + 3);
    // Waiting for at least three more frames makes this loop meaningful. With 8 frames logged,
    // those at index 5, 6 and 7 are checked, and any other command among them fails the test.
    for (uint8_t command : board->receivedCommands().mid(kFramesBeforeReadAll))
        QCOMPARE(command, uint8_t(CMD_SYNC_VERSION));
    QVERIFY(isSentinel(w->globalParam, sizeof w->globalParam));
    QCOMPARE(w->readMask.load(), 0u);
    QVERIFY(!w->readAllComplete.load());
    w->StopThread();
}

void TestWorker::unknownProductNeverOpens()
{
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    // A version text that belongs to no known product, so the handshake is refused and the board
    // is never reported as opened.
    board->setVersion(QStringLiteral("QM999_OTHER_V1"));
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, bus.pathOf(board), &recorder);
    startReconnect(w.get());
    // Three begun attempts show that the worker keeps trying after a refusal instead of giving up.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_RECONNECT_BEGIN) >= 3, kConnectTimeoutMs);
    w->StopThread();
    QList<int> codes = recorder.codes();
    // StopThread adds one disconnect at the end. It is taken off first, so that what remains must
    // be begun attempts and nothing else.
    QCOMPARE(codes.takeLast(), int(EXEC_DISCONNECTED));
    for (int code : codes)
        QCOMPARE(code, int(EXEC_RECONNECT_BEGIN));
    QCOMPARE(int(w->isConnected), 0);
}

void TestWorker::unknownModelAlternates()
{
    // The board passes the handshake but its version reply in the model test
    // names no model: the hook runs in the worker thread at each result.
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    const QString good = board->version();
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, bus.pathOf(board), &recorder);
    // The direct connection is essential. The hook runs inside the emitting worker thread, so the
    // version has changed before the worker sends its next frame; a queued call could come after
    // the request it is meant to affect. The good version lets the handshake pass, the other one
    // then fails the model test, and the next attempt starts over.
    connect(w.get(), &UsbHandleThread::SendExecuteResult, w.get(), [board, good](quint8 code) {
        if (code == EXEC_RECONNECT_BEGIN)
            board->setVersion(good);
        else if (code == EXEC_RECONNECT_OPENED)
            board->setVersion(QStringLiteral("QM999_OTHER_V1"));
    }, Qt::DirectConnection);
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_RECONNECT_OPENED) >= 3, kConnectTimeoutMs);
    w->StopThread();
    QList<int> codes = recorder.codes();
    QCOMPARE(codes.takeLast(), int(EXEC_DISCONNECTED));
    // Even positions are begun attempts and odd ones are opens. The pattern holds wherever the
    // stop cuts the list, so its length is not checked.
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(codes[i], int(i % 2 == 0 ? EXEC_RECONNECT_BEGIN : EXEC_RECONNECT_OPENED));
    QCOMPARE(int(w->isConnected), 0);
    // The model test's text is what the board said; nothing else was read.
    QCOMPARE(QString::fromLatin1(w->firmwareVersion), QStringLiteral("QM999_OTHER_V1"));
    // A failed model test must end the attempt before the read-all, whose first request is this
    // command.
    QCOMPARE(board->receivedCommands().count(CMD_SYNC_GLOBAL_PARAM), 0);
}

void TestWorker::readAllFaults_data()
{
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<int>("command");
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<int>("runMode");          // the board's run mode, -1: as configured
    QTest::addColumn<uint32_t>("missing");     // mask bits the fault leaves unread
    QTest::addColumn<QStringList>("logged");   // each line as often as listed

    // Builds a fault that changes one aspect of the reply. The rows pass -1 for a length or status
    // that is not the subject of the fault.
    auto fault = [](int payloadLength, int status = -1, bool noReply = false) {
        ReplyFault f;
        f.payloadLength = payloadLength;
        f.status = status;
        f.noReply = noReply;
        return f;
    };
    // A reply fault is tied to a command number and so hits each request that uses it. These
    // unions are the bits lost when all six modes or all five styles fail together.
    uint32_t modes = 0, masks = 0, keys = 0, colours = 0;
    for (int m = 0; m < 6; ++m) {
        modes |= ReadMask::modeParam(m);
        masks |= ReadMask::modeMask(m);
        keys |= ReadMask::keyMap(m);
    }
    for (int s = 0; s < 5; ++s)
        colours |= ReadMask::colourStyle(s);
    // Repeats a line n times. readAllFaults takes the number of copies in the list as the exact
    // number expected in the log.
    const auto times = [](const QString &line, int n) { return QStringList(QVector<QString>(n, line).toList()); };

    // A refused status leaves the block unread but writes no CMD_ line, hence the empty list; a
    // wrong length is logged with the length received.
    QTest::newRow("global status") << DEV_SINGLE << int(CMD_SYNC_GLOBAL_PARAM) << fault(-1, 1) << -1
                                   << ReadMask::kGlobal << QStringList();
    // The 25 values alone fill 50 bytes, yet a payload of 50 is refused: the reply has to carry
    // more than the values.
    QTest::newRow("global short") << DEV_SINGLE << int(CMD_SYNC_GLOBAL_PARAM) << fault(50) << -1 << ReadMask::kGlobal
                                  << QStringList{"CMD_SYNC_GLOBAL_PARAM rev_len ERROR: 50"};
    // One fault, two requests: lower and upper bounds share the command, so both bits are missing
    // and the line appears twice.
    QTest::newRow("bounds short") << DEV_SINGLE << int(CMD_SYNC_GLOBAL_PARAM_DEFAULT) << fault(40) << -1
                                  << (ReadMask::kLowerBounds | ReadMask::kUpperBounds)
                                  << times("CMD_SYNC_GLOBAL_PARAM_DEFAULT rev_len ERROR: 40", 2);
    QTest::newRow("mode status") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << fault(-1, 2) << -1 << modes
                                 << QStringList();
    QTest::newRow("mode short") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << fault(51) << -1 << modes
                                << times("CMD_SYNC_GBLOBAL_MODE_PARAM rev_len ERROR: 51", 6);
    QTest::newRow("mask short") << DEV_DOUBLE << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << fault(26) << -1 << masks
                                << times("CMD_SYNC_GBLOBAL_PARAM_MASK rev_len ERROR: 26", 6);
    QTest::newRow("run mode three bytes") << DEV_SINGLE << int(CMD_SYNC_RUN_MODE) << fault(3) << -1
                                          << ReadMask::kRunMode << QStringList{"CMD_SYNC_RUN_MODE rev_len ERROR : 3"};
    // No reply fault here. The board itself is configured with run mode 7, and its well-formed
    // reply is refused for the value, which must not reach the record.
    QTest::newRow("run mode 7") << DEV_SINGLE << -1 << ReplyFault() << 7 << ReadMask::kRunMode
                                << QStringList{"CMD_SYNC_RUN_MODE ERROR 7"};
    QTest::newRow("role one byte") << DEV_DOUBLE << int(CMD_SYNC_RUN_ROLE) << fault(1) << -1 << ReadMask::kRunRole
                                   << QStringList{"CMD_SYNC_RUN_ROLE rev_len ERROR: 1"};
    QTest::newRow("levels short") << DEV_DOUBLE << int(CMD_SYC_TURNTABLE_LEVEL) << fault(10) << -1
                                  << ReadMask::kLevels << QStringList{"CMD_SYC_TURNTABLE_LEVEL rev_len ERROR: 10"};
    QTest::newRow("light bar long") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_LIGHTBARCOLOR) << fault(26) << -1
                                    << ReadMask::kLightBar << QStringList{"CMD_SYNC_LIGHTBARCOLOR rev_len ERROR: 26"};
    QTest::newRow("key map silent") << DEV_SINGLE << int(CMD_SYNC_KEY_MAP) << fault(-1, -1, true) << -1 << keys
                                    << times("CMD_SYNC_KEY_MAP ERROR", 6);
    QTest::newRow("key map short") << DEV_SINGLE << int(CMD_SYNC_KEY_MAP) << fault(50) << -1 << keys
                                   << times("CMD_SYNC_KEY_MAP rev_len ERROR: 50", 6);
    QTest::newRow("colour short") << DEV_SINGLE << int(CMD_SET_RGB) << fault(24) << -1 << colours
                                  << times("CMD_SET_RGB rev_len ERROR: 24", 5);
    // The line names the style, so the five failures give five different lines. The first and the
    // last are checked, while the mask shows that all five styles are missing.
    QTest::newRow("colour silent") << DEV_SINGLE << int(CMD_SET_RGB) << fault(-1, -1, true) << -1 << colours
                                   << QStringList{"CMD_SET_RGB ERROR : 0", "CMD_SET_RGB ERROR : 4"};
    QTest::newRow("sleep two bytes") << DEV_KESTRELVOX_PLUS << int(CMD_SYNC_SLEEP) << fault(2) << -1
                                     << ReadMask::kSleep << QStringList();
    // The main board version has no mask bit, so nothing is missing from the mask. The failure
    // shows in readAllComplete, in the log and in the text that keeps its old content.
    QTest::newRow("main board silent") << DEV_SINGLE << int(CMD_SYNC_MAIN_BOARD_VERSION) << fault(-1, -1, true)
                                       << -1 << 0u << QStringList{"CMD_SYNC_MAIN_BOARD_VERSION ERROR"};
}

void TestWorker::readAllFaults()
{
    QFETCH(DeviceKind, kind);
    QFETCH(int, command);
    QFETCH(ReplyFault, fault);
    QFETCH(int, runMode);
    QFETCH(uint32_t, missing);
    QFETCH(QStringList, logged);

    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(kind).first();
    BoardConfig config = distinctiveConfig(kind, 0);
    // Changed in `config` before it goes to the board, so the board and the expected values stay
    // the same.
    if (runMode >= 0)
        config.runMode = uint8_t(runMode);
    board->setConfig(config);
    if (command >= 0)
        board->setReplyFault(command, fault);

    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, kind, bus.pathOf(board), &recorder);
    prefill(w.get());
    // The light-power bytes as the read-all left them, before the poll takes
    // the board's (kinds 1 and 2).
    std::atomic<int> turntablePower{-1}, buttonPower{-1};
    UsbHandleThread *raw = w.get();
    // Runs directly in the worker thread when the read-all is reported, which is before the poll
    // can overwrite the light-power bytes. The atomics carry the two values over to the test
    // thread.
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [&, raw](quint8 code) {
        if (code == EXEC_PARAMS_READ) {
            turntablePower = raw->turntableLightPower;
            buttonPower = raw->buttonLightPower;
        }
    }, Qt::DirectConnection);
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);
    // The record is examined only after the thread has ended, so the comparisons below don't race
    // with the worker.
    w->StopThread();

    // A failed read does not fail the connect.
    QCOMPARE(recorder.codes().mid(0, 4), (QList<int>{EXEC_RECONNECT_BEGIN, EXEC_RECONNECT_OPENED, EXEC_CONNECTED,
                                                     EXEC_PARAMS_READ}));
    // What a full read would give, minus the bits the row declares missing. For "global short" on
    // a single board that is the full mask without kGlobal.
    const uint32_t mask = fullMask(kind) & ~missing;
    QCOMPARE(w->readMask.load(), mask);
    // False in each row, including the one whose mask is complete: a missing main board text also
    // makes the read-all incomplete.
    QVERIFY(!w->readAllComplete.load());
    const QString mismatch = blockMismatch(w.get(), config, mask);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // A sleep reply of the wrong length must be refused as a whole. Copying the light-power bytes
    // it may contain would show here.
    if (command == CMD_SYNC_SLEEP) {
        QCOMPARE(turntablePower.load(), int(kSentinel));
        QCOMPARE(buttonPower.load(), int(kSentinel));
    }
    if (command == CMD_SYNC_MAIN_BOARD_VERSION)
        QCOMPARE(QByteArray(w->mainBoardVersion), kSentinelText);

    for (const QString &line : logged)
        QCOMPARE(MessageLog::count(line), logged.count(line));
    // An empty list is a claim of its own: the refusal leaves no line about a command in the log.
    if (logged.isEmpty()) {
        for (const QString &line : MessageLog::lines())
            QVERIFY2(!line.startsWith(QLatin1String("CMD_")), qPrintable(line));
    }
}

void TestWorker::commandExchange_data()
{
    QTest::addColumn<ReplyFault>("fault");
    QTest::addColumn<QString>("mismatchPrefix");   // the log line of each rejected reply
    QTest::addColumn<int>("mismatches");

    ReplyFault wrongEcho;
    wrongEcho.wrongEcho = true;
    ReplyFault silent;
    silent.noReply = true;
    ReplyFault longFrame;
    // 64 and 1 lie outside the frame lengths from 2 to 62 that framesOnTheWire expects. These
    // replies echo the right command, 14, and are rejected for the length byte alone.
    longFrame.byte0 = 64;
    ReplyFault shortFrame;
    shortFrame.byte0 = 1;
    // CMD_SYNC_GLOBAL_PARAM is 14; a wrong echo carries 14 ^ 0x40 = 78. The
    // board answers once: the rejected reply is logged, the two reads after
    // it time out.
    QTest::newRow("wrong echo") << wrongEcho << "error cmd  78/ index " << 1;
    // The bare prefix matches any rejected reply, and none may be logged: silence is a timeout,
    // not a mismatch.
    QTest::newRow("silent board") << silent << "error cmd" << 0;
    QTest::newRow("byte 0 of 64") << longFrame << "error cmd  14/ index " << 1;
    QTest::newRow("byte 0 of 1") << shortFrame << "error cmd  14/ index " << 1;
}

void TestWorker::commandExchange()
{
    QFETCH(ReplyFault, fault);
    QFETCH(QString, mismatchPrefix);
    QFETCH(int, mismatches);

    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    board->setReplyFault(CMD_SYNC_GLOBAL_PARAM, fault);
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, bus.pathOf(board), &recorder);
    prefill(w.get());
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);
    w->StopThread();

    // One write per command, whatever the replies.
    QCOMPARE(board->receivedCommands().count(CMD_SYNC_GLOBAL_PARAM), 1);
    // Only the start of the line is compared, because the text after "index" is not fixed by the
    // test.
    QCOMPARE(MessageLog::countStartingWith(mismatchPrefix), mismatches);
    for (const QString &line : MessageLog::lines()) {
        if (line.startsWith(QLatin1String("error cmd")))
            QVERIFY2(line.endsWith(QLatin1String("  need cmd 14")), qPrintable(line));
    }
    // However the exchange fails, the read-all sees one failed command: one line, the block
    // untouched and its bit clear.
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SYNC_GLOBAL_PARAM ERROR")), 1);
    QVERIFY(isSentinel(w->globalParam, sizeof w->globalParam));
    QVERIFY(!(w->readMask.load() & ReadMask::kGlobal));
}

void TestWorker::deviceGoneDuringReadAll()
{
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_SINGLE).first();
    BoardFaults faults;
    // Frame 7 counted from 1: five frames before the read-all, then the global parameters as
    // number 6 and the lower bounds as number 7. The global block is thus the last one answered.
    faults.disconnectAfterFrame = kFramesBeforeReadAll + 2;   // the lower-bounds read
    board->setFaults(faults);
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, bus.pathOf(board), &recorder);
    prefill(w.get());
    startReconnect(w.get());
    // The read-all runs to its end and is reported even with the device gone, so the wait is for
    // the same result as in a good connect.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);
    w->StopThread();

    // The gone device fails every later command at once; what was read stays.
    QVERIFY(w->deviceFailed.load());
    // No frame after the seventh reaches the board, though the worker still goes through the
    // remaining reads; the two bounds errors and six key map errors below show that.
    QCOMPARE(board->receivedCommands().size(), kFramesBeforeReadAll + 2);
    QCOMPARE(w->readMask.load(), ReadMask::kGlobal);
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SYNC_GLOBAL_PARAM_DEFAULT ERROR")), 2);
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SYNC_KEY_MAP ERROR")), 6);
    // Nothing was received after the loss, so there is no reply to reject.
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("error cmd")), 0);
    QVERIFY(isSentinel(w->modeKeyMap, sizeof w->modeKeyMap));
}

void TestWorker::framesOnTheWire()
{
    // The board takes the poll only plain and every other command only
    // encrypted, so every request answered proves the cipher rule.
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_DOUBLE).first();
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_DOUBLE, bus.pathOf(board), &recorder);
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(board) >= 3, kConnectTimeoutMs);
    w->StopThread();

    const QList<LoggedFrame> requests = board->frameLog();
    const QList<LoggedFrame> replies = board->replyLog();
    // One reply for each request. This also makes it valid to index both logs with the same i
    // below.
    QCOMPARE(replies.size(), requests.size());
    const ProtocolKeySet keys = SimKeys::keySet();
    for (int i = 0; i < requests.size(); ++i) {
        const LoggedFrame &f = requests[i];
        QCOMPARE(replies[i].command(), f.command());
        // Frame layout: L bytes counted from byte 1, zeros up to byte 62, and the checksum of
        // those L bytes in byte 63. With L = 2 the checksum covers bytes 1 and 2, and bytes 3 to
        // 62 must be zero; with L = 62 no padding is left and the inner loop does not run.
        const int L = f.length();
        QVERIFY(L >= 2 && L <= 62);
        QCOMPARE(f.bytes[63], Checksum8(f.bytes.data() + 1, L));
        for (int b = L + 1; b < 63; ++b)
            QCOMPARE(f.bytes[size_t(b)], uint8_t(0));
        if (f.command() == CMD_POLL_INPUT)
            QCOMPARE(f.payload(), QByteArray(keys.kPollToken.data(), 7));
    }
}

void TestWorker::doubleControllerOpensOneAtATime()
{
    SimulatedBus &bus = SimulatedBus::instance();
    // A double controller yields two boards, one for each side; the other tests take just the
    // first.
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);
    // Slow down side 0's read-all, so an open by side 1 during it would show.
    ReplyFault slow;
    // Applied to each of the six key map reads, this stretches side 0's read-all by at least 180
    // ms, a wide window for a wrong early open.
    slow.delayMs = 30;
    boards[0]->setReplyFault(CMD_SYNC_KEY_MAP, slow);

    ResultRecorder recorder;
    WorkerPtr w0 = makeWorker(0, DEV_DOUBLE, bus.pathOf(boards[0]), &recorder);
    WorkerPtr w1 = makeWorker(1, DEV_DOUBLE, bus.pathOf(boards[1]), &recorder);
    startReconnect(w0.get());
    // Side 0 reports its open while it holds the open lock.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_RECONNECT_OPENED, 0) == 1, kConnectTimeoutMs);
    // Side 1 starts only after side 0 has reported its open. Started together, side 1 might win
    // the lock and the order tested below would be reversed.
    startReconnect(w1.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ, 1) == 1, kConnectTimeoutMs);

    // Both workers report to one recorder, so positions in its list give the order across the
    // sides. The first matching entry for each side is kept.
    int side0Read = -1, side1Opened = -1;
    for (int i = 0; i < recorder.results.size(); ++i) {
        const WorkerResult &r = recorder.results[i];
        if (r.side == 0 && r.code == EXEC_PARAMS_READ && side0Read < 0)
            side0Read = i;
        if (r.side == 1 && r.code == EXEC_RECONNECT_OPENED && side1Opened < 0)
            side1Opened = i;
    }
    QVERIFY(side0Read >= 0);
    // If side 1's open were never found, side1Opened would still be -1 and the comparison would
    // fail too.
    QVERIFY2(side1Opened > side0Read, "side 1 opened its board during side 0's read-all");
    // Side 1's connect hands its path to side 0's wrapper.
    QCOMPARE(w0->secondPath(), bus.pathOf(boards[1]));

    w1->StopThread();
    w0->StopThread();
    // A destroyed worker leaves the table: side 0's next connect, which hands
    // its path to the other side, must not reach it.
    w1.reset();
    startReconnect(w0.get());
    // The count includes the read-all of side 0's first connect, so 2 means that the second one is
    // complete as well.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ, 0) == 2, kConnectTimeoutMs);
    w0->StopThread();
}

void TestWorker::readGate_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("lightStyle");
    // The two result columns are the expected gate: first with the mask of a read-all that lost
    // one key map, then with an empty mask.
    QTest::addColumn<bool>("afterPartialRead");   // key map of mode 3 refused, no light bar on this kind
    QTest::addColumn<bool>("nothingRead");

    QTest::newRow("global") << "ThreadSetGlobalParam" << 0 << 0 << true << false;
    QTest::newRow("mode params of mode 3") << "ThreadSetModeParam" << 3 << 0 << true << false;
    // Modes run from 0 to 5, so mode 6 has no bit and the gate must stay closed rather than test
    // some other block's bit. Style 5 below is the same case for the styles 0 to 4.
    QTest::newRow("mode params of mode 6") << "ThreadSetModeParam" << 6 << 0 << false << false;
    // The gate looks at the key map of the current run mode: mode 3 was refused and closes it,
    // while mode 2 in the next row was read and opens it.
    QTest::newRow("key map of mode 3") << "ThreadSetKeyMap" << 3 << 0 << false << false;
    QTest::newRow("key map of mode 2") << "ThreadSetKeyMap" << 2 << 0 << true << false;
    QTest::newRow("colours of style 4") << "ThreadSetRgb" << 0 << 4 << true << false;
    QTest::newRow("colours of style 5") << "ThreadSetRgb" << 0 << 5 << false << false;
    QTest::newRow("light bar") << "ThreadSetLightBarColor" << 0 << 0 << false << false;
    QTest::newRow("levels") << "ThreadSetTurntableLevel" << 0 << 0 << true << false;
    QTest::newRow("sleep") << "ThreadSetSleep" << 0 << 0 << true << false;
    // Open although the key map of the current mode is missing, so this job's gate does not depend
    // on that block.
    QTest::newRow("all") << "ThreadSetAllParam" << 3 << 0 << true << false;
    // From here on the jobs pass with nothing read. The run mode and style of 9 are out of range
    // on purpose, to show that the gate ignores both for this job.
    QTest::newRow("defaults") << "ThreadSetDefault" << 9 << 9 << true << true;
    QTest::newRow("role") << "ThreadSetRunRole" << 0 << 0 << true << true;
    QTest::newRow("run mode") << "ThreadSetRunMode" << 7 << 0 << true << true;
    QTest::newRow("ext params") << "ThreadSetExtParam" << 0 << 0 << true << true;
}

void TestWorker::readGate()
{
    QFETCH(QString, job);
    QFETCH(int, runMode);
    QFETCH(int, lightStyle);
    QFETCH(bool, afterPartialRead);
    QFETCH(bool, nothingRead);
    const QMap<QString, UsbHandleThread::StateFunction> jobs{
        {"ThreadSetGlobalParam", &UsbHandleThread::ThreadSetGlobalParam},
        {"ThreadSetModeParam", &UsbHandleThread::ThreadSetModeParam},
        {"ThreadSetKeyMap", &UsbHandleThread::ThreadSetKeyMap},
        {"ThreadSetRgb", &UsbHandleThread::ThreadSetRgb},
        {"ThreadSetLightBarColor", &UsbHandleThread::ThreadSetLightBarColor},
        {"ThreadSetTurntableLevel", &UsbHandleThread::ThreadSetTurntableLevel},
        {"ThreadSetSleep", &UsbHandleThread::ThreadSetSleep},
        {"ThreadSetAllParam", &UsbHandleThread::ThreadSetAllParam},
        {"ThreadSetDefault", &UsbHandleThread::ThreadSetDefault},
        {"ThreadSetRunRole", &UsbHandleThread::ThreadSetRunRole},
        {"ThreadSetRunMode", &UsbHandleThread::ThreadSetRunMode},
        {"ThreadSetExtParam", &UsbHandleThread::ThreadSetExtParam},
    };
    // Indexing a const QMap with an unknown key gives a default value, here a null member pointer,
    // so a misspelt job name has to be caught first.
    QVERIFY(jobs.contains(job));

    // A double controller's board whose key-map read of mode 3 goes unanswered.
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = bus.addPreset(DEV_DOUBLE).first();
    BoardFaults faults;
    // Addressed by frame number because a reply fault on CMD_SYNC_KEY_MAP would hit all six modes.
    // The request for mode 3 is at index 23 of the read-all, so its number counted from 1 is 5 +
    // 23 + 1 = 29.
    faults.refuseCommandNumber = kFramesBeforeReadAll + readAllRequests(DEV_DOUBLE).indexOf(
                                     Request(CMD_SYNC_KEY_MAP, QByteArray("\0\3", 2))) + 1;
    board->setFaults(faults);
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_DOUBLE, bus.pathOf(board), &recorder);
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kConnectTimeoutMs);
    w->StopThread();
    // Confirms that the computed number hit the intended request before the gate results are
    // judged by it.
    QCOMPARE(w->readMask.load(), fullMask(DEV_DOUBLE) & ~ReadMask::keyMap(3));

    // The thread is stopped, so the test can set the run mode and light style that the gate
    // consults directly in the record.
    w->run_mod = uint8_t(runMode);
    w->globalParam[e_TurntableLightStyle] = uint16_t(lightStyle);
    QCOMPARE(w->readGateOpen(jobs[job]), afterPartialRead);
    // A board nothing was read from (a factory board's connect).
    w->readMask = 0;
    QCOMPARE(w->readGateOpen(jobs[job]), nothingRead);
}

// The test class has Q_OBJECT and is defined in a source file, so the generated moc code must be
// included after it or the program doesn't link.
QTEST_MAIN(TestWorker)
#include "tst_worker.moc"
