#pragma once

#include "devicechangesource.h"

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

private:
    int m_listener = 0;
};
