#pragma once

#include "devicechangesource.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

// USB device arrival and removal from udev, read in the thread the source
// lives in (the GUI thread). "add" is an arrival, "remove" a removal; the
// other actions (bind, change, ...) are not reported.
class UdevDeviceChangeSource : public DeviceChangeSource
{
    Q_OBJECT

public:
    explicit UdevDeviceChangeSource(QObject *parent = nullptr);
    ~UdevDeviceChangeSource() override;

    bool start() override;

private:
    void readEvents();
    void release();

    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
