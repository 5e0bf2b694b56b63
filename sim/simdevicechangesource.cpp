#include "simdevicechangesource.h"

#include "simulatedbus.h"

#include <QMutexLocker>

SimDeviceChangeSource::SimDeviceChangeSource(QObject *parent)
    : DeviceChangeSource(parent)
{
    connect(this, &SimDeviceChangeSource::changesPending, this, &SimDeviceChangeSource::deliverPending,
            Qt::QueuedConnection);
}

SimDeviceChangeSource::~SimDeviceChangeSource()
{
    // The bus holds its listener lock while it calls out, so no call is
    // still running once this returns; events already posted die with us.
    if (m_listener)
        SimulatedBus::instance().removeListener(m_listener);
}

bool SimDeviceChangeSource::start()
{
    if (m_listener)
        return true;
    // The change crosses threads under a mutex and a signal without
    // arguments only wakes this thread, so nothing the bus's thread made is
    // read here without that lock (a posted functor would be).
    m_listener = SimulatedBus::instance().addListener([this](const QString &path, bool arrived) {
        {
            QMutexLocker lock(&m_pendingMutex);
            m_pending.append({path, arrived});
        }
        emit changesPending(QPrivateSignal());
    });
    return true;
}

void SimDeviceChangeSource::deliverPending()
{
    QList<QPair<QString, bool>> changes;
    {
        QMutexLocker lock(&m_pendingMutex);
        changes.swap(m_pending);
    }
    for (const auto &change : qAsConst(changes)) {
        if (change.second)
            emit deviceArrived(change.first);
        else
            emit deviceRemoved(change.first);
    }
}
