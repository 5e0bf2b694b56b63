/*
 * Changes a progress bar without an immediate repaint and limits how often a fast stream of values
 * reaches it: follow shows a value and starts a timer, later values overwrite one waiting slot,
 * and showWaiting empties it.
 */
#include "queuedbarvalue.h"

#include <QProgressBar>

void setBarValueQueued(QProgressBar *bar, int value)
{
    if (bar->value() == value)
        return;
    // Disabled updates make setValue's immediate repaint a no-op; enabling
    // them again queues an update of the bar.
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
}

PacedBarValue::PacedBarValue(QProgressBar *bar, int intervalMs)
    : QObject(bar)
    , m_bar(bar)
{
    m_interval.setSingleShot(true);
    m_interval.setInterval(intervalMs);
    connect(&m_interval, &QTimer::timeout, this, &PacedBarValue::showWaiting);
}

int PacedBarValue::target() const
{
    return m_hasWaiting ? m_waiting : m_bar->value();
}

void PacedBarValue::follow(int value)
{
    // Stored even when equal to the bar's value: with 40 shown and 45 waiting, a new 40 must
    // replace the 45.
    if (m_interval.isActive()) {
        m_waiting = value;
        m_hasWaiting = true;
        return;
    }
    if (value == m_bar->value())
        return;
    setBarValueQueued(m_bar, value);
    m_interval.start();
}

void PacedBarValue::set(int value)
{
    m_interval.stop();
    if (m_hasWaiting) {
        m_hasWaiting = false;
        setBarValueQueued(m_bar, m_waiting);
    }
    setBarValueQueued(m_bar, value);
}

void PacedBarValue::showWaiting()
{
    if (!m_hasWaiting)
        return;
    m_hasWaiting = false;
    if (m_waiting == m_bar->value())
        return;
    setBarValueQueued(m_bar, m_waiting);
    // Restarted only after a change, so a quiet interval lets the next follow show at once.
    m_interval.start();
}
