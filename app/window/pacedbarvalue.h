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
//
// Between its repaint and the interval's end the bar's updates are off, and
// a paint of the window leaves out a bar whose updates are off: the bar
// should be opaque (OpaqueOverParent), so that such a paint keeps the bar's
// last picture instead of painting the widgets beneath over it.
class PacedBarValue : public QObject
{
public:
    PacedBarValue(QProgressBar *bar, int intervalMs);

    void follow(int value);
    // At once, with a repaint of its own.
    void set(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void intervalEnded();

    QProgressBar *m_bar;
    QTimer m_interval;
    // The interval's repaint has been painted: further changes wait.
    bool m_paintedInInterval = false;
    bool m_changedInInterval = false;
};
