#include "waitloop.h"

#include <QEventLoop>
#include <QList>
#include <QTimer>

namespace {

struct ActiveWait
{
    QEventLoop *loop = nullptr;
    bool interrupted = false;
};

QList<ActiveWait *> &activeWaits()
{
    static QList<ActiveWait *> waits;
    return waits;
}

} // namespace

WaitLoop::Result WaitLoop::waitWhile(const std::function<bool()> &condition)
{
    if (!condition())
        return Ended;

    QEventLoop loop;
    ActiveWait wait;
    wait.loop = &loop;
    bool ended = false;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!ended && !condition()) {
            ended = true;
            loop.quit();
        }
    });
    tick.start();

    activeWaits().append(&wait);
    // Returns at once when the application is already quitting: the loop
    // never ran our quit, so that counts as an interruption.
    loop.exec();
    activeWaits().removeOne(&wait);
    return ended && !wait.interrupted ? Ended : Interrupted;
}

void WaitLoop::interruptAll()
{
    for (ActiveWait *wait : qAsConst(activeWaits())) {
        wait->interrupted = true;
        wait->loop->quit();
    }
}
