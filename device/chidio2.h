#pragma once

#include "deviceentry.h"
#include "refusedboards.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

struct hid_device_;
typedef struct hid_device_ hid_device;

// One hidapi device handle for a controller board: enumeration of the
// supported boards, open with the handshake that sets up the session key,
// and single reports in and out (report ID 0 + one 64-byte frame).
//
// Not locked: an instance is used by one thread at a time.
class CHidIO2
{
public:
    // Takes a reference on the process's HID layer. Throws the wide text
    // L"hid_init failed" (as const wchar_t *) when the layer cannot start.
    CHidIO2();
    virtual ~CHidIO2();

    CHidIO2(const CHidIO2 &) = delete;
    CHidIO2 &operator=(const CHidIO2 &) = delete;

    // Blocking mode. With a device already open only blocking mode is set
    // again and the path is ignored.
    bool Open(const QString &path);
    // Closes what is open, opens the path and runs the handshake; the handle
    // stays open on success. An empty path returns null and changes nothing.
    hid_device *OpenPath(const QString &path);
    bool HandShake();
    // Safe when nothing is open.
    void Close();
    // The supported boards that pass the handshake, in enumeration order.
    // Leaves nothing open; lists nothing while the protocol keys are unset.
    QList<DeviceEntry> EnumDevices();

    // One output report of `length` bytes (at most 256): report ID 0, then
    // the first length - 1 bytes of `frame`. True when all were written.
    bool Write(const uint8_t *frame, int length);
    // One read of at most `length` bytes into `buffer`, which must hold
    // `length` bytes. `count` gets hidapi's result (-1 error, 0 time-out).
    // True when exactly length - 1 bytes (the frame without report ID) came.
    // With a stop flag the time-out is waited in slices (see setStopFlag).
    bool Read(uint8_t *buffer, int length, int32_t *count, int timeoutMs);
    // Drops the input reports this handle already holds (reads with a 0 ms
    // time-out until none is left): every open handle of a board receives
    // every report, so they may be replies to another handle's requests.
    // Returns how many were dropped.
    int DiscardInput();

    bool isOpen() const { return hidDevice != nullptr; }

    // Once `*stop` is raised, a read ends within StoppableWait::kSliceMs
    // (as a time-out), the handshake sends no further request and an
    // enumeration opens no further board. Null (the default): reads wait
    // their whole time-out in one call. The flag outlives this object.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }
    bool stopRequested() const;

    // From the last handshake that passed the model check.
    QString productString;
    // From the last handshake whose role step succeeded: 0 = 1P, 1 = 2P.
    int32_t runRole = 0;
    // The last information step's payload is copied to the start; bytes
    // 0..11 identify the board.
    std::array<uint8_t, 256> deviceInfo{};
    // The path opened by OpenPath; empty after EnumDevices.
    QString hidPath;
    // The path the other side's worker serves (its connect job stores it).
    QString secondPath;
    // The supported boards the last EnumDevices could not open at all, in
    // enumeration order.
    QList<OpenFailure> openFailures;
    // Renewed at the start of every handshake.
    std::array<uint8_t, 16> sessionKey{};

private:
    hid_device *hidDevice = nullptr;
    const std::atomic<bool> *m_stop = nullptr;
};
