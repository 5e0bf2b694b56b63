#pragma once

// A main window whose workers' records a test fills itself, without a
// connection: the window's own scan is silenced, then each side is made a
// connected board by storing isConnected, the kind, the role, the read
// mask and whatever blocks the test gives, all under the worker's ioMutex.

#include "mainwindowtestsupport.h"

#include "deviceentry.h"
#include "devicemodels.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QtTest>

#include <functional>

namespace WindowRecords {

// Every block the read-all knows came from the board.
constexpr uint32_t kEverythingRead = 0x7FFFFFFFu;

using Filler = std::function<void(DeviceConfigRecord &record)>;

// The first scan pass ends without the window hearing of it, so nothing
// but the test touches the workers. Results the pass posted before the
// disconnect are delivered here, before the test fills anything.
inline bool silenceScan(TestWindow &window)
{
    QObject::disconnect(window.scanThread(), nullptr, &window, nullptr);
    if (!QTest::qWaitFor([&window] { return !window.scanThread()->isRunning(); }, 20000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

inline void storeText(char field[DeviceConfigRecord::kTextSize], const QByteArray &text)
{
    DeviceConfigRecord::storeText(field, reinterpret_cast<const uint8_t *>(text.constData()), text.size());
}

// Side `side` becomes a connected board of `kind` and `runRole`; `fill`
// then sets the blocks (and may clear read bits) under the same lock.
inline void connectBoard(TestWindow &window, int side, int kind, quint8 runRole, const Filler &fill = {})
{
    UsbHandleThread *worker = window.usbThreads[side];
    QMutexLocker lock(&worker->ioMutex);
    worker->deviceKind = kind;
    worker->runRole = runRole;
    worker->readMask.store(kEverythingRead);
    worker->readAllComplete.store(true);
    if (fill)
        fill(*worker);
    worker->isConnected.store(1);
    worker->isLinked.store(1);
}

inline void disconnectBoard(TestWindow &window, int side)
{
    UsbHandleThread *worker = window.usbThreads[side];
    QMutexLocker lock(&worker->ioMutex);
    worker->isConnected.store(0);
    worker->isLinked.store(0);
}

// The selector lists one entry of `model`, current, as a scan would leave it.
inline void showEntry(TestWindow &window, int model, int runRole)
{
    DeviceEntry entry;
    entry.model = model;
    entry.runRole = runRole;
    entry.path = QStringLiteral("sim:/entry");
    entry.displayName = DeviceDisplayNames.value(model);
    entry.displayName2 = DeviceDisplayNames2.value(model);
    window.deviceEntries = {entry};
    QComboBox *selector = byName<QComboBox>(&window, "comboBox_3");
    const QSignalBlocker blocker(selector);
    selector->clear();
    selector->addItem(entry.displayName, entry.path);
    selector->setCurrentIndex(0);
}

} // namespace WindowRecords
