// The twelve write jobs against simulated boards: the exact frames each one
// sends, its results, where it stops on a failure, and what it logs.

#include "globalparamindex.h"
#include "littleendian.h"
#include "workertestsupport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace WorkerTest;

namespace {

using Request = QPair<int, QByteArray>;
using Edit = std::function<void(UsbHandleThread *)>;
using Frames = std::function<QList<Request>(const UsbHandleThread *)>;
using Job = UsbHandleThread::StateFunction;

constexpr int kTimeoutMs = 20000;

// Lets a payload be written as plain numbers. Each value keeps its low 8 bits, so 255 becomes the
// byte 0xFF.
QByteArray b(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(uint8_t(v)));
    return out;
}

// The payload form of a parameter block: two bytes per value, low byte first, so 4321 (0x10E1)
// becomes E1 10. The pointer must have `count` values behind it.
QByteArray u16(const uint16_t *values, int count = kGlobalParamCount)
{
    QByteArray out(2 * count, 0);
    LittleEndian::writeU16Array(reinterpret_cast<uint8_t *>(out.data()), values, count);
    return out;
}

// The requests of one read-all on a board of `kind`, in order.
QList<Request> readAllRequests(int kind)
{
    // In these requests a first payload byte of 0 asks for a block and 1 writes it; a second byte
    // picks the mode, style or set. The order matters, since blockNotReadIsRefused computes a
    // frame number from a position in this list.
    QList<Request> list;
    list << Request(CMD_SYNC_GLOBAL_PARAM, b({0})) << Request(CMD_SYNC_GLOBAL_PARAM_DEFAULT, b({0, 0}))
         << Request(CMD_SYNC_GLOBAL_PARAM_DEFAULT, b({0, 1}));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_MODE_PARAM, b({0, m}));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_PARAM_MASK, b({0, m}));
    list << Request(CMD_SYNC_RUN_MODE, b({0, 1})) << Request(CMD_SYNC_RUN_ROLE, b({0, 1}))
         << Request(CMD_SYNC_VERSION, QByteArray()) << Request(CMD_SYNC_MAIN_BOARD_VERSION, QByteArray());
    // The kind decides what comes between the versions and the key maps: the weight levels for
    // double and single, the light bar for plus, neither for entry. That makes 32 requests for the
    // first three and 31 for entry.
    if (kind == DEV_DOUBLE || kind == DEV_SINGLE)
        list << Request(CMD_SYC_TURNTABLE_LEVEL, b({0, 1}));
    if (kind == DEV_KESTRELVOX_PLUS)
        list << Request(CMD_SYNC_LIGHTBARCOLOR, b({0, 1}));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_KEY_MAP, b({0, m}));
    for (int s = 0; s < 5; ++s)
        list << Request(CMD_SET_RGB, b({0, s}));
    list << Request(CMD_SYNC_SLEEP, b({0}));
    return list;
}

// What ThreadSetAllParam sends for the record `w`.
QList<Request> allParamRequests(const UsbHandleThread *w)
{
    // The position in this list is the frame number that the failure rows use, counted from 1:
    // global block 1, mode blocks 2 to 7, masks 8 to 13, weight levels 14, sleep 15, save 16, run
    // mode 17.
    QList<Request> list;
    list << Request(CMD_SYNC_GLOBAL_PARAM, b({1}) + u16(w->globalParam));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_MODE_PARAM, b({1, m}) + u16(w->modeParam[m]));
    for (int m = 0; m < 6; ++m)
        list << Request(CMD_SYNC_GBLOBAL_PARAM_MASK, b({1, m}) + bytes(w->modeParamMask[m], 25));
    // Written for a board with weight levels and the two-byte sleep command, as the tests here use
    // it with DEV_DOUBLE. The run mode comes last: a board that is given a new one restarts, as
    // runModeStopsWorker shows.
    list << Request(CMD_SYC_TURNTABLE_LEVEL, b({1}) + bytes(w->turnableWeightLevel, 10))
         << Request(CMD_SYNC_SLEEP, b({1, w->SleepUint})) << Request(CMD_SAVE_PARAM, QByteArray())
         << Request(CMD_SYNC_RUN_MODE, b({1, w->run_mod}));
    return list;
}

// Takes the mode and its blocks from the record at the moment of the call, so it has to be called
// after the test's edits and before the job can run. run_mod is used as an index and must be 0 to
// 5; the rows with mode 6 therefore use `nothing`.
QList<Request> modeParamRequests(const UsbHandleThread *w)
{
    const int m = w->run_mod;
    return {Request(CMD_SYNC_GBLOBAL_MODE_PARAM, b({1, m}) + u16(w->modeParam[m])),
            Request(CMD_SYNC_GBLOBAL_PARAM_MASK, b({1, m}) + bytes(w->modeParamMask[m], 25)),
            Request(CMD_SAVE_PARAM, QByteArray())};
}

} // namespace

// QTest columns store their values in a QVariant, which needs these types registered. The macro
// has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Frames)
Q_DECLARE_METATYPE(Job)
Q_DECLARE_METATYPE(ReplyFault)

class TestWriteJobs : public WorkerTestCase
{
    Q_OBJECT

public:
    TestWriteJobs() : WorkerTestCase(BusAfterTest::Cleared) {}

private slots:
    void framesOfEachJob_data();
    void framesOfEachJob();
    void modeParamKeepsItsSnapshot();
    void boardLeavingWhileAnsweringFailsTheWrite();
    void modeParamFailure_data();
    void modeParamFailure();
    void allParamStopsAtFirstFailure_data();
    void allParamStopsAtFirstFailure();
    void allParamSaveWithoutEcho();
    void stopBeforeTheLastRequests_data();
    void stopBeforeTheLastRequests();
    void defaultFailureReadsNothing();
    void runModeStopsWorker();
    void blockNotReadIsRefused();
    void lightBarLogsBeforeSending();

private:
    // A board of `kind` with a configuration unlike the factory's, connected
    // and polling.
    Connected connectBoard(DeviceKind kind, ResultRecorder *recorder)
    {
        // The configuration is set before the worker starts, so the connect's own read-all already
        // brings it into the record. This returns without waiting; each test waits for
        // EXEC_PARAMS_READ and a first poll.
        Connected c = prepareBoard(kind, recorder);
        c.board->setConfig(distinctiveConfig(kind, 0));
        startReconnect(c.worker.get());
        return c;
    }

    // Selects `job` from inside a poll turn (in the worker thread, right
    // after the turn's report), so no poll frame falls between the frames
    // counted so far and the job's first one. `atSelection` gets that count.
    // Returns the count, -1 when no report came.
    int selectFromPoll(Connected &c, Job job, std::function<void(int)> atSelection = {})
    {
        // Written in the worker thread and read by the waiting test thread, hence atomic. -1 means
        // that no job has been selected yet.
        std::atomic<int> framesBefore{-1};
        UsbHandleThread *worker = c.worker.get();
        BoardPtr board = c.board;
        const QMetaObject::Connection hook = QObject::connect(
            worker, &UsbHandleThread::SendExecuteResult, worker,
            [&, worker, board, job](quint8 code) {
                // Reacts to the first input report and lets the later ones pass. Otherwise the
                // next key change would select the job a second time and its frames would be sent
                // twice.
                if (code != EXEC_INPUT_CHANGED || framesBefore >= 0)
                    return;
                // The poll's reply is in and the job has not started, so this is the index of the
                // job's first frame in the log.
                const int count = board->frameLog().size();
                // Runs before the job is selected, so a fault set here is in place when the first
                // frame goes out.
                if (atSelection)
                    atSelection(count);
                worker->SetState(job);
                // Stored last: once the test thread sees a count, the job has been selected.
                framesBefore = count;
            },
            Qt::DirectConnection);
        // A key changes, so the next poll reports.
        c.board->setKey(2, c.board->liveInput()[2] == 0);
        // The key is flipped to whatever it was not: a 0 at byte 2 becomes pressed, anything else
        // released. A second call within one test, as in blockNotReadIsRefused, therefore still
        // causes a change and a report.
        const bool reported = QTest::qWaitFor([&] { return framesBefore >= 0; }, kTimeoutMs);
        // The lambda refers to locals of this function, so it must be gone before the function
        // returns.
        QObject::disconnect(hook);
        return reported ? int(framesBefore) : -1;
    }

    // The frames from `from` up to the next live-input poll.
    static QList<Request> jobFrames(const BoardPtr &board, int from)
    {
        // Ends at the first poll or at the end of the log. Call it once a poll has followed the
        // job or the worker has finished; earlier it may return only the frames sent so far.
        QList<Request> list;
        const QList<LoggedFrame> log = board->frameLog();
        for (int i = from; i < log.size() && log[i].command() != CMD_POLL_INPUT; ++i)
            list << Request(log[i].command(), log[i].payload());
        return list;
    }

    // `from` was counted in frameLog but is used on receivedCommands, so this relies on the two
    // having one entry per frame in the same order.
    static bool pollAfter(const BoardPtr &board, int from)
    {
        return board->receivedCommands().mid(from).contains(CMD_POLL_INPUT);
    }
};

// One row per job and case. `edit` changes the record as the window would, `frames` then works out
// from that record what must be sent, `codes` are the results in order, and each line in `logged`
// must appear exactly once.
void TestWriteJobs::framesOfEachJob_data()
{
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Job>("job");
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QStringList>("logged");

    const Edit none = [](UsbHandleThread *) {};
    const QList<int> ok{EXEC_WRITE_OK};
    const QList<int> fail{EXEC_WRITE_FAIL};
    const Frames nothing = [](const UsbHandleThread *) { return QList<Request>(); };

    QTest::newRow("global params")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->globalParam[e_TurntableHoldTime] = 4321; })
        << Job(&UsbHandleThread::ThreadSetGlobalParam)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SYNC_GLOBAL_PARAM, b({1}) + u16(w->globalParam))};
           })
        << ok << QStringList();
    QTest::newRow("mode params of mode 2")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) {
               w->run_mod = 2;
               w->modeParam[2][e_TurntableHoldTime] = 777;
               w->modeParamMask[2][e_TurntableHoldTime] = 0;
           })
        << Job(&UsbHandleThread::ThreadSetModeParam) << Frames(modeParamRequests) << ok << QStringList();
    // 6 is the first mode without a block. The job must refuse before it sends anything, so no
    // frames are expected and the write counts as failed.
    QTest::newRow("mode params of mode 6") << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->run_mod = 6; })
                                           << Job(&UsbHandleThread::ThreadSetModeParam) << nothing << fail
                                           << QStringList{"ThreadSetModeParam refused: run_mod 6 is above 5"};
    QTest::newRow("key map of mode 3")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) {
               w->run_mod = 3;
               w->modeKeyMap[3][9] = 1;
           })
        << Job(&UsbHandleThread::ThreadSetKeyMap)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SYNC_KEY_MAP, b({1, 3}) + bytes(w->modeKeyMap[3], 50))};
           })
        << ok << QStringList();
    QTest::newRow("key map of mode 6") << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->run_mod = 6; })
                                       << Job(&UsbHandleThread::ThreadSetKeyMap) << nothing << fail
                                       << QStringList{"ThreadSetKeyMap refused: run_mod 6 is above 5"};
    // The job finds its style in the global parameters, so the edit sets both the style number and
    // a colour of that style. Without the first, the frame would carry the colours of whichever
    // style the board had.
    QTest::newRow("colours of style 3")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) {
               w->globalParam[e_TurntableLightStyle] = 3;
               w->turntableColor[3][1] = HsvColor{123.5f, 0.5f, 1.0f};
           })
        << Job(&UsbHandleThread::ThreadSetRgb)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SET_RGB, b({1, 3}) + wireOf(w->turntableColor[3]))};
           })
        << ok << QStringList();
    // Styles run from 0 to 4; 5 is the first one to be refused.
    QTest::newRow("colours of style 5")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->globalParam[e_TurntableLightStyle] = 5; })
        << Job(&UsbHandleThread::ThreadSetRgb) << nothing << fail
        << QStringList{"ThreadSetRgb refused: light style 5 is above 4"};
    // 90, 0.25 and 0.75 are exact as floats, so the logged texts have no rounding digits.
    QTest::newRow("light bar")
        << DEV_KESTRELVOX_PLUS << Edit([](UsbHandleThread *w) { w->lightBarColor[0] = HsvColor{90.0f, 0.25f, 0.75f}; })
        << Job(&UsbHandleThread::ThreadSetLightBarColor)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SYNC_LIGHTBARCOLOR, b({1}) + wireOf(w->lightBarColor))};
           })
        << ok << QStringList{"90", "0.25", "0.75"};
    // Both light powers get known and different values, 1 and 0, so a frame with the two exchanged
    // would not match.
    const Edit sleepEdit = [](UsbHandleThread *w) {
        w->SleepUint = 2;
        // As the window changes the light power: the poll keeps off the two bytes.
        QMutexLocker lock(&w->ioMutex);
        w->turntableLightPower = 1;
        w->buttonLightPower = 0;
        w->boardFlagSyncOff = 1;
    };
    // Written out instead of read from the record, so a poll that overwrote the edited values
    // would be noticed in the four-byte form.
    const Frames twoByteSleep = [](const UsbHandleThread *) {
        return QList<Request>{Request(CMD_SYNC_SLEEP, b({1, 2}))};
    };
    // After the write byte come the sleep value 2, the turntable light 1 and the button light 0.
    const Frames fourByteSleep = [](const UsbHandleThread *) {
        return QList<Request>{Request(CMD_SYNC_SLEEP, b({1, 2, 1, 0}))};
    };
    // The kind decides the length: plus and entry send the two light powers along, double and
    // single do not. They are the same kinds whose light changes the poll takes over in
    // tst_workerpoll.
    QTest::newRow("sleep, double") << DEV_DOUBLE << sleepEdit << Job(&UsbHandleThread::ThreadSetSleep) << twoByteSleep
                                   << ok << QStringList();
    QTest::newRow("sleep, plus") << DEV_KESTRELVOX_PLUS << sleepEdit << Job(&UsbHandleThread::ThreadSetSleep)
                                 << fourByteSleep << ok << QStringList();
    QTest::newRow("sleep, entry") << DEV_KESTRELVOX_ENTRY << sleepEdit << Job(&UsbHandleThread::ThreadSetSleep)
                                  << fourByteSleep << ok << QStringList();
    QTest::newRow("sleep, single") << DEV_SINGLE << sleepEdit << Job(&UsbHandleThread::ThreadSetSleep) << twoByteSleep
                                   << ok << QStringList();
    QTest::newRow("weight levels")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->turnableWeightLevel[9] = 100; })
        << Job(&UsbHandleThread::ThreadSetTurntableLevel)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SYC_TURNTABLE_LEVEL, b({1}) + bytes(w->turnableWeightLevel, 10))};
           })
        << ok << QStringList();
    // Sixteen different bytes, 0xC0 to 0xCF, so a shifted or shortened block would show. The
    // read-all list has no request for this block, yet the write is accepted without an earlier
    // read.
    QTest::newRow("ext params")
        << DEV_SINGLE << Edit([](UsbHandleThread *w) {
               for (int i = 0; i < 16; ++i)
                   w->extParam[i] = uint8_t(0xC0 + i);
           })
        << Job(&UsbHandleThread::ThreadSetExtParam)
        << Frames([](const UsbHandleThread *w) {
               return QList<Request>{Request(CMD_SYNC_EXT_PARAM, b({1}) + bytes(w->extParam, 16))};
           })
        << ok << QStringList();
    // This job reports success with a code of its own, EXEC_ROLE_OK, not with EXEC_WRITE_OK.
    QTest::newRow("role") << DEV_SINGLE << Edit([](UsbHandleThread *w) { w->runRole = 1; })
                          << Job(&UsbHandleThread::ThreadSetRunRole)
                          << Frames([](const UsbHandleThread *) {
                                 return QList<Request>{Request(CMD_SYNC_RUN_ROLE, b({1, 1}))};
                             })
                          << QList<int>{EXEC_ROLE_OK} << QStringList();
    // The edits touch the first global value, the last mode's block and the first mask, so a job
    // that skipped one end of its loops would send frames that differ.
    QTest::newRow("all params")
        << DEV_DOUBLE << Edit([](UsbHandleThread *w) {
               w->globalParam[0] = 11;
               w->modeParam[5][24] = 12;
               w->modeParamMask[0][2] = 1;
           })
        << Job(&UsbHandleThread::ThreadSetAllParam) << Frames(allParamRequests) << ok << QStringList();
    // The one row with two results: the reset itself, then the read-all that fetches what the
    // board now holds. That makes 1 + 32 = 33 frames on this kind.
    QTest::newRow("defaults")
        << DEV_DOUBLE << Edit([](UsbHandleThread *w) { w->defaultSelector = 3; })
        << Job(&UsbHandleThread::ThreadSetDefault)
        << Frames([](const UsbHandleThread *) {
               return QList<Request>{Request(CMD_SET_DEFAULT, b({3}))} + readAllRequests(DEV_DOUBLE);
           })
        << QList<int>{EXEC_WRITE_OK, EXEC_PARAMS_READ} << QStringList();
}

void TestWriteJobs::framesOfEachJob()
{
    QFETCH(DeviceKind, kind);
    QFETCH(Edit, edit);
    QFETCH(Job, job);
    QFETCH(Frames, frames);
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, logged);

    ResultRecorder recorder;
    Connected c = connectBoard(kind, &recorder);
    // The parameters are reported before the first poll goes out. Waiting for a poll too makes
    // sure that the worker is idle and a job can be selected from a poll turn.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    edit(c.worker.get());
    // What the job must send, taken before it runs (a restore reads back).
    const QList<Request> expected = frames(c.worker.get());

    // Results from here on belong to the job, or to the poll that selects it; the connect's own
    // are left out.
    const int first = recorder.results.size();
    const int from = selectFromPoll(c, job);
    QVERIFY(from >= 0);
    // The poll resumes when the job is over, so its next frame marks the end of the job's frames,
    // even when there are none.
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    QCOMPARE(jobFrames(c.board, from), expected);
    // Input reports are dropped because selectFromPoll causes one itself with its key change.
    const auto resultsAfter = [&recorder, first] {
        QList<int> list;
        for (int i = first; i < recorder.results.size(); ++i) {
            if (recorder.results[i].code != EXEC_INPUT_CHANGED)
                list << recorder.results[i].code;
        }
        return list;
    };
    // The recorder may get a result later than the board gets the next poll frame, so the results
    // need a wait of their own.
    QTRY_VERIFY_WITH_TIMEOUT(resultsAfter().size() >= codes.size(), kTimeoutMs);
    const QList<int> after = resultsAfter();
    QCOMPARE(after.mid(0, codes.size()), codes);
    // The light-bar job logs hue, saturation and value of the first colour;
    // a refusal logs its own cause and no other.
    for (const QString &line : logged)
        QCOMPARE(MessageLog::count(line), 1);
    // Counts every refusal in the log, so a job that refuses for a second or a wrong reason fails
    // the row even if the expected line is there.
    int refusals = 0;
    for (const QString &line : MessageLog::lines())
        refusals += line.contains(QLatin1String(" refused: ")) ? 1 : 0;
    QCOMPARE(refusals, int(logged.filter(QStringLiteral(" refused: ")).size()));
    // In spite of its name, ThreadDisconnectUsb is the idle poll, and the worker has to be back in
    // it after each job, refused or not.
    QCOMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    c.worker->StopThread();
}

void TestWriteJobs::modeParamKeepsItsSnapshot()
{
    // The window changes the mode while the job waits for its first reply:
    // the second command still carries the mode and mask the job started with.
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    ReplyFault late;
    // Keeps the job waiting for its first reply long enough for the record to be changed below.
    late.delayMs = 200;
    c.board->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, late);
    c.worker->run_mod = 2;
    // Taken before the change, so it holds mode 2 with its original mask.
    const QList<Request> expected = modeParamRequests(c.worker.get());

    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetModeParam);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.board->receivedCommands().mid(from).contains(CMD_SYNC_GBLOBAL_MODE_PARAM), kTimeoutMs);
    {
        QMutexLocker lock(&c.worker->ioMutex);
        // Two changes for two possible mistakes: a job that read the mode again would send the
        // mask of mode 5, and one that read just the mask again would send mode 2's with its first
        // byte flipped.
        c.worker->run_mod = 5;
        c.worker->modeParamMask[2][0] ^= 1;
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_OK) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    QCOMPARE(jobFrames(c.board, from), expected);
    c.worker->StopThread();
}

// The board takes the mask and leaves before its reply is sent: the reply
// never comes, so the write failed; a success here would be the
// simulator's, not the bus's.
void TestWriteJobs::boardLeavingWhileAnsweringFailsTheWrite()
{
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    ReplyFault late;
    late.delayMs = 400;   // within the worker's read time-out
    c.board->setReplyFault(CMD_SYNC_GBLOBAL_PARAM_MASK, late);
    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetModeParam);
    QVERIFY(from >= 0);
    // Once the board has logged the mask request it is holding back the reply, so the unplug falls
    // between the two.
    QTRY_VERIFY_WITH_TIMEOUT(c.board->receivedCommands().mid(from).contains(CMD_SYNC_GBLOBAL_PARAM_MASK), kTimeoutMs);
    SimulatedBus::instance().unplug(c.board);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_FAIL) == 1, kTimeoutMs);
    // The board did receive both blocks, but a write counts by its reply, not by its arrival.
    QCOMPARE(recorder.count(EXEC_WRITE_OK), 0);
    c.worker->StopThread();
}

// The two data commands need an answer; the save does not. Its silence is logged and the job still
// reports success.
void TestWriteJobs::modeParamFailure_data()
{
    QTest::addColumn<int>("silentCommand");   // -1: the save goes unanswered
    QTest::addColumn<int>("framesSent");
    QTest::addColumn<int>("code");

    QTest::newRow("first command") << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << 1 << int(EXEC_WRITE_FAIL);
    QTest::newRow("second command") << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << 2 << int(EXEC_WRITE_FAIL);
    QTest::newRow("save without echo") << -1 << 3 << int(EXEC_WRITE_OK);
}

void TestWriteJobs::modeParamFailure()
{
    QFETCH(int, silentCommand);
    QFETCH(int, framesSent);
    QFETCH(int, code);

    ResultRecorder recorder;
    Connected c = connectBoard(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // A row with a command silences just that one. The save row uses the board's own switch for a
    // missing save reply.
    if (silentCommand >= 0) {
        ReplyFault silent;
        silent.noReply = true;
        c.board->setReplyFault(silentCommand, silent);
    } else {
        BoardFaults faults;
        faults.noSaveReply = true;
        c.board->setFaults(faults);
    }
    c.worker->run_mod = 1;
    // The requests up to and including the unanswered one: with 2, the mode block and the mask are
    // expected but no save.
    const QList<Request> expected = modeParamRequests(c.worker.get()).mid(0, framesSent);

    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetModeParam);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(code) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    QCOMPARE(jobFrames(c.board, from), expected);
    // The opposite code must not appear either, so a job that reported both outcomes would fail.
    QCOMPARE(recorder.count(code == EXEC_WRITE_OK ? EXEC_WRITE_FAIL : EXEC_WRITE_OK), 0);
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SAVE_PARAM ERROR")), silentCommand < 0 ? 1 : 0);
    c.worker->StopThread();
}

void TestWriteJobs::allParamStopsAtFirstFailure_data()
{
    QTest::addColumn<int>("failingFrame");   // 1-based within the job
    QTest::addColumn<QString>("log");        // empty: nothing logged

    // The prefix ends in a blank and the texts below begin with one, so the full lines have two
    // blanks there. They are compared with the logged lines as they are, so keep both.
    const QString job = QStringLiteral("UsbHandleThread::ThreadSetAllParam ");
    QTest::newRow("global") << 1 << QString();
    // Frame 1 is the global block and the mode blocks are frames 2 to 7, so the fourth of them is
    // frame 5.
    QTest::newRow("fourth mode block") << 5 << job + " CMD_SYNC_GLOBAL_PARAM CMD_SYNC_GBLOBAL_MODE_PARAM error";
    QTest::newRow("first mask") << 8 << job + " CMD_SYNC_GLOBAL_PARAM error";
    QTest::newRow("weight levels") << 14 << job + " CMD_SYNC_GLOBAL_PARAM error";
    QTest::newRow("sleep") << 15 << job + " CMD_SYNC_SLEEP error";
}

void TestWriteJobs::allParamStopsAtFirstFailure()
{
    QFETCH(int, failingFrame);
    QFETCH(QString, log);

    ResultRecorder recorder;
    Connected c = connectBoard(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // The failing frame itself is sent and logged by the board, so it is part of the expected
    // list; nothing after it is.
    const QList<Request> expected = allParamRequests(c.worker.get()).mid(0, failingFrame);

    BoardPtr board = c.board;
    // The fault counts frames over the whole connection, so it is set inside the poll turn, where
    // the number sent so far is exact. With 40 frames logged and failingFrame 5, number 45 goes
    // unanswered.
    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetAllParam, [board, failingFrame](int framesSoFar) {
        BoardFaults faults;
        faults.refuseCommandNumber = framesSoFar + failingFrame;
        board->setFaults(faults);
    });
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_FAIL) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    QCOMPARE(jobFrames(c.board, from), expected);
    QCOMPARE(recorder.count(EXEC_WRITE_OK), 0);
    // Counts by the beginning of the line, so a second message of the job with another text would
    // be found as well.
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("UsbHandleThread::ThreadSetAllParam")), log.isEmpty() ? 0 : 1);
    if (!log.isEmpty())
        QCOMPARE(MessageLog::count(log), 1);
    c.worker->StopThread();
}

void TestWriteJobs::allParamSaveWithoutEcho()
{
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    BoardFaults faults;
    faults.noSaveReply = true;
    c.board->setFaults(faults);
    // All 17 requests, unlike in the failure test above: a missing save echo does not end the job.
    const QList<Request> expected = allParamRequests(c.worker.get());

    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetAllParam);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_OK) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    // The run mode still goes out after the unanswered save.
    QCOMPARE(jobFrames(c.board, from), expected);
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SAVE_PARAM ERROR")), 1);
    QCOMPARE(recorder.count(EXEC_WRITE_FAIL), 0);
    c.worker->StopThread();
}

// Each row holds back the reply to the request just before the one that must not go out any more.
void TestWriteJobs::stopBeforeTheLastRequests_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("lateCommand"); // answered only after the stop
    QTest::addColumn<QString>("log");     // the job's failure line, empty: none
    QTest::addColumn<bool>("saveLogged");

    const Job mode = &UsbHandleThread::ThreadSetModeParam;
    const Job all = &UsbHandleThread::ThreadSetAllParam;
    QTest::newRow("mode params, before the save") << mode << int(CMD_SYNC_GBLOBAL_PARAM_MASK) << QString() << false;
    QTest::newRow("all params, before the save")
        << all << int(CMD_SYNC_SLEEP) << QStringLiteral("UsbHandleThread::ThreadSetAllParam  CMD_SYNC_SLEEP error") << false;
    // Here the stop ends the wait for the save's reply. The save is logged as unanswered, and the
    // run mode that could not follow is what makes the write fail, so two different lines are
    // expected.
    QTest::newRow("all params, before the run mode")
        << all << int(CMD_SAVE_PARAM) << QStringLiteral("UsbHandleThread::ThreadSetAllParam  CMD_SYNC_RUN_MODE error")
        << true;
}

void TestWriteJobs::stopBeforeTheLastRequests()
{
    // A scan stops the worker while its job waits for a reply: the stop ends
    // that wait, and what would follow the reply never goes out, so the
    // write failed, even where a board's silence would not count (the save,
    // the run mode).
    QFETCH(Job, job);
    QFETCH(int, lateCommand);
    QFETCH(QString, log);
    QFETCH(bool, saveLogged);

    ResultRecorder recorder;
    Connected c = connectBoard(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    c.worker->run_mod = 1;
    const QList<Request> all =
        job == &UsbHandleThread::ThreadSetModeParam ? modeParamRequests(c.worker.get()) : allParamRequests(c.worker.get());
    // Finds the position of the held-back request. For the sleep command that is index 14, so sent
    // + 1 = 15 frames are expected and the save is not among them.
    int sent = 0;
    while (sent < all.size() && all.at(sent).first != lateCommand)
        ++sent;
    // Guards the row itself: a command that the job never sends would otherwise turn into a wait
    // that times out.
    QVERIFY(sent < all.size());
    ReplyFault late;
    late.delayMs = 1000; // within the worker's three reads, long after the stop
    c.board->setReplyFault(lateCommand, late);

    const int from = selectFromPoll(c, job);
    QVERIFY(from >= 0);
    QVERIFY(QTest::qWaitFor([&] { return c.board->receivedCommands().mid(from).contains(uint8_t(lateCommand)); }, kTimeoutMs));
    c.worker->StopThread();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_FAIL) == 1, kTimeoutMs);
    QCOMPARE(recorder.count(EXEC_WRITE_OK), 0);
    // No poll follows after a stop, so the list runs to the end of the log and would also show a
    // request sent too late.
    QCOMPARE(jobFrames(c.board, from), all.mid(0, sent + 1));
    if (!log.isEmpty())
        QCOMPARE(MessageLog::count(log), 1);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("UsbHandleThread::ThreadSetAllParam")), log.isEmpty() ? 0 : 1);
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SAVE_PARAM ERROR")), saveLogged ? 1 : 0);
}

void TestWriteJobs::defaultFailureReadsNothing()
{
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    ReplyFault silent;
    silent.noReply = true;
    c.board->setReplyFault(CMD_SET_DEFAULT, silent);
    // The largest value of the byte, sent as it is: the job does not limit the selector.
    c.worker->defaultSelector = 255;

    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetDefault);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_FAIL) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    // Exactly one frame: without an answer to the reset the job does not go on to the read-all.
    QCOMPARE(jobFrames(c.board, from), (QList<Request>{Request(CMD_SET_DEFAULT, b({255}))}));
    QCOMPARE(recorder.count(EXEC_PARAMS_READ), 1);   // the connect's only
    QCOMPARE(recorder.count(EXEC_WRITE_OK), 0);
    c.worker->StopThread();
}

void TestWriteJobs::runModeStopsWorker()
{
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    c.worker->run_mod = 1;   // the board runs mode 4

    const int first = recorder.results.size();
    const int from = selectFromPoll(c, &UsbHandleThread::ThreadSetRunMode);
    QVERIFY(from >= 0);
    // The worker ends by itself after this job, so there is no StopThread in this test.
    QVERIFY(c.worker->wait(kTimeoutMs));
    QCoreApplication::processEvents();
    QCOMPARE(jobFrames(c.board, from), (QList<Request>{Request(CMD_SYNC_RUN_MODE, b({1, 1}))}));
    // The log ends with the job's single frame: the poll did not resume and nothing else was sent.
    QCOMPARE(c.board->receivedCommands().size(), from + 1);
    // Nothing reported but the poll's own report; the worker still counts as connected.
    for (int i = first; i < recorder.results.size(); ++i)
        QCOMPARE(recorder.results[i].code, int(EXEC_INPUT_CHANGED));
    // Unlike the loss of a factory board in tst_workerpoll, this end is not a disconnection: the
    // field stays 1 and no result is sent for it.
    QCOMPARE(int(c.worker->isConnected), 1);
    QCOMPARE(c.board->config().runMode, uint8_t(1));
    QCOMPARE(c.board->restartCount(), 1);
}

void TestWriteJobs::blockNotReadIsRefused()
{
    // The board does not answer the read of mode 2's parameters when the
    // worker connects: the record's block is not the board's, so a write of
    // that mode sends nothing; a mode that was read is written.
    ResultRecorder recorder;
    Connected c = prepareBoard(DEV_SINGLE, &recorder);
    c.board->setConfig(distinctiveConfig(DEV_SINGLE, 0));
    constexpr int kFramesBeforeReadAll = 5;   // handshake and model test
    BoardFaults faults;
    // Frame numbers start at 1. Mode 2's block is at index 5 of the read-all, after the global
    // block, two default requests and modes 0 and 1, so the refused frame is 5 + 1 + 5 = 11.
    faults.refuseCommandNumber = kFramesBeforeReadAll + 1
        + readAllRequests(DEV_SINGLE).indexOf(Request(CMD_SYNC_GBLOBAL_MODE_PARAM, b({0, 2})));
    c.board->setFaults(faults);
    startReconnect(c.worker.get());
    // The read-all reports as usual although one block is missing; the gap shows up in the log
    // and, later, in the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // From here the board answers everything, so the failure below can only come from the worker's
    // own refusal.
    c.board->clearFaults();
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SYNC_GBLOBAL_MODE_PARAM ERROR")), 1);

    c.worker->run_mod = 2;
    int from = selectFromPoll(c, &UsbHandleThread::ThreadSetModeParam);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_FAIL) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    // Refused before the first frame: writing would put values on the board that never came from
    // it.
    QCOMPARE(jobFrames(c.board, from), QList<Request>());
    QCOMPARE(MessageLog::count(QStringLiteral("ThreadSetModeParam refused: the block was not read from this board")), 1);

    // The refusal goes by mode: mode 3's blocks were read, so the same job with the same worker
    // now sends all three requests.
    c.worker->run_mod = 3;
    const QList<Request> expected = modeParamRequests(c.worker.get());
    from = selectFromPoll(c, &UsbHandleThread::ThreadSetModeParam);
    QVERIFY(from >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_WRITE_OK) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollAfter(c.board, from), kTimeoutMs);
    QCOMPARE(jobFrames(c.board, from), expected);
    c.worker->StopThread();
}

namespace {

// The light-bar frames the board had received when each debug line was logged.
struct LightBarProbe
{
    // Runs in whichever thread logs, here the worker's, while the test reads the result; hence the
    // mutex. It is released before the message is passed on, so the earlier handler does not run
    // under it.
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The weak pointer is empty before and after the test's measurement; lines are then
            // passed on without being counted.
            if (BoardPtr b = board.lock())
                framesAtLine.push_back(int(b->receivedCommands().count(CMD_SYNC_LIGHTBARCOLOR)));
        }
        // Passing the line on keeps MessageLog filled, which the test reads afterwards.
        previous(type, context, message);
    }
    static std::vector<int> frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return framesAtLine;
    }
    // All static, because qInstallMessageHandler takes a plain function pointer and the handler
    // has no object to keep its state in.
    static inline std::mutex mutex;
    static inline std::weak_ptr<SimulatedBoard> board;
    static inline std::vector<int> framesAtLine;
    static inline QtMessageHandler previous = nullptr;
};

} // namespace

void TestWriteJobs::lightBarLogsBeforeSending()
{
    ResultRecorder recorder;
    Connected c = connectBoard(DEV_KESTRELVOX_PLUS, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    c.worker->lightBarColor[0] = HsvColor{90.0f, 0.25f, 0.75f};
    // The connect's read-all has already sent one request with this command, so the checks compare
    // with this count and not with 0.
    const int framesBefore = c.board->receivedCommands().count(CMD_SYNC_LIGHTBARCOLOR);

    // Only the job's own lines: selected between two polls, nothing else logs.
    MessageLog::clear();
    {
        std::lock_guard<std::mutex> lock(LightBarProbe::mutex);
        LightBarProbe::board = c.board;
        LightBarProbe::framesAtLine.clear();
    }
    LightBarProbe::previous = qInstallMessageHandler(&LightBarProbe::handler);
    // Selected directly, not from a poll turn: the checks count a single command, so poll frames
    // in between do no harm.
    c.worker->SetState(&UsbHandleThread::ThreadSetLightBarColor);
    // Kept in a variable because a failing QVERIFY returns from the test at once. The handler has
    // to be restored and the probe emptied first.
    const bool written = QTest::qWaitFor([&] { return recorder.count(EXEC_WRITE_OK) == 1; }, kTimeoutMs);
    qInstallMessageHandler(LightBarProbe::previous);
    {
        std::lock_guard<std::mutex> lock(LightBarProbe::mutex);
        LightBarProbe::board.reset();
    }
    QVERIFY(written);

    QCOMPARE(MessageLog::lines().mid(0, 3), (QStringList{"90", "0.25", "0.75"}));
    const std::vector<int> framesAtLine = LightBarProbe::frames();
    QVERIFY(framesAtLine.size() >= 3);
    // Still the old count at each of the three lines means that they were logged before the frame
    // went out. The check after the loop shows that the frame did follow, and just once.
    for (size_t i = 0; i < 3; ++i)
        QCOMPARE(framesAtLine[i], framesBefore);
    QCOMPARE(c.board->receivedCommands().count(CMD_SYNC_LIGHTBARCOLOR), framesBefore + 1);
    c.worker->StopThread();
}

QTEST_GUILESS_MAIN(TestWriteJobs)
#include "tst_writejobs.moc"
