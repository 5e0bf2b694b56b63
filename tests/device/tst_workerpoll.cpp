// The idle poll as a job against simulated boards: reports, hold count,
// board flags, failures and the factory board. The bookkeeping itself is
// tabled in tst_liveinput.

#include "liveinputtracker.h"
#include "workertestsupport.h"

using namespace WorkerTest;

namespace {

// The QTRY waits end as soon as their condition holds, so this bound costs time only when a check
// fails.
constexpr int kTimeoutMs = 20000;

// Returns with the connect started, not finished, so a caller first waits for a result code before
// it looks at the worker. The tests declare the recorder before the Connected, so it is destroyed
// after the worker that reports to it.
Connected serve(DeviceKind kind, ResultRecorder *recorder)
{
    Connected s = prepareBoard(kind, recorder);
    startReconnect(s.worker.get());
    return s;
}

// Reads the whole buffer, not just the bytes a board replies with. The worker's poll writes it
// from another thread, so the lock is held until the return value is built.
QByteArray liveInputOf(UsbHandleThread *w)
{
    QMutexLocker lock(&w->ioMutex);
    return bytes(w->liveInput, DeviceConfigRecord::kLiveInputSize);
}

uint32_t holdCountOf(UsbHandleThread *w)
{
    QMutexLocker lock(&w->ioMutex);
    return w->turntableHoldCount;
}

} // namespace

class TestWorkerPoll : public WorkerTestCase
{
    Q_OBJECT

private slots:
    void firstPollReports();
    void changeBeyondByte31IsNotReported();
    void holdCountFollowsTurntable();
    void boardFlags_data();
    void boardFlags();
    void windowPowerChangeIsKept();
    void failedPollsAreLoggedAndKeepInput();
    void supplyReadingSurvivesJobsAndNotReconnects();
    void factoryBoardLost();
    void factoryBoardSurvivesOneFailedVersionPoll();
};

void TestWorkerPoll::firstPollReports()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    const QByteArray live = liveInputOf(s.worker.get());
    const std::array<uint8_t, 61> board = s.board->liveInput();
    QCOMPARE(live.left(61), bytes(board.data(), 61));
    // Beyond the 61-byte reply the poll's start fill stays.
    QCOMPARE(live.mid(61), QByteArray(DeviceConfigRecord::kLiveInputSize - 61, char(0xFF)));
    // A fresh record holds 1 here, so 0 shows that the start of the poll has cleared it.
    QCOMPARE(s.worker->boardFlagSyncOff, uint8_t(0));
    s.worker->StopThread();
}

void TestWorkerPoll::changeBeyondByte31IsNotReported()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    s.board->setSupplyReading(0x1234);
    // The reading travels low byte first: 0x1234 puts 0x34 at byte 41. Seeing it there proves the
    // change reached the worker's live input, so the missing report below is not just a late poll.
    QTRY_VERIFY_WITH_TIMEOUT(uint8_t(liveInputOf(s.worker.get()).at(41)) == 0x34, kTimeoutMs);
    // Three further polls give a wrong report time to be made, and processEvents then delivers
    // what is still queued. Without both, the count of 1 could be checked too early.
    const int polls = pollCount(s.board);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(s.board) >= polls + 3, kTimeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(recorder.count(EXEC_INPUT_CHANGED), 1);

    // The counter-check: a key change is still reported, so the count stayed at 1 because of where
    // the byte lies and not because reporting had stopped.
    s.board->setKey(5, true);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 2, kTimeoutMs);
    s.worker->StopThread();
}

void TestWorkerPoll::holdCountFollowsTurntable()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_SINGLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    s.board->setTurntable(2, 100);
    QTRY_COMPARE_WITH_TIMEOUT(holdCountOf(s.worker.get()), 5u, kTimeoutMs);
    // Two more polls with the turntable unchanged must leave the count at 5. This rules out a
    // count that merely passed 5 on its way up when the wait above looked at it.
    const int polls = pollCount(s.board);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(s.board) >= polls + 2, kTimeoutMs);
    QCOMPARE(holdCountOf(s.worker.get()), 5u);
    s.board->setTurntable(0, 100);
    QTRY_COMPARE_WITH_TIMEOUT(holdCountOf(s.worker.get()), 0u, kTimeoutMs);
    s.worker->StopThread();
}

void TestWorkerPoll::boardFlags_data()
{
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<bool>("reported");
    QTest::newRow("double") << DEV_DOUBLE << false;
    QTest::newRow("plus") << DEV_KESTRELVOX_PLUS << true;
    QTest::newRow("entry") << DEV_KESTRELVOX_ENTRY << true;
    QTest::newRow("single") << DEV_SINGLE << false;
}

// Changes the turntable light byte in the board's live input and checks whether the worker takes
// it over. On a kind marked as reported the record follows and one result is sent; on the others
// the byte arrives in the live input but the record keeps its value.
void TestWorkerPoll::boardFlags()
{
    QFETCH(DeviceKind, kind);
    QFETCH(bool, reported);
    ResultRecorder recorder;
    Connected s = serve(kind, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    uint8_t turntableBefore, buttonBefore;
    {
        QMutexLocker lock(&s.worker->ioMutex);
        turntableBefore = s.worker->turntableLightPower;
        buttonBefore = s.worker->buttonLightPower;
    }
    // The user switches the turntable light on the board itself; on every
    // kind byte 39 then differs from the record, so only the kind decides.
    const uint8_t switched = turntableBefore == 0 ? 1 : 0;
    // Two ways to get the same byte to the worker: through the board's own light state, or, for
    // the kinds that do not report it, written straight into the live input. The wait below on
    // byte 39 serves both.
    if (reported)
        s.board->setLightPower(switched, buttonBefore);
    else
        s.board->setLiveInputByte(LiveInputTracker::kTurntablePowerByte, switched);
    QTRY_VERIFY_WITH_TIMEOUT(uint8_t(liveInputOf(s.worker.get()).at(39)) == switched, kTimeoutMs);
    const int polls = pollCount(s.board);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(s.board) >= polls + 3, kTimeoutMs);
    QCoreApplication::processEvents();

    // Several polls have carried the switched byte by now, yet the result is expected once: it
    // follows the change, not the poll.
    QCOMPARE(recorder.count(EXEC_BOARD_FLAGS), reported ? 1 : 0);
    QMutexLocker lock(&s.worker->ioMutex);
    QCOMPARE(s.worker->turntableLightPower, reported ? switched : turntableBefore);
    QCOMPARE(s.worker->buttonLightPower, buttonBefore);
    // Released before the stop, because the worker takes the same lock and might need it on its
    // way to the end.
    lock.unlock();
    s.worker->StopThread();
}

void TestWorkerPoll::windowPowerChangeIsKept()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_KESTRELVOX_PLUS, &recorder);
    UsbHandleThread *w = s.worker.get();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    {
        // The window switches the turntable light off, the write job is not
        // sent yet: the board still reports it on, and even toggles it.
        QMutexLocker lock(&w->ioMutex);
        // Both fields change under one lock. Were the light power set first and the lock dropped,
        // a poll in between could put the board's value back before the flag held it off.
        w->boardFlagSyncOff = 1;
        w->turntableLightPower = 0;
    }
    s.board->setLightPower(1, 0);
    QTRY_VERIFY_WITH_TIMEOUT(uint8_t(liveInputOf(w).at(40)) == 0, kTimeoutMs);
    const int polls = pollCount(s.board);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(s.board) >= polls + 3, kTimeoutMs);
    QCoreApplication::processEvents();
    QCOMPARE(recorder.count(EXEC_BOARD_FLAGS), 0);
    {
        QMutexLocker lock(&w->ioMutex);
        QCOMPARE(w->turntableLightPower, uint8_t(0));
        // The window touched the turntable light alone, but the flag covers both bytes: the board
        // now sends 0 for the buttons and the record still keeps 1.
        QCOMPARE(w->buttonLightPower, uint8_t(1));
        QCOMPARE(w->boardFlagSyncOff, uint8_t(1));
    }

    // When the poll starts again (after a job, here a read-back, which also
    // reads the bytes) the board's bytes are taken again.
    w->SetState(&UsbHandleThread::ThreadReadAllParam);
    // The first of the two is the connect's own read-all, the second the read-back just selected.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 2, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollCount(s.board) >= polls + 6, kTimeoutMs);
    {
        QMutexLocker lock(&w->ioMutex);
        QCOMPARE(w->boardFlagSyncOff, uint8_t(0));
        QCOMPARE(w->turntableLightPower, uint8_t(1));
        QCOMPARE(w->buttonLightPower, uint8_t(0));
    }
    // With the flag cleared the sync works again: the turntable light goes from 1 to 0 on the
    // board and is now reported.
    s.board->setLightPower(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_BOARD_FLAGS) == 1, kTimeoutMs);
    w->StopThread();
}

void TestWorkerPoll::failedPollsAreLoggedAndKeepInput()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_DOUBLE, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_INPUT_CHANGED) == 1, kTimeoutMs);
    const QByteArray before = liveInputOf(s.worker.get());
    ReplyFault silent;
    silent.noReply = true;
    s.board->setReplyFault(CMD_POLL_INPUT, silent);
    s.board->setKey(0, true);   // never seen: the board does not answer
    const QString line = QStringLiteral("UsbHandleThread::ThreadDisconnectUsb :7 0");
    // Waiting for a second line shows that the poll goes on after a failed one. The checks below
    // then hold for repeated failures: input unchanged, worker running, still connected, no loss
    // reported.
    QTRY_VERIFY_WITH_TIMEOUT(MessageLog::count(line) >= 2, kTimeoutMs);
    QCOMPARE(liveInputOf(s.worker.get()), before);
    QVERIFY(s.worker->isRunning());
    QCOMPARE(int(s.worker->isConnected), 1);
    QCOMPARE(recorder.count(EXEC_DISCONNECTED), 0);
    s.worker->StopThread();
}

// Follows the reading through a job and a new connection. Silencing the poll keeps the worker in
// the state just after a poll start, which a normal reply would overwrite at once.
void TestWorkerPoll::supplyReadingSurvivesJobsAndNotReconnects()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_DOUBLE, &recorder);
    UsbHandleThread *w = s.worker.get();
    const auto reading = [w] {
        QMutexLocker lock(&w->ioMutex);
        return int(w->supplyReading);
    };
    s.board->setSupplyReading(1600);
    QTRY_COMPARE_WITH_TIMEOUT(reading(), 1600, kTimeoutMs);

    // A job in between: the poll starts again with its 0xFF fill, the
    // reading stays the board's.
    ReplyFault silent;
    silent.noReply = true;
    s.board->setReplyFault(CMD_POLL_INPUT, silent);
    w->SetState(&UsbHandleThread::ThreadSetSleep);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(EXEC_WRITE_OK), 1, kTimeoutMs);
    // 1600 is 0x0640, so the board's own byte 41 was 0x40. 0xFF can therefore not be left over
    // from the last reply; it is the fill of the restarted poll.
    QTRY_VERIFY_WITH_TIMEOUT(uint8_t(liveInputOf(w).at(41)) == 0xFF, kTimeoutMs);
    QCOMPARE(reading(), 1600);

    // A new connection begins without a reading until the board sends one.
    w->StopThread();
    // The poll is still silenced here, so the new connection reads its parameters but gets no live
    // input. That makes the 0 below stable until the faults are cleared.
    startReconnect(w);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ), 2, kTimeoutMs);
    QCOMPARE(reading(), 0);
    s.board->clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(reading(), 1600, kTimeoutMs);
    w->StopThread();
}

void TestWorkerPoll::factoryBoardLost()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_FACTORY, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    SimulatedBus::instance().unplug(s.board);
    // The worker ends by itself after reporting the loss once.
    QVERIFY(s.worker->wait(kTimeoutMs));
    // QThread::wait blocks without running the event loop, so results queued for this thread are
    // delivered only now.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.count(EXEC_DISCONNECTED), 1);
    QCOMPARE(recorder.codes().last(), int(EXEC_DISCONNECTED));
    QCOMPARE(int(s.worker->isConnected), 0);
    QCOMPARE(int(s.worker->isLinked), 0);
}

void TestWorkerPoll::factoryBoardSurvivesOneFailedVersionPoll()
{
    ResultRecorder recorder;
    Connected s = serve(DEV_FACTORY, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    QByteArray version;
    {
        // The factory board's poll rewrites the text under the lock.
        QMutexLocker lock(&s.worker->ioMutex);
        version = QByteArray(s.worker->firmwareVersion);
    }
    QVERIFY(version.contains("QM410_Z7FACTORY"));

    // One version poll goes unanswered.
    BoardFaults faults;
    // Frames are numbered from 1 over the board's whole log. With 10 frames logged, number 12 is
    // refused, which leaves room for one frame to slip in before the fault is set.
    faults.refuseCommandNumber = s.board->frameLog().size() + 2;
    s.board->setFaults(faults);
    // Three frames past the refused one, 15 in that example, prove that the worker kept asking
    // after the failure.
    QTRY_VERIFY_WITH_TIMEOUT(s.board->frameLog().size() >= faults.refuseCommandNumber + 3, kTimeoutMs);

    // Still a factory board, still polled for its version, not lost.
    QVERIFY(!s.board->receivedCommands().contains(CMD_POLL_INPUT));
    {
        QMutexLocker lock(&s.worker->ioMutex);
        QCOMPARE(QByteArray(s.worker->firmwareVersion), version);
    }
    QVERIFY(s.worker->isRunning());
    QCOMPARE(recorder.count(EXEC_DISCONNECTED), 0);
    s.worker->StopThread();
}

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included here; otherwise
// the meta-object would be undefined at link time.
QTEST_MAIN(TestWorkerPoll)
#include "tst_workerpoll.moc"
