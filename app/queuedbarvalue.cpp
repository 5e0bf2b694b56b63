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
