#pragma once

#include "chidio2.h"
#include "deviceentry.h"
#include "refusedboards.h"
#include "scantiming.h"

#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

// Finds the supported boards: each start makes one pass (announce, wait,
// enumerate, name, pair, publish, wait). A start while a pass runs does
// nothing. Has no parent.
//
// The enumeration holds the exchange gate exclusively, so it waits for the
// workers' exchanges in progress and for every firmware transfer; after a
// transfer it waits as long as after an upgrade, since the board restarts.
// Destroying it ends a pass in progress within a StoppableWait slice; such a
// pass publishes no list.
class UsbmonitorThread : public QThread
{
    Q_OBJECT

public:
    // Throws L"hid_init failed" like CHidIO2.
    UsbmonitorThread();
    ~UsbmonitorThread() override;

    // A copy of the last pass's list; empty until the first pass ends. The
    // pass publishes its list whole, so a reader never sees half a list.
    QList<DeviceEntry> deviceList() const;

    ScanTiming &timing() { return m_timing; }

    // True from just before the running pass enumerates (after any wait for
    // a transfer) until it ends: a device change seen now may be missing
    // from its list.
    bool enumerationBegan() const { return m_enumerationBegan.load(std::memory_order_acquire); }

    // How many passes have begun to enumerate since the thread was made.
    // Noted when a pass is started, it still tells once the pass has ended
    // (and the marker above is clear) whether the pass may have missed a
    // device change.
    quint32 enumerationsBegun() const { return m_enumerationsBegun.load(std::memory_order_acquire); }

    // Set by the window after a successful firmware upgrade, before it
    // starts the thread: that pass waits longer. A pass clears it when its
    // settle wait begins; set later (the window's start was then ignored),
    // it stays set and the thread runs one more pass by itself.
    std::atomic<bool> afterUpgrade{false};

signals:
    void ScanDeviceStart();
    void SendDeviceList();
    // After the list of the first pass that found a supported board it may
    // not open (no access rule applied to it); at most once per thread.
    void BoardAccessRefused();

protected:
    void run() override;

private:
    void runPass();
    QList<DeviceEntry> enumerate();
    void sayOnceIfNothingFound(const QList<DeviceEntry> &found);
    bool ending() const { return m_ending.load(std::memory_order_acquire); }

    // Raised by the destructor; ends the waits of a pass (see StoppableWait).
    std::atomic<bool> m_ending{false};
    CHidIO2 scanIo;
    ScanTiming m_timing;
    mutable QMutex m_listMutex;
    QList<DeviceEntry> m_deviceList;
    std::atomic<bool> m_enumerationBegan{false};
    std::atomic<quint32> m_enumerationsBegun{0};
    // The scan thread's own.
    RefusedBoards m_refusedBoards;
    bool m_nothingFoundSaid = false;
};
