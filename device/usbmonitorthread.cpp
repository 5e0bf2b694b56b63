#include "usbmonitorthread.h"

#include "devicemodels.h"
#include "devicepairing.h"
#include "exchangegate.h"
#include "protocolkeys.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

constexpr unsigned long kDestructorWaitMs = 3000;

void assignModel(DeviceEntry &entry)
{
    const int model = deviceModelOf(entry.productString);
    if (model < 0)
        return;
    entry.model = model;
    entry.displayName = DeviceDisplayNames.at(model);
    entry.displayName2 = DeviceDisplayNames2.at(model);
}

} // namespace

UsbmonitorThread::UsbmonitorThread()
    : QThread(nullptr)
{
    scanIo.setStopFlag(&m_ending);
    m_timing.setStopFlag(&m_ending);
}

UsbmonitorThread::~UsbmonitorThread()
{
    // Destroying a running QThread aborts the process: a pass is told to
    // end, and its waits end within a slice.
    m_ending.store(true, std::memory_order_release);
    if (!wait(kDestructorWaitMs)) {
        qWarning() << "UsbmonitorThread: waiting for the scan pass to end";
        wait();
    }
}

QList<DeviceEntry> UsbmonitorThread::deviceList() const
{
    QMutexLocker lock(&m_listMutex);
    return m_deviceList;
}

void UsbmonitorThread::run()
{
    do {
        runPass();
    } while (afterUpgrade.load() && !ending());
}

void UsbmonitorThread::runPass()
{
    emit ScanDeviceStart();
    m_timing.settle(afterUpgrade.exchange(false));
    if (ending())
        return;

    QList<DeviceEntry> found = enumerate();
    // Cut short, the list may miss boards that are there.
    if (ending()) {
        m_enumerationBegan.store(false, std::memory_order_release);
        return;
    }
    const bool accessRefused = m_refusedBoards.notePass(scanIo.openFailures);
    sayOnceIfNothingFound(found);
    for (DeviceEntry &entry : found)
        assignModel(entry);
    found = pairDoubleControllers(found);

    {
        QMutexLocker lock(&m_listMutex);
        m_deviceList = found;
    }
    emit SendDeviceList();
    if (accessRefused)
        emit BoardAccessRefused();

    m_timing.tail();
    m_enumerationBegan.store(false, std::memory_order_release);
}

QList<DeviceEntry> UsbmonitorThread::enumerate()
{
    ExchangeGate &gate = ExchangeGate::instance();
    // A board whose transfer ends restarts: once every transfer has ended,
    // the pass waits as long as after an upgrade before it looks again.
    while (!gate.lockForEnumeration()) {
        gate.waitForTransfers();
        m_timing.settle(true);
    }
    m_enumerationsBegun.fetch_add(1, std::memory_order_acq_rel);
    m_enumerationBegan.store(true, std::memory_order_release);
    QList<DeviceEntry> found = scanIo.EnumDevices();
    gate.unlockEnumeration();
    return found;
}

void UsbmonitorThread::sayOnceIfNothingFound(const QList<DeviceEntry> &found)
{
    // Without keys nothing can be listed, and that is said already.
    if (m_nothingFoundSaid || !found.isEmpty() || !ProtocolKeys::configured())
        return;
    m_nothingFoundSaid = true;
    qWarning() << "No controller board listed: no supported board is plugged in, or none could be opened";
}
