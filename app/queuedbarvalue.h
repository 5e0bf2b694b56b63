#pragma once

class QProgressBar;

// Sets a progress bar's value with a queued repaint. QProgressBar::setValue
// repaints the bar at once, and a bar that is not opaque repaints every
// widget beneath it with it (group box, title, tab page, window), once per
// bar and per change; queued, the change joins the others of the same
// report in one paint of the window.
void setBarValueQueued(QProgressBar *bar, int value);
