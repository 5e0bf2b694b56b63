#pragma once

#include "devicechangesource.h"

#include <QList>
#include <QMutex>
#include <QPair>

// Arrivals and removals of the simulated bus, delivered in the thread the
// source lives in (the bus reports them from whichever thread plugged or
// unplugged a board). The name is the simulated device's path.
class SimDeviceChangeSource : public DeviceChangeSource
{
    Q_OBJECT

public:
    explicit SimDeviceChangeSource(QObject *parent = nullptr);
    ~SimDeviceChangeSource() override;

    bool start() override;

signals:
    // Queued to the source's own thread, which then delivers what is pending.
    void changesPending(QPrivateSignal);

private:
    void deliverPending();

    int m_listener = 0;
    QMutex m_pendingMutex;
    QList<QPair<QString, bool>> m_pending;   // path, arrived
};
