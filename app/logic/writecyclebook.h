#pragma once

#include "usbhandlethread.h"

#include <QList>
#include <QtGlobal>

#include <array>

// The write cycle's bookkeeping, without widgets or workers: the cycle
// number, which sides the current cycle waits for and which confirmed, the
// cycles whose failure was told, and per side the job last handed to its
// worker with the jobs held back until that one has reported.
//
// Why jobs are held: a worker keeps one pending job, so a job selected
// before the previous one started would replace it, and a change shown as
// saved would never reach the board. A job counts as reported at its last
// result: for a numbered job (cycle not 0) the first result carrying its
// cycle, for a job selected directly (cycle 0) one of its own result codes.
// A job that reads the board's whole configuration back over the record
// (the restore, the read-all) reports only with that read or its failure,
// and a connect job with its read (EXEC_PARAMS_READ): a job asked for
// meanwhile runs after it. ThreadSetRunMode reports nothing and ends its
// worker, so it counts as reported once selected; so do the idle jobs.
class WriteCycleBook
{
public:
    using Job = UsbHandleThread::StateFunction;

    struct Selection
    {
        quint8 side = 0;
        Job job = nullptr;
        quint16 cycle = 0;
    };

    // A new cycle waiting for the sides whose bit (1 << side) is set in
    // `sides`; the last one ends. Returns its number, never 0. A cycle that
    // `readsBack` (the restore) completes only with every side's read of
    // its board after the write (readBack): until then the controls show
    // the old values.
    quint16 beginCycle(quint8 sides, bool readsBack = false);

    // Asks to hand `job` with `cycle` to the worker of `side`. True: select
    // it now (it becomes the side's last job). False: it is held until the
    // side's last job reports, after the jobs held before it; a job already
    // held keeps its place and takes the newer cycle, since it sends the
    // record as it stands when it runs.
    bool request(quint8 side, Job job, quint16 cycle);

    // The worker of `side` was given the connect job `job` directly: it is
    // the side's last job from now on, whatever it was before.
    void connectStarted(quint8 side, Job job);

    // A result of `side` (`cycle` from its ticket). When it reports the
    // side's last job, held jobs are returned in order for selection, up to
    // and including the first that will report.
    QList<Selection> resultArrived(quint8 side, quint8 code, quint16 cycle);

    // The worker of `side` has ended its last job, whose result is still on
    // its way (the window waits for a stop and cannot take it yet): held
    // jobs are returned as resultArrived returns them. That result, when it
    // comes, still counts for its cycle.
    QList<Selection> lastJobEnded(quint8 side);

    // The worker of `side` stopped: its held jobs are dropped, and its last
    // job reports no more than it sent. `reportedCycle` is the cycle of the
    // worker's last numbered result (lastReportedCycle): a last job that
    // sent it lost nothing, that result is still to arrive. True when a
    // failure is to be told for a held job or a last job that sent nothing,
    // of a cycle told no failure yet or selected directly. Each such cycle
    // counts as told now, and with them the last job's, so its late failure
    // adds no tip. A held job that never reports (the run-mode change) saved
    // nothing: its flow tells its own end.
    bool dropSide(quint8 side, quint16 reportedCycle);

    enum class OkOutcome { Ignored, Counted, Completed };
    // An EXEC_WRITE_OK counts only for the current, open cycle; the one that
    // completes it closes it, so no later result completes it again.
    OkOutcome writeOk(quint8 side, quint16 cycle);
    enum class ReadBackOutcome {
        NotAwaited, // no read the open cycle waits for
        Counted,    // the cycle waits for more, or ended with its failure told already
        Completed,  // the last one: every board holds the change and was read back
        Incomplete, // the last one, and a board's read missed blocks: its failure is told now
    };
    // An EXEC_PARAMS_READ numbered `cycle`: counts for the open cycle that
    // reads back, from a side whose write was confirmed. The last one closes
    // the cycle.
    ReadBackOutcome readBack(quint8 side, quint16 cycle, bool complete);
    // An EXEC_WRITE_FAIL: true when it ended the current cycle.
    bool writeFail(quint16 cycle);
    // True the first time it is asked for `cycle`: one failure tip per
    // cycle, however many of its jobs fail. A failure without a cycle
    // number (0) is always told.
    bool tellFailure(quint16 cycle);
    // The time-out: true when the open cycle still waits for a side and no
    // failure of it was told (it is told now). The cycle stays open, so a
    // late confirmation still completes it. A cycle whose every write was
    // confirmed waits for its reads back, which end on their own.
    bool timeoutTellsFailure();

    quint8 expectedMask() const { return m_expected; }
    // The sides the open cycle still waits for (none once it is closed).
    quint8 unconfirmedSides() const { return m_open ? quint8(m_expected & ~m_done) : quint8(0); }
    // The number of the last cycle begun (0 before the first).
    quint16 lastCycle() const { return m_cycle; }
    bool isOpen() const { return m_open; }
    bool isBusy(quint8 side) const;
    // The job last handed to the worker of `side`, and whether `job` is
    // held for it.
    Job lastJob(quint8 side) const;
    bool holds(quint8 side, Job job) const;
    // The sides whose last job, or a job held for them, reads the board's
    // whole configuration back over the record (rereads), until its last
    // result. A connect job is not counted: it may retry for long.
    quint8 rereadingSides() const;

    // The job reports with `code` (for a job selected directly).
    static bool reportsWith(Job job, quint8 code);
    // The job never reports, so its worker is free once it is selected.
    static bool neverReports(Job job);
    // The job ends by reading the board's whole configuration again.
    static bool rereads(Job job);

private:
    struct SideState
    {
        bool busy = false;
        bool writeConfirmed = false;   // the last job's EXEC_WRITE_OK arrived
        Job job = nullptr;
        quint16 cycle = 0;
        QList<Selection> held;
    };

    bool reportsLastJob(const SideState &state, quint8 code, quint16 cycle) const;
    // The last job has reported: the held jobs up to and including the
    // first that will report become the last, in order.
    QList<Selection> releaseHeld(SideState &state);
    void makeLast(SideState &state, const Selection &selection);

    // Enough for the cycles a stopped worker or a late result can still name.
    static constexpr int kToldKept = 16;

    quint16 m_cycle = 0;
    quint8 m_expected = 0;
    quint8 m_done = 0;
    bool m_open = false;
    bool m_readsBack = false;
    quint8 m_written = 0; // reads back: the sides whose write was confirmed
    bool m_incomplete = false;
    std::array<SideState, kSideCount> m_sides{};
    std::array<quint16, kToldKept> m_told{};
    int m_toldNext = 0;
};
