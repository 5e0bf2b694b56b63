#pragma once

#include <QObject>
#include <QTimer>

class QProgressBar;

// Sets a progress bar's value with a queued repaint. QProgressBar::setValue
// repaints the bar at once, and a bar that is not opaque repaints every
// widget beneath it with it (group box, title, tab page, window), once per
// bar and per change; queued, the change joins the others of the same
// report in one paint of the window.
void setBarValueQueued(QProgressBar *bar, int value);

// A bar that follows reports faster than a screen shows them (a flash's,
// about 1000 a second from two boards): the value is always set at once,
// but after one repaint the bar asks for the next only when an interval has
// passed, so it is repainted at most once an interval and always shows the
// newest value within one.
class PacedBarValue : public QObject
{
public:
    PacedBarValue(QProgressBar *bar, int intervalMs);

    void follow(int value);
    // At once, with a repaint of its own.
    void set(int value);

private:
    void intervalEnded();

    QProgressBar *m_bar;
    QTimer m_interval;
    bool m_changedInInterval = false;
};
