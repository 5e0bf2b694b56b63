/*
 * Follows one board's role writes from ask through selected to reported. Results carry no role, so
 * m_sent must be matched to them in order.
 */
#include "rolewrites.h"

void RoleWrites::ask(quint8 role, quint8 recordRole)
{
    // Only a series' first click takes recordRole, since later the record may hold a role not yet
    // confirmed.
    if (!m_series) {
        m_series = true;
        m_known = recordRole;
    }
    m_wanted = role;
}

int RoleWrites::selected()
{
    if (m_wanted < 0)
        return -1;
    const quint8 role = quint8(m_wanted);
    m_wanted = -1;
    m_sent.append(role);
    return role;
}

RoleWrites::Report RoleWrites::reported(bool ok)
{
    Report report;
    if (m_sent.isEmpty()) {
        // No write of this board is under way: it tells nothing.
        report.known = m_known;
        return report;
    }
    const quint8 sent = m_sent.takeFirst();
    if (ok)
        m_known = sent;
    report.last = m_sent.isEmpty() && m_wanted < 0;
    report.known = m_known;
    if (report.last)
        m_series = false;
    return report;
}

void RoleWrites::reset()
{
    *this = RoleWrites();
}
