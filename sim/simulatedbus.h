#pragma once

#include "devicekind.h"
#include "simulatedboard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One HID interface on the simulated bus: what hid_enumerate reports, and
// the board behind it (none: a device that accepts reports and never answers).
struct SimulatedDevice
{
    QString path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;
    QString productString;          // the USB product string (not the protocol's)
    std::shared_ptr<SimulatedBoard> board;
};

// The process-wide simulated USB bus behind the hidapi replacement. Thread-safe:
// the GUI thread, both workers and the scan thread use it at once. Locks are
// short; a blocking read waits on a condition variable with the lock released.
class SimulatedBus
{
public:
    using Clock = std::chrono::steady_clock;
    using HandleId = int;
    // path, true on arrival / false on removal. Called from the bus's own
    // thread or the thread that caused the event, never with the bus lock
    // held but always under the listener lock: once removeListener()
    // returns, the listener is not running and will not be called again.
    using Listener = std::function<void(const QString &path, bool arrived)>;

    static SimulatedBus &instance();

    SimulatedBus();
    ~SimulatedBus();
    SimulatedBus(const SimulatedBus &) = delete;
    SimulatedBus &operator=(const SimulatedBus &) = delete;

    // --- boards ------------------------------------------------------------------
    // A preset board (or two for DEV_DOUBLE: 1P then 2P, two interfaces of
    // the same controller) on the ids of the supported-device table, plugged
    // in already running `runMode` (0 to 5).
    QList<std::shared_ptr<SimulatedBoard>> addPreset(DeviceKind kind, uint8_t runMode = 0);
    // Any record; an empty path gets a fresh one. Plugged in at once.
    void addDevice(const SimulatedDevice &device);
    // Builds a board set from text such as "double,single" (names: double,
    // single, plus, entry, factory; case-insensitive, blanks ignored). A run
    // mode after a name starts those boards in it ("double:4"). Empty text:
    // one double controller. False, and nothing added, on an unknown name or
    // a mode other than 0 to 5.
    bool addBoardsFromText(const QString &text);
    // The preset a board name of addBoardsFromText stands for: its kind and
    // the version text its boards report. False for an unknown name.
    static bool presetByName(const QString &name, DeviceKind *kind, QString *version);
    // The board names addBoardsFromText knows, in its order.
    static QStringList boardNames();
    // Reads VELTRIX_SIM_BOARDS (see addBoardsFromText).
    bool addBoardsFromEnvironment();
    static constexpr const char *kBoardsVariable = "VELTRIX_SIM_BOARDS";

    // Plugged-in devices, in enumeration order.
    QList<SimulatedDevice> devices() const;
    QString pathOf(const std::shared_ptr<SimulatedBoard> &board) const;   // empty while away
    std::shared_ptr<SimulatedBoard> boardAt(const QString &path) const;

    // Unplug: open handles read -1 from now on. Plug: back with a new path.
    void unplug(const std::shared_ptr<SimulatedBoard> &board);
    void plug(const std::shared_ptr<SimulatedBoard> &board);
    void unplugPath(const QString &path);
    // Removes every device, pending restart and handle state; keeps the modes.
    void clear();
    // A board that comes back (restart or plug) is enumerated after every
    // other device, as a controller whose boards restart at different
    // speeds may list them. Off by default: a board keeps its place.
    void setReturnAtEnd(bool atEnd);

    // --- timing ---------------------------------------------------------------------
    // Reports move as a full-speed host schedules them, on 1 ms frames:
    // a written report goes out, and the board takes it, at the next frame
    // boundary at or after the later of now and the interface's next free
    // OUT frame; the board's reply is due at the start of the next free IN
    // frame after its work (and any fault delay). Frames are counted per
    // interface. For benchmarks and the simulated program; off by default.
    void setUsbTiming(bool on);
    // A read with nothing on its way returns 0 at once instead of waiting
    // for its time-out (fast tests); with a report on its way it waits as
    // a real read does. Off by default.
    void setInstantTimeouts(bool on);

    // --- wire trace (benchmarks) ------------------------------------------------------
    // When a write began and when a read delivered a report, per handle.
    struct WireEvent
    {
        HandleId handle = 0;
        bool written = false;   // a write began; otherwise a report was delivered
        Clock::time_point at;
    };
    // On: keeps the last kTraceCapacity events from now on. Off by default.
    void setWireTrace(bool on);
    std::vector<WireEvent> takeWireTrace();
    static constexpr size_t kTraceCapacity = 1 << 16;

    // --- listeners ---------------------------------------------------------------
    int addListener(Listener listener);
    void removeListener(int id);

    // --- faults of the HID layer -----------------------------------------------------
    void setHidInitFails(bool fails);
    bool hidInitFails() const;
    // hid_open_path of the device at `path` fails with errno `error`, as
    // hidraw's open does (EACCES: no access rule applied; ENOENT: the node
    // went away); 0 lets it open again. Cleared with the devices.
    void setOpenError(const QString &path, int error);

    // --- the hidapi side (used by the hidapi replacement) ------------------------------
    // Null handle id 0 when the path is not plugged in, its board refuses or
    // an open error is set for it; `error` then gets the errno.
    HandleId open(const QString &path, int *error = nullptr);
    void close(HandleId handle);
    void setNonBlocking(HandleId handle, bool nonBlocking);
    // Report with ID: returns length, or -1.
    int write(HandleId handle, const uint8_t *data, size_t length);
    // Frame without report ID; timeoutMs < 0 waits for ever. 64, 0 or -1.
    int read(HandleId handle, uint8_t *data, size_t length, int timeoutMs);
    int openHandleCount() const;

private:
    struct Report
    {
        std::array<uint8_t, kFrameSize> bytes{};
        Clock::time_point due;
    };
    struct Handle
    {
        QString path;
        std::shared_ptr<SimulatedBoard> board;
        std::vector<Report> queue;   // sorted by due time
        bool gone = false;
        bool nonBlocking = false;
    };
    struct Plugged
    {
        SimulatedDevice device;
        bool present = true;
        // USB timing: the next free frame of each direction of this interface.
        Clock::time_point outSlot{};
        Clock::time_point inSlot{};
    };
    struct PendingReturn
    {
        std::shared_ptr<SimulatedBoard> board;
        Clock::time_point due;
    };
    using Event = std::pair<QString, bool>;

    QString freshPathLocked();
    Plugged *findLocked(const QString &path);
    Plugged *findLocked(const std::shared_ptr<SimulatedBoard> &board);
    // Reports due after `lastArrival` never reach the host.
    void leaveLocked(Plugged *entry, std::vector<Event> *events, Clock::time_point lastArrival);
    void traceLocked(HandleId handle, bool written, Clock::time_point at);
    void returnLocked(Plugged *entry, std::vector<Event> *events);
    // Brings back every away entry of `board`, moved to the end when asked.
    void returnBoardLocked(const std::shared_ptr<SimulatedBoard> &board, std::vector<Event> *events);
    // A plug or unplug by hand cancels the board's scheduled return.
    void dropPendingReturnLocked(const std::shared_ptr<SimulatedBoard> &board);
    void notify(const std::vector<Event> &events);
    void runTimer();

    mutable std::mutex m_mutex;
    std::condition_variable m_readable;   // reports arrived, devices gone, handles closed
    std::condition_variable m_timerWake;
    std::vector<Plugged> m_devices;       // present or away, in enumeration order
    std::vector<PendingReturn> m_pending;
    std::map<HandleId, Handle> m_handles;
    std::map<QString, int> m_openErrors;
    HandleId m_nextHandle = 1;
    int m_nextPath = 0;
    int m_nextIdentity = 0;
    bool m_usbTiming = false;
    bool m_instantTimeouts = false;
    bool m_hidInitFails = false;
    bool m_returnAtEnd = false;
    bool m_traceOn = false;
    std::vector<WireEvent> m_trace;
    size_t m_traceNext = 0;   // the oldest event once the trace is full

    // Held while listeners run, so removeListener() waits for a call in progress.
    std::recursive_mutex m_listenerMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;

    bool m_stopTimer = false;
    std::thread m_timer;
};
