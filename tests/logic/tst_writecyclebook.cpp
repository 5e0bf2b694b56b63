// The write cycle's bookkeeping: its numbers, what each result or time-out
// ends and tells, and the jobs it holds while a side reads back.

#include "executeresult.h"
#include "writecyclebook.h"

#include <QtTest>

namespace {

using Job = WriteCycleBook::Job;
const Job kGlobal = &UsbHandleThread::ThreadSetGlobalParam;
const Job kMode = &UsbHandleThread::ThreadSetModeParam;
const Job kKeyMap = &UsbHandleThread::ThreadSetKeyMap;
const Job kRole = &UsbHandleThread::ThreadSetRunRole;
const Job kRunMode = &UsbHandleThread::ThreadSetRunMode;
const Job kReadAll = &UsbHandleThread::ThreadReadAllParam;
const Job kRestore = &UsbHandleThread::ThreadSetDefault;
const Job kAll = &UsbHandleThread::ThreadSetAllParam;

// What one step of a write-cycle script does and what the book says.
struct Step
{
    // BeginReadBack: a cycle that reads back (the restore); Read, ReadMissing:
    // a read-back of the side, complete or not.
    enum Kind { Begin, Ok, Fail, Timeout, Tell, BeginReadBack, Read, ReadMissing } kind;
    quint8 side = 0;
    int cycleOf = 0; // Ok/Fail/Tell/Read: the cycle begun in step n (1-based); 0 a stale number
    // Ok: OkOutcome; Fail: ends the cycle (1/0); Timeout: tells a failure
    // (1/0); Tell: the failure of the cycle is still to be told (1/0);
    // Read: ReadBackOutcome.
    int expect = 0;
    quint8 sides = 0;     // Begin: the sides taking part
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestWriteCycleBook : public QObject
{
    Q_OBJECT

private slots:
    void cycleNumbersNeverZero();
    void cycleScript_data();
    void cycleScript();
    void heldJobs();
    void heldJobKeepsPlaceTakesNewerCycle();
    void rereadingJobReportsAtItsRead();
    void directJobsReportWithTheirCodes_data();
    void directJobsReportWithTheirCodes();
    void runModeNeverHolds();
    void runModeHeldBehindAnEndedJob();
    void inputReportNeverReportsAJob();
    void droppedSideLosesHeldJobs();
};

void TestWriteCycleBook::cycleNumbersNeverZero()
{
    WriteCycleBook book;
    QVERIFY(!book.isOpen());
    quint16 previous = 0;
    for (int i = 0; i < 70000; ++i) {
        const quint16 cycle = book.beginCycle(3);
        QVERIFY(cycle != 0);
        QVERIFY(cycle != previous);
        previous = cycle;
    }
    QCOMPARE(book.expectedMask(), quint8(3));
    // Nothing confirmed yet: one side's OK only counts.
    QCOMPARE(book.writeOk(0, previous), WriteCycleBook::OkOutcome::Counted);
    // Only the two sides' bits.
    book.beginCycle(0xFF);
    QCOMPARE(book.expectedMask(), quint8(3));
}

void TestWriteCycleBook::cycleScript_data()
{
    using O = WriteCycleBook::OkOutcome;
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("openAtEnd");

    QTest::newRow("both confirm, the second completes")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Ok, 0, 1, int(O::Counted)}, {Step::Ok, 1, 1, int(O::Completed)},
                       {Step::Ok, 1, 1, int(O::Ignored)}, {Step::Timeout, 0, 0, 0}}
        << false;
    QTest::newRow("side 1 alone")
        << QList<Step>{{Step::Begin, 0, 0, 0, 2}, {Step::Ok, 1, 1, int(O::Completed)}} << false;
    QTest::newRow("a refusing board ends the cycle; the other's OK completes nothing")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Fail, 0, 1, 1}, {Step::Ok, 1, 1, int(O::Ignored)},
                       {Step::Fail, 1, 1, 0}, {Step::Timeout, 0, 0, 0}}
        << false;
    QTest::newRow("a second cycle before the first's OKs")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Begin, 0, 0, 0, 3}, {Step::Ok, 0, 1, int(O::Ignored)},
                       {Step::Ok, 1, 1, int(O::Ignored)}, {Step::Timeout, 0, 0, 1}, {Step::Ok, 0, 2, int(O::Counted)},
                       {Step::Ok, 1, 2, int(O::Completed)}}
        << false;
    QTest::newRow("an earlier cycle's FAIL leaves the current one")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Begin, 0, 0, 0, 3}, {Step::Fail, 0, 1, 0},
                       {Step::Ok, 0, 2, int(O::Counted)}, {Step::Ok, 1, 2, int(O::Completed)}}
        << false;
    QTest::newRow("time-out before a late OK, which still completes")
        << QList<Step>{{Step::Begin, 0, 0, 0, 1}, {Step::Timeout, 0, 0, 1}, {Step::Ok, 0, 1, int(O::Completed)},
                       {Step::Timeout, 0, 0, 0}}
        << false;
    QTest::newRow("no board: nothing to wait for, the time-out shows nothing")
        << QList<Step>{{Step::Begin, 0, 0, 0, 0}, {Step::Timeout, 0, 0, 0}, {Step::Ok, 0, 1, int(O::Ignored)}}
        << true;
    QTest::newRow("one failure told per cycle, however many of its jobs fail")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Fail, 0, 1, 1}, {Step::Tell, 0, 1, 1},
                       {Step::Fail, 1, 1, 0}, {Step::Tell, 1, 1, 0}, {Step::Timeout, 0, 0, 0}}
        << false;
    QTest::newRow("a time-out's failure is told once")
        << QList<Step>{{Step::Begin, 0, 0, 0, 3}, {Step::Ok, 0, 1, int(O::Counted)}, {Step::Timeout, 0, 0, 1},
                       {Step::Timeout, 0, 0, 0}, {Step::Tell, 1, 1, 0}}
        << true;
    QTest::newRow("an earlier cycle's failure is told apart from the current one's")
        << QList<Step>{{Step::Begin, 0, 0, 0, 1}, {Step::Begin, 0, 0, 0, 1}, {Step::Tell, 0, 1, 1},
                       {Step::Timeout, 0, 0, 1}, {Step::Tell, 0, 2, 0}}
        << true;
    QTest::newRow("a result without a cycle number counts for none")
        << QList<Step>{{Step::Begin, 0, 0, 0, 1}, {Step::Ok, 0, 0, int(O::Ignored)}, {Step::Fail, 0, 0, 0}}
        << true;

    using R = WriteCycleBook::ReadBackOutcome;
    QTest::newRow("a restore completes with its last read-back, not its OKs")
        << QList<Step>{{Step::BeginReadBack, 0, 0, 0, 3},      {Step::Ok, 0, 1, int(O::Counted)},
                       {Step::Ok, 1, 1, int(O::Counted)},      {Step::Read, 0, 1, int(R::Counted)},
                       {Step::Read, 0, 1, int(R::NotAwaited)}, {Step::Read, 1, 1, int(R::Completed)},
                       {Step::Read, 1, 1, int(R::NotAwaited)}}
        << false;
    QTest::newRow("a read-back before its side's OK, or of another cycle, counts for none")
        << QList<Step>{{Step::BeginReadBack, 0, 0, 0, 1},
                       {Step::Read, 0, 1, int(R::NotAwaited)},
                       {Step::Ok, 0, 1, int(O::Counted)},
                       {Step::Read, 0, 0, int(R::NotAwaited)},
                       {Step::Read, 0, 1, int(R::Completed)}}
        << false;
    QTest::newRow("a write cycle awaits no read-back")
        << QList<Step>{{Step::Begin, 0, 0, 0, 1}, {Step::Read, 0, 1, int(R::NotAwaited)}, {Step::Ok, 0, 1, int(O::Completed)}}
        << false;
    QTest::newRow("a read-back that missed blocks is the restore's one failure")
        << QList<Step>{{Step::BeginReadBack, 0, 0, 0, 3},      {Step::Ok, 0, 1, int(O::Counted)},
                       {Step::Ok, 1, 1, int(O::Counted)},      {Step::ReadMissing, 1, 1, int(R::Counted)},
                       {Step::Read, 0, 1, int(R::Incomplete)}, {Step::Tell, 0, 1, 0}}
        << false;
    QTest::newRow("written everywhere, the time-out waits for the read-backs")
        << QList<Step>{{Step::BeginReadBack, 0, 0, 0, 1},
                       {Step::Ok, 0, 1, int(O::Counted)},
                       {Step::Timeout, 0, 0, 0},
                       {Step::Read, 0, 1, int(R::Completed)}}
        << false;
    QTest::newRow("a restore not yet written times out; its incomplete read-back adds nothing")
        << QList<Step>{{Step::BeginReadBack, 0, 0, 0, 1},
                       {Step::Timeout, 0, 0, 1},
                       {Step::Ok, 0, 1, int(O::Counted)},
                       {Step::ReadMissing, 0, 1, int(R::Counted)}}
        << false;
}

void TestWriteCycleBook::cycleScript()
{
    QFETCH(QList<Step>, steps);
    QFETCH(bool, openAtEnd);

    WriteCycleBook book;
    QList<quint16> cycles;   // by step index
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const quint16 cycle = step.cycleOf > 0 ? cycles.value(step.cycleOf - 1) : 0;
        switch (step.kind) {
        case Step::Begin:
        case Step::BeginReadBack:
            cycles.append(book.beginCycle(step.sides, step.kind == Step::BeginReadBack));
            continue;
        case Step::Read:
        case Step::ReadMissing:
            QCOMPARE(int(book.readBack(step.side, cycle, step.kind == Step::Read)), step.expect);
            break;
        case Step::Ok:
            QCOMPARE(int(book.writeOk(step.side, cycle)), step.expect);
            break;
        case Step::Fail:
            QCOMPARE(int(book.writeFail(cycle)), step.expect);
            break;
        case Step::Timeout:
            QCOMPARE(int(book.timeoutTellsFailure()), step.expect);
            break;
        case Step::Tell:
            QCOMPARE(int(book.tellFailure(cycle)), step.expect);
            break;
        }
        cycles.append(0);
    }
    QCOMPARE(book.isOpen(), openAtEnd);
    // A failure without a cycle number is always told.
    QVERIFY(book.tellFailure(0));
    QVERIFY(book.tellFailure(0));
}

void TestWriteCycleBook::heldJobs()
{
    WriteCycleBook book;
    const quint16 first = book.beginCycle(1);
    QVERIFY(book.request(0, kMode, first));
    QVERIFY(book.isBusy(0));
    const quint16 second = book.beginCycle(1);
    QVERIFY(!book.request(0, kGlobal, second));
    const quint16 third = book.beginCycle(1);
    QVERIFY(!book.request(0, kKeyMap, third));
    // Side 1 is free meanwhile.
    QVERIFY(book.request(1, kMode, third));

    // Another job's result or another cycle's does not free side 0.
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, second).isEmpty());
    QVERIFY(book.resultArrived(0, EXEC_PARAMS_READ, 0).isEmpty());
    // The first job's result hands over to the first held one, with its cycle.
    QList<WriteCycleBook::Selection> next = book.resultArrived(0, EXEC_WRITE_FAIL, first);
    QCOMPARE(next.size(), 1);
    QCOMPARE(next.first().side, quint8(0));
    QVERIFY(next.first().job == kGlobal);
    QCOMPARE(next.first().cycle, second);
    next = book.resultArrived(0, EXEC_WRITE_OK, second);
    QCOMPARE(next.size(), 1);
    QVERIFY(next.first().job == kKeyMap);
    QCOMPARE(next.first().cycle, third);
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, third).isEmpty());
    QVERIFY(!book.isBusy(0));
    QVERIFY(book.request(0, kMode, book.beginCycle(1)));
}

void TestWriteCycleBook::heldJobKeepsPlaceTakesNewerCycle()
{
    WriteCycleBook book;
    const quint16 first = book.beginCycle(1);
    QVERIFY(book.request(0, kKeyMap, first));
    const quint16 a = book.beginCycle(1);
    QVERIFY(!book.request(0, kGlobal, a));
    const quint16 b = book.beginCycle(1);
    QVERIFY(!book.request(0, kMode, b));
    const quint16 c = book.beginCycle(1);
    QVERIFY(!book.request(0, kGlobal, c));
    QList<WriteCycleBook::Selection> next = book.resultArrived(0, EXEC_WRITE_OK, first);
    QCOMPARE(next.size(), 1);
    QVERIFY(next.first().job == kGlobal);
    QCOMPARE(next.first().cycle, c);
    next = book.resultArrived(0, EXEC_WRITE_OK, c);
    QCOMPARE(next.size(), 1);
    QVERIFY(next.first().job == kMode);
    QCOMPARE(next.first().cycle, b);
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, b).isEmpty());
    QVERIFY(!book.isBusy(0));
}

void TestWriteCycleBook::rereadingJobReportsAtItsRead()
{
    // The restore confirms, then reads the board back over the record: the
    // side stays busy, and re-reading, until that read or a failure.
    for (const quint8 last : {quint8(EXEC_PARAMS_READ), quint8(EXEC_WRITE_FAIL)}) {
        WriteCycleBook book;
        const quint16 restore = book.beginCycle(1);
        QVERIFY(book.request(0, kRestore, restore));
        QCOMPARE(book.rereadingSides(), quint8(1));
        const quint16 global = book.beginCycle(1);
        QVERIFY(!book.request(0, kGlobal, global));
        if (last == EXEC_PARAMS_READ) {
            QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, restore).isEmpty());
            QVERIFY(book.isBusy(0));
            QCOMPARE(book.rereadingSides(), quint8(1));
            QVERIFY(book.resultArrived(0, EXEC_PARAMS_READ, global).isEmpty());
        }
        const QList<WriteCycleBook::Selection> next = book.resultArrived(0, last, restore);
        QCOMPARE(next.size(), 1);
        QVERIFY(next.first().job == kGlobal);
        QCOMPARE(book.rereadingSides(), quint8(0));
    }

    // A connect job holds what is asked of its side until its read, but
    // does not count as re-reading: it may retry for long.
    {
        WriteCycleBook book;
        book.connectStarted(0, &UsbHandleThread::ThreadReconnectUsb);
        QVERIFY(book.isBusy(0));
        const quint16 global = book.beginCycle(1);
        QVERIFY(!book.request(0, kGlobal, global));
        QCOMPARE(book.rereadingSides(), quint8(0));
        for (const quint8 code : {quint8(EXEC_RECONNECT_BEGIN), quint8(EXEC_RECONNECT_OPENED), quint8(EXEC_CONNECTED)})
            QVERIFY(book.resultArrived(0, code, 0).isEmpty());
        const QList<WriteCycleBook::Selection> next = book.resultArrived(0, EXEC_PARAMS_READ, 0);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().cycle, global);
        // Only a connect job is taken so.
        book.connectStarted(1, kGlobal);
        QVERIFY(!book.isBusy(1));
    }

    // A read-all held behind a write counts from its request on.
    WriteCycleBook book;
    QVERIFY(book.request(1, kGlobal, book.beginCycle(2)));
    QCOMPARE(book.rereadingSides(), quint8(0));
    QVERIFY(!book.request(1, kReadAll, 0));
    QCOMPARE(book.rereadingSides(), quint8(2));
    QVERIFY(WriteCycleBook::rereads(kRestore));
    QVERIFY(WriteCycleBook::rereads(kReadAll));
    QVERIFY(!WriteCycleBook::rereads(kGlobal));
}

void TestWriteCycleBook::directJobsReportWithTheirCodes_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<QList<int>>("reporting");
    QTest::newRow("role write") << 0 << QList<int>{EXEC_ROLE_OK, EXEC_ROLE_FAIL};
    QTest::newRow("read-back") << 1 << QList<int>{EXEC_PARAMS_READ};
    QTest::newRow("firmware") << 2 << QList<int>{EXEC_UPGRADE_OK, EXEC_UPGRADE_FAIL};
    QTest::newRow("restore") << 3 << QList<int>{EXEC_PARAMS_READ, EXEC_WRITE_FAIL};
}

void TestWriteCycleBook::directJobsReportWithTheirCodes()
{
    QFETCH(int, job);
    QFETCH(QList<int>, reporting);
    const Job jobs[] = {kRole, kReadAll, &UsbHandleThread::ThreadUpdateFirmware, &UsbHandleThread::ThreadSetDefault};
    const QList<int> all = {EXEC_CONNECTED,    EXEC_DISCONNECTED,  EXEC_UPGRADE_OK,    EXEC_UPGRADE_FAIL,
                            EXEC_WRITE_OK,     EXEC_PARAMS_READ,   EXEC_WRITE_FAIL,    EXEC_INPUT_CHANGED,
                            EXEC_ROLE_OK,      EXEC_ROLE_FAIL,     EXEC_BOARD_FLAGS,   EXEC_RECONNECT_BEGIN,
                            EXEC_RECONNECT_OPENED};
    for (int code : all) {
        WriteCycleBook book;
        QVERIFY(book.request(0, jobs[job], 0));
        QVERIFY(!book.request(0, kGlobal, book.beginCycle(1)));
        const bool reports = reporting.contains(code);
        QCOMPARE(book.resultArrived(0, quint8(code), 0).size(), reports ? 1 : 0);
        QCOMPARE(WriteCycleBook::reportsWith(jobs[job], quint8(code)), reports);
    }
}

void TestWriteCycleBook::runModeNeverHolds()
{
    WriteCycleBook book;
    QVERIFY(book.request(0, kRunMode, 0));
    QVERIFY(!book.isBusy(0));
    const quint16 global = book.beginCycle(1);
    QVERIFY(book.request(0, kGlobal, global));
    // Held behind a write, the run-mode change is selected and frees the
    // worker at once, so the job held after it follows in the same step.
    const quint16 c = book.beginCycle(1);
    QVERIFY(!book.request(0, kRunMode, 0));
    QVERIFY(!book.request(0, kMode, c));
    QVERIFY(WriteCycleBook::neverReports(kRunMode));
    QVERIFY(WriteCycleBook::neverReports(&UsbHandleThread::ThreadDisconnectUsb));
    QVERIFY(!WriteCycleBook::neverReports(kMode));
    const QList<WriteCycleBook::Selection> next = book.resultArrived(0, EXEC_WRITE_OK, global);
    QCOMPARE(next.size(), 2);
    QVERIFY(next.at(0).job == kRunMode);
    QVERIFY(next.at(1).job == kMode);
    QVERIFY(book.isBusy(0));
}

void TestWriteCycleBook::runModeHeldBehindAnEndedJob()
{
    // The worker ended its write while the window waits for its stop: the
    // mode held behind it is handed over then, and the write's result,
    // still queued, counts for its cycle.
    WriteCycleBook book;
    const quint16 write = book.beginCycle(1);
    QVERIFY(book.request(0, kGlobal, write));
    QVERIFY(!book.request(0, kRunMode, 0));
    QVERIFY(book.holds(0, kRunMode));
    QVERIFY(!book.holds(1, kRunMode));
    QVERIFY(book.lastJob(0) == kGlobal);
    const QList<WriteCycleBook::Selection> next = book.lastJobEnded(0);
    QCOMPARE(next.size(), 1);
    QVERIFY(next.first().job == kRunMode);
    QVERIFY(!book.holds(0, kRunMode));
    QVERIFY(!book.isBusy(0));
    QVERIFY(book.lastJobEnded(0).isEmpty());
    QVERIFY(!book.dropSide(0, write));
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, write).isEmpty());
    QCOMPARE(book.writeOk(0, write), WriteCycleBook::OkOutcome::Completed);
    QVERIFY(book.lastJobEnded(7).isEmpty());
    QVERIFY(book.lastJob(7) == nullptr);

    // A mode change dropped unsent saved nothing: the stop tells no saving
    // failure for it (its own flow tells its end).
    WriteCycleBook cut;
    const quint16 sent = cut.beginCycle(1);
    QVERIFY(cut.request(0, kGlobal, sent));
    QVERIFY(!cut.request(0, kRunMode, 0));
    QVERIFY(!cut.dropSide(0, sent));
    QVERIFY(!cut.holds(0, kRunMode));
    QVERIFY(cut.tellFailure(sent));
}

void TestWriteCycleBook::inputReportNeverReportsAJob()
{
    // A live-input report carries its sequence number where a cycle would be.
    WriteCycleBook book;
    const quint16 cycle = book.beginCycle(1);
    QVERIFY(book.request(0, kMode, cycle));
    QVERIFY(!book.request(0, kGlobal, book.beginCycle(1)));
    QVERIFY(book.resultArrived(0, EXEC_INPUT_CHANGED, cycle).isEmpty());
    QVERIFY(book.isBusy(0));
    QVERIFY(book.resultArrived(2, EXEC_WRITE_OK, cycle).isEmpty());
}

void TestWriteCycleBook::droppedSideLosesHeldJobs()
{
    WriteCycleBook book;
    QVERIFY(!book.dropSide(0, 0));

    // The running write is lost: its cycle's failure is told now, once.
    const quint16 lost = book.beginCycle(1);
    QVERIFY(book.request(0, kMode, lost));
    QVERIFY(book.dropSide(0, 0));
    QVERIFY(!book.isBusy(0));
    QVERIFY(!book.tellFailure(lost));
    QVERIFY(!book.timeoutTellsFailure());

    // A write that confirmed loses nothing.
    const quint16 done = book.beginCycle(1);
    QVERIFY(book.request(0, kMode, done));
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, done).isEmpty());
    QVERIFY(!book.dropSide(0, 0));

    // A running write and a held one: one drop tells both cycles.
    const quint16 running = book.beginCycle(1);
    QVERIFY(book.request(0, kMode, running));
    const quint16 held = book.beginCycle(1);
    QVERIFY(!book.request(0, kGlobal, held));
    QVERIFY(book.dropSide(0, 0));
    QVERIFY(!book.tellFailure(running));
    QVERIFY(!book.tellFailure(held));
    // Nothing held survives: the side is free, and a result of the old job
    // hands over nothing.
    QVERIFY(book.request(0, kKeyMap, book.beginCycle(1)));
    QVERIFY(book.resultArrived(0, EXEC_WRITE_OK, running).isEmpty());
    QVERIFY(book.isBusy(0));

    // Told already: a drop of that cycle says nothing more.
    WriteCycleBook told;
    const quint16 failed = told.beginCycle(1);
    QVERIFY(told.request(0, kMode, failed));
    QVERIFY(told.tellFailure(failed));
    QVERIFY(!told.dropSide(0, 0));

    // A job selected directly that was held is told as before.
    WriteCycleBook direct;
    QVERIFY(direct.request(0, kRole, 0));
    QVERIFY(!direct.request(0, kReadAll, 0));
    QVERIFY(direct.dropSide(0, 0));

    // Results sent before the stop arrive after it: a write that sent one
    // lost nothing, its result completes or fails its cycle.
    WriteCycleBook late;
    const quint16 both = late.beginCycle(3);
    QVERIFY(late.request(0, kAll, both));
    QVERIFY(late.request(1, kAll, both));
    QVERIFY(late.resultArrived(0, EXEC_WRITE_OK, both).isEmpty());
    QCOMPARE(late.writeOk(0, both), WriteCycleBook::OkOutcome::Counted);
    QVERIFY(!late.dropSide(1, both));
    QVERIFY(!late.isBusy(1));
    QVERIFY(late.resultArrived(1, EXEC_WRITE_OK, both).isEmpty());
    QCOMPARE(late.writeOk(1, both), WriteCycleBook::OkOutcome::Completed);
    const quint16 failing = late.beginCycle(1);
    QVERIFY(late.request(0, kAll, failing));
    QVERIFY(!late.dropSide(0, failing));
    QVERIFY(late.resultArrived(0, EXEC_WRITE_FAIL, failing).isEmpty());
    QVERIFY(late.writeFail(failing));
    QVERIFY(late.tellFailure(failing));
    // With a held job lost, the stop's one tip covers the write's late failure.
    const quint16 cut = late.beginCycle(1);
    QVERIFY(late.request(0, kMode, cut));
    const quint16 dropped = late.beginCycle(1);
    QVERIFY(!late.request(0, kGlobal, dropped));
    QVERIFY(late.dropSide(0, cut));
    QVERIFY(!late.tellFailure(cut));
    QVERIFY(!late.tellFailure(dropped));
    // A result of an earlier cycle says nothing of the last job.
    const quint16 unsent = late.beginCycle(1);
    QVERIFY(late.request(0, kAll, unsent));
    QVERIFY(late.dropSide(0, failing));
    QVERIFY(!late.tellFailure(unsent));

    // A restore that confirmed, dropped during its read-back.
    WriteCycleBook restore;
    const quint16 restored = restore.beginCycle(1);
    QVERIFY(restore.request(0, kRestore, restored));
    QVERIFY(restore.resultArrived(0, EXEC_WRITE_OK, restored).isEmpty());
    QVERIFY(!restore.dropSide(0, 0));
    QCOMPARE(restore.rereadingSides(), quint8(0));

    QVERIFY(!book.dropSide(7, 0));
}

QTEST_GUILESS_MAIN(TestWriteCycleBook)
#include "tst_writecyclebook.moc"
