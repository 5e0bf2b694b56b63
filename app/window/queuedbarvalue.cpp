#include "queuedbarvalue_p.h"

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
}

void PacedBarValue::follow(int value)
{
    if (value == m_bar->value())
        return;
    if (m_interval.isActive()) {
        // Updates stay off until the interval ends; a paint of the window
        // meanwhile still draws the bar as it is.
        m_bar->setValue(value);
        m_changedInInterval = true;
        return;
    }
    setBarValueQueued(m_bar, value);
    m_bar->setUpdatesEnabled(false);
    m_changedInInterval = false;
    m_interval.start();
}

void PacedBarValue::set(int value)
{
    m_interval.stop();
    m_bar->setUpdatesEnabled(true);
    setBarValueQueued(m_bar, value);
}

void PacedBarValue::intervalEnded()
{
    // Enabling updates queues a repaint with the newest value.
    m_bar->setUpdatesEnabled(true);
    if (!m_changedInInterval)
        return;
    m_bar->setUpdatesEnabled(false);
    m_changedInInterval = false;
    m_interval.start();
}
