#include "firstpaintreport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

void FirstPaintReport::installIfRequested(QWidget *window)
{
    if (qEnvironmentVariableIntValue(kVariable) == 1)
        install(window);
}

void FirstPaintReport::install(QWidget *window)
{
    new FirstPaintReport(window);
}

FirstPaintReport::FirstPaintReport(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Paint events go to whichever widgets are exposed, not necessarily to
    // the window itself, so the whole application is watched until one came.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintReport::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() && m_window
        && static_cast<QWidget *>(watched)->window() == m_window) {
        m_seen = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Reported once this painting pass (and its flush) is over.
        QTimer::singleShot(0, this, &FirstPaintReport::report);
    }
    return false;
}

void FirstPaintReport::windowConnected(QWidget *window)
{
    if (!window)
        return;
    if (auto *watcher = window->findChild<FirstPaintReport *>(QString(), Qt::FindDirectChildrenOnly))
        watcher->reportConnected();
}

void FirstPaintReport::report()
{
    std::printf("%s\n", kLine);
    std::fflush(stdout);
    m_painted = true;
    if (m_connected)
        reportConnected();
}

void FirstPaintReport::reportConnected()
{
    m_connected = true;
    if (!m_painted || m_connectedReported)
        return;
    m_connectedReported = true;
    std::printf("%s\n", kConnectedLine);
    std::fflush(stdout);
}
