#include "simdevicechangesource.h"

#include "simulatedbus.h"

#include <QMetaObject>

SimDeviceChangeSource::SimDeviceChangeSource(QObject *parent)
    : DeviceChangeSource(parent)
{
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
    m_listener = SimulatedBus::instance().addListener([this](const QString &path, bool arrived) {
        QMetaObject::invokeMethod(
            this,
            [this, path, arrived] {
                if (arrived)
                    emit deviceArrived(path);
                else
                    emit deviceRemoved(path);
            },
            Qt::QueuedConnection);
    });
    return true;
}
