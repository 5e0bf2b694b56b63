#pragma once

#include <QAbstractNativeEventFilter>
#include <QString>
#include <QWidget>

class DeviceChangeSource;

// Tells the window when a USB device arrives or goes away, any device, a
// supported board or not. The notifications come from a device-change
// source; the watcher is also installed as the application's native event
// filter, which never consumes a message.
class UsbHotPlugDelete : public QWidget, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Takes ownership of the source (may be null: registration then fails).
    explicit UsbHotPlugDelete(QWidget *parent, DeviceChangeSource *source = nullptr);
    ~UsbHotPlugDelete() override;

    // Starts the source; the recipient handle is not needed on this platform.
    // Success and failure are only logged.
    void RegisterUsbNotification(WId recipient);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    void deviceOut(QString devid);
    void deviceIn(QString devid);

private:
    void onArrived(const QString &name);
    void onRemoved(const QString &name);

    DeviceChangeSource *m_source = nullptr;
    bool m_registered = false;
};
