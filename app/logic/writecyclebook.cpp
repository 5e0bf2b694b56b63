/*
 * Keeps one numbered write cycle as bit masks of sides and, beside it, a queue of jobs for each
 * side. A caller begins a cycle, passes its number to request, then gives each result to
 * resultArrived for the queue and to writeOk, readBack or writeFail for the cycle. The two parts
 * meet in the list of told failures, which tellFailure keeps for both. No lock is taken here, so
 * calls from several threads need ordering by the caller.
 */
#include "writecyclebook.h"

#include "executeresult.h"

#include <algorithm>

namespace {

using Job = WriteCycleBook::Job;

// A new job that reports its result must be named here or in neverReports; otherwise it counts as
// silent and the next job is selected without waiting for it.
bool isWriteJob(Job job)
{
    return job == &UsbHandleThread::ThreadSetGlobalParam || job == &UsbHandleThread::ThreadSetModeParam
        || job == &UsbHandleThread::ThreadSetKeyMap || job == &UsbHandleThread::ThreadSetRgb
        || job == &UsbHandleThread::ThreadSetLightBarColor || job == &UsbHandleThread::ThreadSetSleep
        || job == &UsbHandleThread::ThreadSetTurntableLevel || job == &UsbHandleThread::ThreadSetExtParam
        || job == &UsbHandleThread::ThreadSetAllParam || job == &UsbHandleThread::ThreadSetDefault;
}

// A connect job reads the board last: its record is the board's once the
// read has reported.
bool isConnectJob(Job job)
{
    return job == &UsbHandleThread::ThreadReconnectUsb || job == &UsbHandleThread::ThreadConnectUsb;
}

} // namespace

quint16 WriteCycleBook::beginCycle(quint8 sides, bool readsBack)
{
    // After 65535 the number wraps to 0, which marks a job without a cycle, so counting goes on at
    // 1.
    if (++m_cycle == 0)
        m_cycle = 1;
    // With no side bit set, no confirmation matches, and the cycle stays open until a writeFail or
    // the next beginCycle.
    m_expected = sides & 0x3;
    m_done = 0;
    m_open = true;
    m_readsBack = readsBack;
    m_written = 0;
    m_incomplete = false;
    return m_cycle;
}

bool WriteCycleBook::request(quint8 side, Job job, quint16 cycle)
{
    if (side >= kSideCount || !job)
        return false;
    SideState &state = m_sides[side];
    if (!state.busy) {
        makeLast(state, {side, job, cycle});
        return true;
    }
    // The running job is not compared, so the same job can wait once behind itself and send what
    // changed meanwhile.
    for (Selection &held : state.held) {
        if (held.job == job) {
            held.cycle = cycle;
            return false;
        }
    }
    state.held.append({side, job, cycle});
    return false;
}

void WriteCycleBook::connectStarted(quint8 side, Job job)
{
    if (side < kSideCount && isConnectJob(job))
        makeLast(m_sides[side], {side, job, 0});
}

QList<WriteCycleBook::Selection> WriteCycleBook::resultArrived(quint8 side, quint8 code, quint16 cycle)
{
    QList<Selection> selections;
    if (side >= kSideCount)
        return selections;
    SideState &state = m_sides[side];
    // Noted before releaseHeld, whose makeLast clears the flag for the next job. A restore stays
    // busy after this code, and dropSide needs to know that its write got through.
    if (state.busy && code == EXEC_WRITE_OK && state.cycle != 0 && cycle == state.cycle)
        state.writeConfirmed = true;
    if (!state.busy || !reportsLastJob(state, code, cycle))
        return selections;
    return releaseHeld(state);
}

QList<WriteCycleBook::Selection> WriteCycleBook::lastJobEnded(quint8 side)
{
    if (side >= kSideCount || !m_sides[side].busy)
        return {};
    return releaseHeld(m_sides[side]);
}

QList<WriteCycleBook::Selection> WriteCycleBook::releaseHeld(SideState &state)
{
    QList<Selection> selections;
    state.busy = false;
    // A silent job leaves busy false, so the loop goes on. Held run-mode change, key map, RGB: the
    // first two are returned, the key map makes the side busy, and RGB stays held.
    while (!state.busy && !state.held.isEmpty()) {
        const Selection next = state.held.takeFirst();
        makeLast(state, next);
        selections.append(next);
    }
    return selections;
}

bool WriteCycleBook::dropSide(quint8 side, quint16 reportedCycle)
{
    if (side >= kSideCount)
        return false;
    SideState &state = m_sides[side];
    // Every lost cycle is marked told, so no later result tells it again. A
    // last job that sent its result before the stop lost nothing: that
    // result arrives after the stop and tells for itself, unless the stop
    // tells a failure anyway.
    bool tell = false;
    for (const Selection &held : qAsConst(state.held)) {
        if (neverReports(held.job))
            continue;
        const bool told = held.cycle == 0 || tellFailure(held.cycle);
        tell = tell || told;
    }
    // Last job of cycle 7, reportedCycle 7: alone it tells nothing. If a held job of cycle 8 tells
    // a failure, 7 is marked as well, so its late result adds no second tip.
    const bool unconfirmed = state.busy && state.cycle != 0 && !state.writeConfirmed;
    if (unconfirmed && (state.cycle != reportedCycle || tell))
        tell = tellFailure(state.cycle) || tell;
    state = SideState();
    return tell;
}

WriteCycleBook::OkOutcome WriteCycleBook::writeOk(quint8 side, quint16 cycle)
{
    // A side out of range gets no bit and so fails the mask test below.
    const quint8 bit = side < kSideCount ? quint8(1u << side) : 0;
    if (!m_open || cycle == 0 || cycle != m_cycle || !(m_expected & bit))
        return OkOutcome::Ignored;
    // For a restore the confirmation only admits the side to readBack; m_done grows there.
    if (m_readsBack) {
        m_written |= bit;
        return OkOutcome::Counted;
    }
    // Expecting both sides (3), side 0 makes m_done 1 and is counted, side 1 makes it 3 and
    // completes. A repeat from side 0 changes nothing.
    m_done |= bit;
    if (m_done != m_expected)
        return OkOutcome::Counted;
    m_open = false;
    return OkOutcome::Completed;
}

WriteCycleBook::ReadBackOutcome WriteCycleBook::readBack(quint8 side, quint16 cycle, bool complete)
{
    const quint8 bit = side < kSideCount ? quint8(1u << side) : 0;
    if (!m_open || !m_readsBack || cycle == 0 || cycle != m_cycle || !(m_written & bit) || (m_done & bit))
        return ReadBackOutcome::NotAwaited;
    m_done |= bit;
    // One incomplete read marks the whole cycle, even when the other side's later read is
    // complete.
    m_incomplete = m_incomplete || !complete;
    if (m_done != m_expected)
        return ReadBackOutcome::Counted;
    m_open = false;
    if (!m_incomplete)
        return ReadBackOutcome::Completed;
    return tellFailure(m_cycle) ? ReadBackOutcome::Incomplete : ReadBackOutcome::Counted;
}

bool WriteCycleBook::writeFail(quint16 cycle)
{
    if (!m_open || cycle == 0 || cycle != m_cycle)
        return false;
    // The first failure ends the cycle for both sides, so a later confirmation of it is ignored.
    m_open = false;
    return true;
}

bool WriteCycleBook::tellFailure(quint16 cycle)
{
    if (cycle == 0)
        return true;
    if (std::find(m_told.begin(), m_told.end(), cycle) != m_told.end())
        return false;
    // A ring of 16: the 17th told cycle overwrites the oldest, which could then be told again. The
    // initial zeros match nothing, as cycle 0 has returned above.
    m_told[size_t(m_toldNext)] = cycle;
    m_toldNext = (m_toldNext + 1) % kToldKept;
    return true;
}

bool WriteCycleBook::timeoutTellsFailure()
{
    const bool readsBackOnly = m_readsBack && (m_written & m_expected) == m_expected;
    // tellFailure comes last because it uses up the cycle's single tip; it must run only when the
    // other tests hold.
    return m_open && m_done != m_expected && !readsBackOnly && tellFailure(m_cycle);
}

bool WriteCycleBook::isBusy(quint8 side) const
{
    return side < kSideCount && m_sides[side].busy;
}

WriteCycleBook::Job WriteCycleBook::lastJob(quint8 side) const
{
    return side < kSideCount ? m_sides[side].job : nullptr;
}

bool WriteCycleBook::holds(quint8 side, Job job) const
{
    if (side >= kSideCount)
        return false;
    const QList<Selection> &held = m_sides[side].held;
    return std::any_of(held.begin(), held.end(), [job](const Selection &selection) { return selection.job == job; });
}

quint8 WriteCycleBook::rereadingSides() const
{
    quint8 sides = 0;
    for (int side = 0; side < kSideCount; ++side) {
        const SideState &state = m_sides[size_t(side)];
        bool rereading = state.busy && rereads(state.job);
        for (const Selection &held : state.held)
            rereading = rereading || rereads(held.job);
        if (rereading)
            sides |= quint8(1u << side);
    }
    return sides;
}

bool WriteCycleBook::reportsWith(Job job, quint8 code)
{
    // The restore's confirmation comes before its read-back.
    if (job == &UsbHandleThread::ThreadSetDefault)
        return code == EXEC_PARAMS_READ || code == EXEC_WRITE_FAIL;
    if (isWriteJob(job))
        return code == EXEC_WRITE_OK || code == EXEC_WRITE_FAIL;
    if (job == &UsbHandleThread::ThreadSetRunRole)
        return code == EXEC_ROLE_OK || code == EXEC_ROLE_FAIL;
    if (job == &UsbHandleThread::ThreadReadAllParam || isConnectJob(job))
        return code == EXEC_PARAMS_READ;
    if (job == &UsbHandleThread::ThreadUpdateFirmware)
        return code == EXEC_UPGRADE_OK || code == EXEC_UPGRADE_FAIL;
    return false;
}

bool WriteCycleBook::neverReports(Job job)
{
    // The run-mode change ends its worker; the idle jobs are never waited for.
    return !isWriteJob(job) && job != &UsbHandleThread::ThreadSetRunRole
        && job != &UsbHandleThread::ThreadReadAllParam && job != &UsbHandleThread::ThreadUpdateFirmware
        && !isConnectJob(job);
}

bool WriteCycleBook::rereads(Job job)
{
    return job == &UsbHandleThread::ThreadSetDefault || job == &UsbHandleThread::ThreadReadAllParam;
}

bool WriteCycleBook::reportsLastJob(const SideState &state, quint8 code, quint16 cycle) const
{
    // The live-input report carries its own sequence number where the cycle
    // would be; it never reports a job.
    if (code == EXEC_INPUT_CHANGED)
        return false;
    // A restore numbered 7 stays busy on EXEC_WRITE_OK with 7 and is released by EXEC_PARAMS_READ
    // or EXEC_WRITE_FAIL with 7.
    if (state.cycle != 0)
        return cycle == state.cycle && (!rereads(state.job) || reportsWith(state.job, code));
    return reportsWith(state.job, code);
}

void WriteCycleBook::makeLast(SideState &state, const Selection &selection)
{
    state.job = selection.job;
    state.cycle = selection.cycle;
    state.busy = !neverReports(selection.job);
    state.writeConfirmed = false;
}
