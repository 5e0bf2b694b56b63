#pragma once

#include <QObject>
#include <QString>

// Where the hot-plug watcher learns of USB devices coming and going: the
// system's device manager in the product, the simulated bus in tests and in
// the simulated program. Signals are emitted in the thread the source lives in.
class DeviceChangeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DeviceChangeSource() override;

    // Begins watching. False when the notifications cannot be had; the
    // source then stays silent.
    virtual bool start() = 0;

signals:
    // systemPath: the device's path in the system's device tree.
    void deviceArrived(const QString &systemPath);
    void deviceRemoved(const QString &systemPath);
};
