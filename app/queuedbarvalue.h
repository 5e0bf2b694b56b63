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
// about 1000 a second from two boards): a value after a still interval is
// shown at once, the newest of those that follow when the interval ends, so
// the bar is repainted at most once an interval and always ends on the
// newest value.
class PacedBarValue : public QObject
{
public:
    PacedBarValue(QProgressBar *bar, int intervalMs);

    // The value the bar shows or is about to show.
    int target() const;
    void follow(int value);
    // At once, after any value still waiting.
    void set(int value);

private:
    void showWaiting();

    QProgressBar *m_bar;
    QTimer m_interval;
    int m_waiting = 0;
    bool m_hasWaiting = false;
};
