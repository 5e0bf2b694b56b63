#include "writecyclebook.h"

#include "executeresult.h"

namespace {

using Job = WriteCycleBook::Job;

bool isWriteJob(Job job)
{
    return job == &UsbHandleThread::ThreadSetGlobalParam || job == &UsbHandleThread::ThreadSetModeParam
        || job == &UsbHandleThread::ThreadSetKeyMap || job == &UsbHandleThread::ThreadSetRgb
        || job == &UsbHandleThread::ThreadSetLightBarColor || job == &UsbHandleThread::ThreadSetSleep
        || job == &UsbHandleThread::ThreadSetTurntableLevel || job == &UsbHandleThread::ThreadSetExtParam
        || job == &UsbHandleThread::ThreadSetAllParam || job == &UsbHandleThread::ThreadSetDefault;
}

} // namespace

quint16 WriteCycleBook::beginCycle(quint8 sides)
{
    if (++m_cycle == 0)
        m_cycle = 1;
    m_expected = sides & 0x3;
    m_done = 0;
    m_open = true;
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
    for (Selection &held : state.held) {
        if (held.job == job) {
            held.cycle = cycle;
            return false;
        }
    }
    state.held.append({side, job, cycle});
    return false;
}

QList<WriteCycleBook::Selection> WriteCycleBook::resultArrived(quint8 side, quint8 code, quint16 cycle)
{
    QList<Selection> selections;
    if (side >= kSideCount)
        return selections;
    SideState &state = m_sides[side];
    if (!state.busy || !reportsLastJob(state, code, cycle))
        return selections;
    state.busy = false;
    while (!state.busy && !state.held.isEmpty()) {
        const Selection next = state.held.takeFirst();
        makeLast(state, next);
        selections.append(next);
    }
    return selections;
}

bool WriteCycleBook::dropSide(quint8 side)
{
    if (side >= kSideCount)
        return false;
    SideState &state = m_sides[side];
    const bool hadHeld = !state.held.isEmpty();
    state = SideState();
    return hadHeld;
}

WriteCycleBook::OkOutcome WriteCycleBook::writeOk(quint8 side, quint16 cycle)
{
    const quint8 bit = side < kSideCount ? quint8(1u << side) : 0;
    if (!m_open || cycle == 0 || cycle != m_cycle || !(m_expected & bit))
        return OkOutcome::Ignored;
    m_done |= bit;
    if (m_done != m_expected)
        return OkOutcome::Counted;
    m_open = false;
    return OkOutcome::Completed;
}

bool WriteCycleBook::writeFail(quint16 cycle)
{
    if (!m_open || cycle == 0 || cycle != m_cycle)
        return false;
    m_open = false;
    return true;
}

bool WriteCycleBook::timeoutShowsFailure() const
{
    return m_open && m_done != m_expected;
}

bool WriteCycleBook::isBusy(quint8 side) const
{
    return side < kSideCount && m_sides[side].busy;
}

QList<WriteCycleBook::Selection> WriteCycleBook::heldJobs(quint8 side) const
{
    return side < kSideCount ? m_sides[side].held : QList<Selection>();
}

bool WriteCycleBook::reportsWith(Job job, quint8 code)
{
    if (isWriteJob(job))
        return code == EXEC_WRITE_OK || code == EXEC_WRITE_FAIL;
    if (job == &UsbHandleThread::ThreadSetRunRole)
        return code == EXEC_ROLE_OK || code == EXEC_ROLE_FAIL;
    if (job == &UsbHandleThread::ThreadReadAllParam)
        return code == EXEC_PARAMS_READ;
    if (job == &UsbHandleThread::ThreadUpdateFirmware)
        return code == EXEC_UPGRADE_OK || code == EXEC_UPGRADE_FAIL;
    return false;
}

bool WriteCycleBook::neverReports(Job job)
{
    // The run-mode change ends its worker; the connection and idle jobs are
    // never waited for here.
    return !isWriteJob(job) && job != &UsbHandleThread::ThreadSetRunRole
        && job != &UsbHandleThread::ThreadReadAllParam && job != &UsbHandleThread::ThreadUpdateFirmware;
}

bool WriteCycleBook::reportsLastJob(const SideState &state, quint8 code, quint16 cycle) const
{
    // The live-input report carries its own sequence number where the cycle
    // would be; it never reports a job.
    if (code == EXEC_INPUT_CHANGED)
        return false;
    if (state.cycle != 0)
        return cycle == state.cycle;
    return reportsWith(state.job, code);
}

void WriteCycleBook::makeLast(SideState &state, const Selection &selection)
{
    state.job = selection.job;
    state.cycle = selection.cycle;
    state.busy = !neverReports(selection.job);
}
