#include "pacedbarvalue.h"

#include <QEvent>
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
    connect(&m_interval, &QTimer::timeout, this, &PacedBarValue::intervalEnded);
    bar->installEventFilter(this);
}

void PacedBarValue::follow(int value)
{
    if (value == m_bar->value())
        return;
    if (!m_interval.isActive()) {
        setBarValueQueued(m_bar, value);
        m_paintedInInterval = false;
        m_changedInInterval = false;
        m_interval.start();
        return;
    }
    if (!m_paintedInInterval) {
        // The interval's repaint is still to come and takes this value.
        setBarValueQueued(m_bar, value);
        return;
    }
    // Painted: updates stay off until the interval ends. They go off only
    // now, after the paint, so that the paint drew the bar.
    if (m_bar->updatesEnabled())
        m_bar->setUpdatesEnabled(false);
    m_bar->setValue(value);
    m_changedInInterval = true;
}

void PacedBarValue::set(int value)
{
    m_interval.stop();
    m_bar->setUpdatesEnabled(true);
    setBarValueQueued(m_bar, value);
}

bool PacedBarValue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::Paint && m_interval.isActive())
        m_paintedInInterval = true;
    return false;
}

void PacedBarValue::intervalEnded()
{
    // Updates go on again; with a change since the paint, that queues the
    // repaint of the newest value, the next interval's.
    m_bar->setUpdatesEnabled(true);
    if (!m_changedInInterval)
        return;
    m_paintedInInterval = false;
    m_changedInInterval = false;
    m_interval.start();
}
