#pragma once

#include <QList>
#include <QtGlobal>

// The role writes of one board, without widgets: the role the board holds
// as far as the results of the writes tell, the roles of the writes handed
// to its worker that have not reported, in order, and the role of the
// latest click whose write still waits behind another job.
//
// Why: a click while a write is on its way is held (see WriteCycleBook),
// and the held write sends the record as it stands when it is selected. So
// the record takes a click's role only then, and a write in flight sends
// the role it was selected with. The clicks of one series are one answer:
// a write that a later click follows says nothing, and the series ends
// with the board in the last click's role, or, when the last write fails,
// in the role the earlier results left it in, shown and told as such.
class RoleWrites
{
public:
    // A click (or a procedure step) asks for `role`; `recordRole` is the
    // role the record holds, the board's own when no write is under way.
    void ask(quint8 role, quint8 recordRole);
    // The worker is given the role write now: the role to store into the
    // record for it, or -1 when nothing was asked (the record stays).
    int selected();

    struct Report
    {
        bool last = false; // no write follows: the series ends here
        quint8 known = 0;  // the role the board holds as far as is known
    };
    // The result of the oldest write under way (ok: EXEC_ROLE_OK).
    Report reported(bool ok);

    // The worker stopped: what it had not reported is lost; the next read
    // tells the role.
    void reset();

    bool underWay() const { return m_series; }
    quint8 known() const { return m_known; }

private:
    bool m_series = false;
    quint8 m_known = 0;
    QList<quint8> m_sent;
    int m_wanted = -1;
};
