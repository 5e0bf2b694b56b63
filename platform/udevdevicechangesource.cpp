/*
 * Turns udev's USB events into arrival and removal signals. start() opens a netlink monitor and a
 * notifier on its socket, the event loop then calls readEvents() when data is waiting, and
 * release() undoes it all.
 */
#include "udevdevicechangesource.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

UdevDeviceChangeSource::UdevDeviceChangeSource(QObject *parent)
    : DeviceChangeSource(parent)
{
}

UdevDeviceChangeSource::~UdevDeviceChangeSource()
{
    release();
}

bool UdevDeviceChangeSource::start()
{
    if (m_notifier)
        return true;
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is set before receiving starts, so events of other subsystems are not queued;
    // "usb_device" leaves out a device's separate interfaces.
    const bool ok = m_monitor
        && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") >= 0
        && udev_monitor_enable_receiving(m_monitor) >= 0;
    const int fd = ok ? udev_monitor_get_fd(m_monitor) : -1;
    if (fd < 0) {
        // Frees whatever a half-finished start created, so a later start() begins from null
        // pointers.
        release();
        return false;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevDeviceChangeSource::readEvents);
    return true;
}

void UdevDeviceChangeSource::readEvents()
{
    // The monitor's socket is non-blocking: take every event that is queued.
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const char *action = udev_device_get_action(device);
        const char *path = udev_device_get_syspath(device);
        const QString name = QString::fromUtf8(path ? path : "");
        if (action && std::strcmp(action, "add") == 0)
            emit deviceArrived(name);
        else if (action && std::strcmp(action, "remove") == 0)
            emit deviceRemoved(name);
        udev_device_unref(device);
    }
}

void UdevDeviceChangeSource::release()
{
    // The notifier goes first because it watches a descriptor that the monitor owns and closes.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}
