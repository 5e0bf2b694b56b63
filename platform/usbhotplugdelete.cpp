#include "usbhotplugdelete.h"

#include "devicechangesource.h"

#include <QDebug>

UsbHotPlugDelete::UsbHotPlugDelete(QWidget *parent, DeviceChangeSource *source)
    : QWidget(parent)
    , m_source(source)
{
    if (m_source)
        m_source->setParent(this);
}

UsbHotPlugDelete::~UsbHotPlugDelete() = default;

void UsbHotPlugDelete::RegisterUsbNotification(WId recipient)
{
    Q_UNUSED(recipient)
    if (m_registered)
        return;
    if (!m_source || !m_source->start()) {
        qDebug() << "注册设备失败!"; // fixed diagnostic
        return;
    }
    connect(m_source, &DeviceChangeSource::deviceArrived, this, &UsbHotPlugDelete::onArrived);
    connect(m_source, &DeviceChangeSource::deviceRemoved, this, &UsbHotPlugDelete::onRemoved);
    m_registered = true;
    qDebug() << "注册成功！"; // fixed diagnostic
}

bool UsbHotPlugDelete::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    // Device changes arrive through the source on this platform; every
    // native message goes on to its window.
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
    return false;
}

void UsbHotPlugDelete::onArrived(const QString &name)
{
    emit deviceIn(name);
    qDebug() << "deviceIn :" << name; // fixed diagnostic
}

void UsbHotPlugDelete::onRemoved(const QString &name)
{
    emit deviceOut(name);
    qDebug() << "DEVICEREMOVE :" << name; // fixed diagnostic
}
