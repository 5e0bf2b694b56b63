// The worker's run loop, job hand-over, stop, destruction and result tickets,
// against simulated boards.

#include "readmask.h"
#include "workertestsupport.h"

using namespace WorkerTest;

Q_DECLARE_METATYPE(UsbHandleThread::StateFunction)

namespace {

constexpr int kTimeoutMs = 20000;

// A worker for a single board, not started yet.
Connected prepareSingle(ResultRecorder *recorder)
{
    return prepareBoard(DEV_SINGLE, recorder);
}

Connected connectSingle(ResultRecorder *recorder)
{
    Connected c = prepareSingle(recorder);
    startReconnect(c.worker.get());
    return c;
}

QList<WorkerResult> resultsFrom(const ResultRecorder &recorder, int first)
{
    return recorder.results.mid(first);
}

} // namespace

class TestWorkerHandover : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void stopNeverStarted();
    void startWithoutJob();
    void jobSelectedWhileStoppedRunsFirst();
    void jobAfterPollTurnReport();
    void jobSelectedDuringJobSurvives_data();
    void jobSelectedDuringJobSurvives();
    void destructorDuringSilentReadAll();
    void staleTicketAfterStop();
    void restartFromDisconnectHandler();
    void inputReportsKeepTheirSnapshots();
    void readBackShowsRefusedRole();
    void jobDuringConnectRetry_data();
    void jobDuringConnectRetry();
};

void TestWorkerHandover::stopNeverStarted()
{
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(1, DEV_DOUBLE, QString(), &recorder);
    QVERIFY(QObject::connect(w.get(), SIGNAL(SendExecuteResult(quint8,quint8)), &recorder,
                             SLOT(onShortResult(quint8,quint8))));
    QCOMPARE(w->currentSession(), quint16(0));
    w->StopThread();
    QCOMPARE(recorder.shortFormCodes, QList<int>{EXEC_DISCONNECTED});
    // Reported at once, in this thread, with the session that begins: the
    // report itself is current.
    QCOMPARE(recorder.results.size(), 1);
    QCOMPARE(recorder.results[0].code, int(EXEC_DISCONNECTED));
    QCOMPARE(recorder.results[0].side, 1);
    QCOMPARE(UsbHandleThread::ticketSession(recorder.results[0].ticket), quint16(1));
    QCOMPARE(w->currentSession(), quint16(1));
    QVERIFY(!w->isRunning());
    QCOMPARE(int(w->isConnected), 0);
}

void TestWorkerHandover::startWithoutJob()
{
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_SINGLE, QString(), &recorder);
    QVERIFY(!w->currentJob());
    w->start();
    QVERIFY(w->wait(kTimeoutMs));
    QCoreApplication::processEvents();
    QVERIFY(recorder.results.isEmpty());
}

void TestWorkerHandover::jobSelectedWhileStoppedRunsFirst()
{
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    c.worker->StopThread();
    // A poll report the ended run sent just before the stop is still queued:
    // delivered here, stale, before the next run sends anything.
    const int stopped = recorder.results.size();
    QCoreApplication::processEvents();
    for (const WorkerResult &r : resultsFrom(recorder, stopped))
        QVERIFY(UsbHandleThread::ticketSession(r.ticket) != c.worker->currentSession());
    const int first = recorder.results.size();
    QCOMPARE(c.worker->lastReportedCycle(), quint16(0)); // nothing numbered yet

    const int framesBefore = c.board->frameLog().size();
    c.worker->jobCycle = 42;
    c.worker->SetState(&UsbHandleThread::ThreadSetRunRole);
    QCOMPARE(c.worker->jobCycle, uint16_t(0));   // taken by the selection
    c.worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.results.size() > first, kTimeoutMs);
    const WorkerResult r = recorder.results[first];
    // The stop left no board connected: the job sends nothing and fails.
    QCOMPARE(r.code, int(EXEC_ROLE_FAIL));
    QCOMPARE(UsbHandleThread::ticketCycle(r.ticket), quint16(42));
    QCOMPARE(UsbHandleThread::ticketSession(r.ticket), c.worker->currentSession());
    // Then the connect job takes over and serves the board again.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);
    QTRY_COMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    const QList<LoggedFrame> frames = c.board->frameLog().mid(framesBefore);
    QCOMPARE(frames.first().command(), uint8_t(CMD_HANDSHAKE));
    for (const LoggedFrame &f : frames)
        QVERIFY(f.command() != CMD_SYNC_RUN_ROLE || f.payload().at(0) == 0);   // reads only, no write
    // The connect's results and the stop's carry no cycle: the job's is kept.
    c.worker->StopThread();
    QCOMPARE(c.worker->lastReportedCycle(), quint16(42));
}

void TestWorkerHandover::jobAfterPollTurnReport()
{
    // The window selects a job while a poll turn is reporting (the hook runs
    // in the worker thread inside the turn): the job runs after that turn,
    // without another poll, and its result follows the turn's report.
    ResultRecorder recorder;
    Connected c = prepareSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    std::atomic<int> selections{0};
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [raw, &selections](quint8 code) {
        if (code == EXEC_INPUT_CHANGED && selections++ == 0) {
            raw->jobCycle = 5;
            raw->SetState(&UsbHandleThread::ThreadReadAllParam);
        }
    }, Qt::DirectConnection);
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);

    const QList<int> codes = recorder.codes();
    const int report = codes.indexOf(EXEC_INPUT_CHANGED);
    QVERIFY(report > 0);
    QCOMPARE(codes.mid(report, 2), (QList<int>{EXEC_INPUT_CHANGED, EXEC_PARAMS_READ}));
    QCOMPARE(UsbHandleThread::ticketCycle(recorder.results[report + 1].ticket), quint16(5));

    // Frames: connect, one poll, then the read-back at once.
    const QList<uint8_t> commands = c.board->receivedCommands();
    const int firstPoll = commands.indexOf(CMD_POLL_INPUT);
    QVERIFY(firstPoll > 0);
    QCOMPARE(commands.value(firstPoll + 1), uint8_t(CMD_SYNC_GLOBAL_PARAM));
    // And the poll comes back after it.
    QTRY_VERIFY(pollCount(c.board) >= 2);
    c.worker->StopThread();
}

void TestWorkerHandover::jobSelectedDuringJobSurvives_data()
{
    QTest::addColumn<bool>("sameJob");
    QTest::newRow("the same job again") << true;
    QTest::newRow("another job") << false;
}

void TestWorkerHandover::jobSelectedDuringJobSurvives()
{
    QFETCH(bool, sameJob);
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    UsbHandleThread *raw = c.worker.get();

    // While the read-back (cycle 1) runs - at its report, before it ends -
    // the window selects the next job (cycle 2).
    std::atomic<bool> selected{false};
    connect(raw, &UsbHandleThread::SendExecuteResult, raw, [raw, sameJob, &selected](quint8 code, quint8, quint32 ticket) {
        if (code == EXEC_PARAMS_READ && UsbHandleThread::ticketCycle(ticket) == 1 && !selected) {
            selected = true;
            raw->jobCycle = 2;
            raw->SetState(sameJob ? &UsbHandleThread::ThreadReadAllParam : &UsbHandleThread::ThreadUsbLost);
        }
    }, Qt::DirectConnection);
    const int first = recorder.results.size();
    raw->jobCycle = 1;
    raw->SetState(&UsbHandleThread::ThreadReadAllParam);

    if (sameJob) {
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 3, kTimeoutMs);
        QList<quint16> cycles;
        for (const WorkerResult &r : resultsFrom(recorder, first)) {
            if (r.code == EXEC_PARAMS_READ)
                cycles << UsbHandleThread::ticketCycle(r.ticket);
        }
        QCOMPARE(cycles, (QList<quint16>{1, 2}));
        QCOMPARE(c.board->receivedCommands().count(CMD_SYNC_GLOBAL_PARAM), 3);
        // The second run ended with nothing selected meanwhile: back to the poll.
        QTRY_COMPARE(raw->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
        c.worker->StopThread();
    } else {
        QVERIFY(raw->wait(kTimeoutMs));   // the lost-device job ends the worker
        QCoreApplication::processEvents();
        // A report of the poll seen before the selection may still have been
        // queued then: it comes first, and nothing else does.
        QList<WorkerResult> after = resultsFrom(recorder, first);
        while (after.size() > 2 && (after[0].code == EXEC_INPUT_CHANGED || after[0].code == EXEC_BOARD_FLAGS))
            after.removeFirst();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].code, int(EXEC_PARAMS_READ));
        QCOMPARE(UsbHandleThread::ticketCycle(after[0].ticket), quint16(1));
        QCOMPARE(after[1].code, int(EXEC_DISCONNECTED));
        QCOMPARE(UsbHandleThread::ticketCycle(after[1].ticket), quint16(2));
        QCOMPARE(int(raw->isConnected), 0);
        QCOMPARE(int(raw->isLinked), 0);
    }
}

void TestWorkerHandover::destructorDuringSilentReadAll()
{
    // Real time-outs: every read-all command of the silent board takes 1.5 s.
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(false);
    const BoardPtr board = bus.addPreset(DEV_DOUBLE).first();
    ResultRecorder recorder;
    WorkerPtr w = makeWorker(0, DEV_DOUBLE, bus.pathOf(board), &recorder);
    connect(w.get(), &UsbHandleThread::SendExecuteResult, w.get(), [board](quint8 code) {
        if (code == EXEC_RECONNECT_OPENED) {
            ReplyFault silent;
            silent.noReply = true;
            board->setReplyFault(-1, silent);
            board->setReplyFault(CMD_SYNC_VERSION, ReplyFault());  // the model test still passes
        }
    }, Qt::DirectConnection);
    startReconnect(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(board->receivedCommands().contains(CMD_SYNC_GLOBAL_PARAM), kTimeoutMs);
    w.reset();
    QCoreApplication::processEvents();
    // Cut short: neither connected nor read is claimed.
    QCOMPARE(recorder.count(EXEC_CONNECTED), 0);
    QCOMPARE(recorder.count(EXEC_PARAMS_READ), 0);
    // It stopped after the command in progress.
    QVERIFY(board->receivedCommands().count(CMD_SYNC_GBLOBAL_MODE_PARAM) <= 1);
}

void TestWorkerHandover::staleTicketAfterStop()
{
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) >= 1, kTimeoutMs);
    const quint16 session = raw->currentSession();
    for (const WorkerResult &r : recorder.results)
        QCOMPARE(UsbHandleThread::ticketSession(r.ticket), session);

    const int beforeStop = recorder.results.size();
    raw->StopThread();
    const WorkerResult stop = recorder.results.last();
    QCOMPARE(stop.code, int(EXEC_DISCONNECTED));
    QVERIFY(raw->currentSession() != session);
    // The stop report is current; everything the stopped run reported,
    // queued or not yet delivered, is recognisably stale.
    QCOMPARE(UsbHandleThread::ticketSession(stop.ticket), raw->currentSession());
    QCoreApplication::processEvents();
    for (int i = 0; i < recorder.results.size(); ++i) {
        if (i == beforeStop)
            continue;
        QVERIFY(UsbHandleThread::ticketSession(recorder.results[i].ticket) != raw->currentSession());
    }

    const int first = recorder.results.size();
    raw->jobCycle = 300;
    startReconnect(raw);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);
    const QList<WorkerResult> fresh = resultsFrom(recorder, first);
    QCOMPARE(fresh.first().code, int(EXEC_RECONNECT_BEGIN));
    for (const WorkerResult &r : fresh) {
        QCOMPARE(UsbHandleThread::ticketSession(r.ticket), raw->currentSession());
        if (r.code != EXEC_INPUT_CHANGED)
            QCOMPARE(UsbHandleThread::ticketCycle(r.ticket), quint16(300));
    }
    raw->StopThread();
}

void TestWorkerHandover::restartFromDisconnectHandler()
{
    // The window restarts the worker while it handles StopThread's report:
    // the new connection keeps its device and its own session.
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    bool restarted = false;
    const QMetaObject::Connection hook = connect(raw, &UsbHandleThread::SendExecuteResult, this,
                                                 [raw, &restarted](quint8 code) {
        if (code == EXEC_DISCONNECTED && !restarted) {
            restarted = true;
            startReconnect(raw);
        }
    });
    const quint16 ended = raw->currentSession();
    raw->StopThread();
    disconnect(hook);
    QVERIFY(restarted);
    const int first = recorder.results.size();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);
    const int polls = pollCount(c.board);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(c.board) >= polls + 3, kTimeoutMs);
    QVERIFY(raw->isRunning());
    QVERIFY(raw->currentSession() != ended);

    // A poll report the ended run sent just before the stop may still be
    // queued: it comes first and keeps the ended session. From the new
    // connection's first report on, every result is the new session's.
    const QList<WorkerResult> after = resultsFrom(recorder, first);
    int i = 0;
    for (; i < after.size() && UsbHandleThread::ticketSession(after[i].ticket) == ended; ++i)
        QVERIFY(after[i].code == EXEC_INPUT_CHANGED || after[i].code == EXEC_BOARD_FLAGS);
    QVERIFY(i < after.size());
    QCOMPARE(after[i].code, int(EXEC_RECONNECT_BEGIN));
    for (; i < after.size(); ++i)
        QCOMPARE(UsbHandleThread::ticketSession(after[i].ticket), raw->currentSession());
    raw->StopThread();
    // Compared once stopped: a poll between the two reads would differ.
    QCOMPARE(c.board->replyLog().size(), c.board->frameLog().size());
}

void TestWorkerHandover::inputReportsKeepTheirSnapshots()
{
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    const auto reports = [&recorder] {
        QList<quint32> tickets;
        for (const WorkerResult &r : recorder.results) {
            if (r.code == EXEC_INPUT_CHANGED)
                tickets << r.ticket;
        }
        return tickets;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reports().size() == 1, kTimeoutMs);
    c.board->setKey(2, true);
    QTRY_VERIFY_WITH_TIMEOUT(reports().size() == 2, kTimeoutMs);

    const quint32 first = reports()[0];
    const quint32 second = reports()[1];
    QVERIFY(first != second);
    InputSnapshot a, b;
    QVERIFY(raw->inputSnapshot(first, &a));
    QVERIFY(raw->inputSnapshot(second, &b));
    QCOMPARE(a.ticket, first);
    QCOMPARE(b.ticket, second);
    QCOMPARE(a.liveInput[2], uint8_t(0));
    QVERIFY(b.liveInput[2] != 0);
    QCOMPARE(b.liveInput[40], c.board->liveInput()[40]);

    // The hold count travels with its report.
    c.board->setTurntable(3, 40);
    QTRY_VERIFY_WITH_TIMEOUT(reports().size() == 3, kTimeoutMs);
    InputSnapshot turning;
    QVERIFY(raw->inputSnapshot(reports()[2], &turning));
    QCOMPARE(turning.liveInput[21], uint8_t(3));
    QCOMPARE(turning.turntableHoldCount, 1u);
    QCOMPARE(b.turntableHoldCount, 0u);

    // Eight later reports push the earlier ones out.
    for (int i = 0; i < UsbHandleThread::kKeptInputSnapshots; ++i) {
        const int before = reports().size();
        c.board->setKey(3, i % 2 == 0);
        QTRY_VERIFY_WITH_TIMEOUT(reports().size() == before + 1, kTimeoutMs);
    }
    QVERIFY(!raw->inputSnapshot(first, nullptr));
    QVERIFY(!raw->inputSnapshot(second, nullptr));
    QVERIFY(raw->inputSnapshot(reports().last(), nullptr));
    QVERIFY(!raw->inputSnapshot(0, nullptr));
    c.worker->StopThread();
}

void TestWorkerHandover::readBackShowsRefusedRole()
{
    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    QVERIFY(raw->readMask.load() & ReadMask::kRunRole);
    QVERIFY(raw->readAllComplete.load());

    // The window wrote a role, the board's answer to the read-back is refused.
    ReplyFault oneByte;
    oneByte.payloadLength = 1;
    c.board->setReplyFault(CMD_SYNC_RUN_ROLE, oneByte);
    raw->runRole = 1;
    raw->jobCycle = 9;
    raw->SetState(&UsbHandleThread::ThreadReadAllParam);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);

    quint32 readTicket = 0;
    for (const WorkerResult &r : recorder.results) {
        if (r.code == EXEC_PARAMS_READ)
            readTicket = r.ticket;
    }
    QCOMPARE(UsbHandleThread::ticketCycle(readTicket), quint16(9));
    QVERIFY(!(raw->readMask.load() & ReadMask::kRunRole));
    QVERIFY(raw->readMask.load() & ReadMask::kGlobal);
    QVERIFY(!raw->readAllComplete.load());
    QCOMPARE(raw->runRole, uint8_t(1));   // not confirmed by the board, only kept
    QCOMPARE(MessageLog::count(QStringLiteral("CMD_SYNC_RUN_ROLE rev_len ERROR: 1")), 1);
    QTRY_COMPARE(raw->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    c.worker->StopThread();
}

void TestWorkerHandover::jobDuringConnectRetry_data()
{
    QTest::addColumn<UsbHandleThread::StateFunction>("job");
    QTest::addColumn<int>("failure");         // -1: the job reports nothing
    QTest::addColumn<int>("command");         // what the job would write
    QTest::addColumn<bool>("openButUnknown"); // the open succeeds, the model test fails

    using W = UsbHandleThread;
    QTest::newRow("role, board not opened") << &W::ThreadSetRunRole << int(EXEC_ROLE_FAIL)
                                           << int(CMD_SYNC_RUN_ROLE) << false;
    QTest::newRow("role, model test failed") << &W::ThreadSetRunRole << int(EXEC_ROLE_FAIL)
                                             << int(CMD_SYNC_RUN_ROLE) << true;
    QTest::newRow("mode params, model test failed") << &W::ThreadSetModeParam << int(EXEC_WRITE_FAIL)
                                                    << int(CMD_SYNC_GBLOBAL_MODE_PARAM) << true;
    QTest::newRow("ext params, board not opened") << &W::ThreadSetExtParam << int(EXEC_WRITE_FAIL)
                                                 << int(CMD_SYNC_EXT_PARAM) << false;
    QTest::newRow("defaults, model test failed") << &W::ThreadSetDefault << int(EXEC_WRITE_FAIL)
                                                 << int(CMD_SET_DEFAULT) << true;
    QTest::newRow("run mode, model test failed") << &W::ThreadSetRunMode << -1 << int(CMD_SYNC_RUN_MODE) << true;
    QTest::newRow("upgrade, model test failed") << &W::ThreadUpdateFirmware << int(EXEC_UPGRADE_FAIL)
                                                << int(CMD_UPDATE) << true;
}

void TestWorkerHandover::jobDuringConnectRetry()
{
    // The window gives a single board's worker a job while its connect job
    // still retries: the job sends nothing, reports its own failure, and the
    // retries go on until the board is served.
    QFETCH(UsbHandleThread::StateFunction, job);
    QFETCH(int, failure);
    QFETCH(int, command);
    QFETCH(bool, openButUnknown);
    ResultRecorder recorder;
    Connected c = prepareSingle(&recorder);
    UsbHandleThread *raw = c.worker.get();
    const QString good = c.board->version();
    std::atomic<bool> retrying{true};
    if (openButUnknown) {
        // The handshake passes, the model test's version names no model; the
        // device stays open until the next attempt.
        BoardPtr board = c.board;
        connect(raw, &UsbHandleThread::SendExecuteResult, raw, [board, good, &retrying](quint8 code) {
            if (code == EXEC_RECONNECT_BEGIN)
                board->setVersion(good);
            else if (code == EXEC_RECONNECT_OPENED && retrying)
                board->setVersion(QStringLiteral("QM999_OTHER_V1"));
        }, Qt::DirectConnection);
    } else {
        BoardFaults faults;
        faults.failOpen = true;
        c.board->setFaults(faults);
    }
    startReconnect(raw);
    const int attemptCode = openButUnknown ? EXEC_RECONNECT_OPENED : EXEC_RECONNECT_BEGIN;
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(attemptCode) >= 2, kTimeoutMs);
    raw->SetState(job);
    if (failure >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count(failure) == 1, kTimeoutMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(MessageLog::countStartingWith(QStringLiteral("ThreadSetRunMode refused")) == 1,
                                 kTimeoutMs);
    QTRY_COMPARE(raw->currentJob(), &UsbHandleThread::ThreadReconnectUsb);

    // The board becomes usable: the connect job serves it.
    retrying = false;
    c.board->setVersion(good);
    c.board->clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(c.board) >= 3, kTimeoutMs);
    QVERIFY(raw->isRunning());
    for (const LoggedFrame &f : c.board->frameLog())
        QVERIFY2(f.command() != command || !f.payload().startsWith(char(1)) || command == CMD_SET_DEFAULT,
                 "the job wrote to a board it was not connected to");
    if (command == CMD_SET_DEFAULT || command == CMD_UPDATE)
        QVERIFY(!c.board->receivedCommands().contains(uint8_t(command)));
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("UsbHandleThread::ThreadDisconnectUsb :7")), 0);
    QCOMPARE(c.board->restartCount(), 0);
    raw->StopThread();
}

QTEST_MAIN(TestWorkerHandover)
#include "tst_workerhandover.moc"
