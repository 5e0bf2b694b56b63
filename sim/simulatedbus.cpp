/*
 * Holds the list of simulated devices and moves each between present and away, by call or from a
 * timer thread once a restart delay has passed. Public calls change the list under one mutex,
 * collect arrival and removal events in a local vector, and pass them to the listeners only after
 * releasing that mutex. A board that leaves keeps its entry but loses its path, and gets a new
 * path on return, so handles opened earlier stay dead. Methods ending in Locked expect the caller
 * to hold the bus mutex already.
 */
#include "simulatedbus.h"

#include "devicemodels.h"
#include "protocolsizes.h"
#include "supporteddevices.h"

#include <QPair>
#include <QStringList>

#include <algorithm>

namespace {

struct Preset
{
    const char *name;
    DeviceKind kind;
    // Tied to the order of that table: a row inserted or moved there gives the presets the ids of
    // another device.
    size_t supportedIndex;   // into kSupportedDevices
    const char *version;
};

// Names must be lower case, because presetByName() lowers its input before comparing. The order
// here is also the order boardNames() returns.
const Preset kPresets[] = {
    {"double", DEV_DOUBLE, 0, "QM410_VJD-QXV_V213_20250519"},
    {"plus", DEV_KESTRELVOX_PLUS, 2, "QM410_KESTRELVOX_KESTRELVOX+_V105_20250519"},
    {"entry", DEV_KESTRELVOX_ENTRY, 3, "QM410_KESTRELVOX-Entry-Model_V105_20250519"},
    {"factory", DEV_FACTORY, 7, "QM410_Z7FACTORY_V100_20250519"},
    {"single", DEV_SINGLE, 4, "QM410_VJS_V213_20250519"},
};

const Preset *presetOf(DeviceKind kind)
{
    for (const Preset &p : kPresets) {
        if (p.kind == kind)
            return &p;
    }
    return nullptr;
}

} // namespace

SimulatedBus &SimulatedBus::instance()
{
    static SimulatedBus bus;
    return bus;
}

// The timer thread starts in the initializer list and uses the mutex, condition variable and
// pending list at once. That works because m_timer is the last member declared, so the others are
// already constructed.
SimulatedBus::SimulatedBus()
    : m_timer([this] { runTimer(); })
{
}

SimulatedBus::~SimulatedBus()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that the timer thread cannot test the flag, miss the notification
        // and then sleep for good, which would leave join() waiting.
        m_stopTimer = true;
    }
    m_timerWake.notify_all();
    m_timer.join();
}

QList<std::shared_ptr<SimulatedBoard>> SimulatedBus::addPreset(DeviceKind kind, uint8_t runMode)
{
    QList<std::shared_ptr<SimulatedBoard>> boards;
    const Preset *preset = presetOf(kind);
    if (!preset)
        return boards;
    const SupportedDevice &ids = kSupportedDevices[preset->supportedIndex];
    const int count = kind == DEV_DOUBLE ? 2 : 1;
    for (int role = 0; role < count; ++role) {
        int serial = 0;
        {
            // Locked for the counter alone: addDevice() below takes the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            serial = ++m_nextIdentity;
        }
        // Six hexadecimal digits, padded with zeros: serial 26 gives "VXSIM-00001a".
        const QByteArray identity = "VXSIM-" + QByteArray::number(serial, 16).rightJustified(6, '0');
        auto board = std::make_shared<SimulatedBoard>(kind, static_cast<uint8_t>(role), identity);
        board->setVersion(QString::fromLatin1(preset->version));
        board->setMainBoardVersion(QStringLiteral("QM410-V3"));
        // Mode 0 leaves the board's own configuration alone. Otherwise only runMode changes, and
        // it does so before addDevice(), so a listener told of the arrival already finds the board
        // in that mode.
        if (runMode != 0) {
            BoardConfig config = board->config();
            config.runMode = runMode;
            board->setConfig(config);
        }
        SimulatedDevice device;
        device.vendorId = ids.vendorId;
        device.productId = ids.productId;
        device.interfaceNumber = ids.interfaceNumber;
        device.productString = DeviceDisplayNames.value(kind);
        device.board = board;
        addDevice(device);
        boards.append(board);
    }
    return boards;
}

void SimulatedBus::addDevice(const SimulatedDevice &device)
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Plugged entry;
        entry.device = device;
        if (entry.device.path.isEmpty())
            entry.device.path = freshPathLocked();
        events.emplace_back(entry.device.path, true);
        m_devices.push_back(entry);
    }
    notify(events);
}

bool SimulatedBus::addBoardsFromText(const QString &text)
{
    // Parsing fills this list first and boards are created only after the last item has passed, so
    // a bad item at the end leaves the bus unchanged.
    QList<QPair<DeviceKind, uint8_t>> boards;
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : items) {
        const QString item = raw.trimmed().toLower();
        if (item.isEmpty())
            continue;
        const int colon = item.indexOf(QLatin1Char(':'));
        // Without a colon the index is -1, and left(-1) returns the whole item. "double:4" has its
        // colon at 6, giving the name "double" and the mode text "4".
        const QString name = item.left(colon).trimmed();
        uint8_t runMode = 0;
        if (colon >= 0) {
            bool ok = false;
            const uint mode = item.mid(colon + 1).trimmed().toUInt(&ok, 10);
            // Missing or negative numbers fail the conversion, so "double:" and "double:-1" are
            // refused like an out-of-range mode.
            if (!ok || mode >= uint(kModeCount))
                return false;
            runMode = static_cast<uint8_t>(mode);
        }
        DeviceKind kind = DEV_DOUBLE;
        if (!presetByName(name, &kind, nullptr))
            return false;
        boards.append(qMakePair(kind, runMode));
    }
    // Reached for empty text and also for text holding nothing but commas and blanks.
    if (boards.isEmpty())
        boards.append(qMakePair(DEV_DOUBLE, uint8_t(0)));
    for (const auto &board : boards)
        addPreset(board.first, board.second);
    return true;
}

bool SimulatedBus::presetByName(const QString &name, DeviceKind *kind, QString *version)
{
    const QString wanted = name.trimmed().toLower();
    for (const Preset &p : kPresets) {
        if (wanted != QLatin1String(p.name))
            continue;
        if (kind)
            *kind = p.kind;
        if (version)
            *version = QString::fromLatin1(p.version);
        return true;
    }
    return false;
}

QStringList SimulatedBus::boardNames()
{
    QStringList names;
    for (const Preset &p : kPresets)
        names.append(QLatin1String(p.name));
    return names;
}

// An unset variable reads as an empty string and so yields the default double controller.
bool SimulatedBus::addBoardsFromEnvironment()
{
    return addBoardsFromText(qEnvironmentVariable(kBoardsVariable));
}

// Returns a snapshot: the list is a copy, but its entries share the live boards.
QList<SimulatedDevice> SimulatedBus::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<SimulatedDevice> list;
    for (const Plugged &p : m_devices) {
        if (p.present)
            list.append(p.device);
    }
    return list;
}

QString SimulatedBus::pathOf(const std::shared_ptr<SimulatedBoard> &board) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Plugged &p : m_devices) {
        if (p.present && board && p.device.board == board)
            return p.device.path;
    }
    return QString();
}

std::shared_ptr<SimulatedBoard> SimulatedBus::boardAt(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Plugged &p : m_devices) {
        if (p.present && p.device.path == path)
            return p.device.board;
    }
    return nullptr;
}

void SimulatedBus::unplug(const std::shared_ptr<SimulatedBoard> &board)
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without this, a restart still pending would plug the board back in after it was
        // unplugged by hand.
        dropPendingReturnLocked(board);
        if (Plugged *entry = findLocked(board))
            leaveLocked(entry, &events, Clock::now());
    }
    notify(events);
}

void SimulatedBus::plug(const std::shared_ptr<SimulatedBoard> &board)
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropPendingReturnLocked(board);
        // A null board would compare equal to entries that have no board, so it is stopped here.
        if (board)
            returnBoardLocked(board, &events);
    }
    notify(events);
}

void SimulatedBus::unplugPath(const QString &path)
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_devices.size(); ++i) {
            Plugged &p = m_devices[i];
            if (!p.present || p.device.path != path)
                continue;
            leaveLocked(&p, &events, Clock::now());
            // An entry without a board could never be found again by plug() or the timer, so it is
            // removed instead of kept as away. The erase invalidates p and shifts the indexes,
            // hence the break right after.
            if (!p.device.board)
                m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    notify(events);
}

void SimulatedBus::clear()
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Plugged &p : m_devices) {
            if (p.present)
                leaveLocked(&p, &events, Clock::now());
        }
        // Away entries go as well, and with them the pending returns, which would have nothing
        // left to bring back. Handles stay in their map, marked gone, until their owners close
        // them.
        m_devices.clear();
        m_pending.clear();
        m_openErrors.clear();
        for (auto &h : m_handles)
            h.second.gone = true;
    }
    m_readable.notify_all();
    notify(events);
}

void SimulatedBus::setUsbTiming(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_usbTiming = on;
}

void SimulatedBus::setReturnAtEnd(bool atEnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_returnAtEnd = atEnd;
}

void SimulatedBus::setInstantTimeouts(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_instantTimeouts = on;
}

int SimulatedBus::addListener(Listener listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    // Ids start at 1 and are not reused, so a stale id cannot remove a later listener.
    const int id = m_nextListener++;
    m_listeners[id] = std::move(listener);
    return id;
}

void SimulatedBus::removeListener(int id)
{
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    m_listeners.erase(id);
}

void SimulatedBus::setHidInitFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hidInitFails = fails;
}

bool SimulatedBus::hidInitFails() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hidInitFails;
}

// The error belongs to the path, not the board: after a replug the board has a new path and opens
// normally. Handles already open are unaffected.
void SimulatedBus::setOpenError(const QString &path, int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (error == 0)
        m_openErrors.erase(path);
    else
        m_openErrors[path] = error;
}

QString SimulatedBus::freshPathLocked()
{
    // The counter survives clear(), so a generated path is not handed out twice and an old handle
    // cannot match a returned device.
    return QStringLiteral("sim:hidraw%1").arg(m_nextPath++);
}

void SimulatedBus::dropPendingReturnLocked(const std::shared_ptr<SimulatedBoard> &board)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const PendingReturn &r) { return r.board == board; }),
                    m_pending.end());
}

// The pointer is good only while the lock is held and m_devices is neither grown nor reordered.
// After releasing the lock, look the entry up again, as write() does.
SimulatedBus::Plugged *SimulatedBus::findLocked(const QString &path)
{
    for (Plugged &p : m_devices) {
        if (p.present && p.device.path == path)
            return &p;
    }
    return nullptr;
}

SimulatedBus::Plugged *SimulatedBus::findLocked(const std::shared_ptr<SimulatedBoard> &board)
{
    for (Plugged &p : m_devices) {
        if (p.present && board && p.device.board == board)
            return &p;
    }
    return nullptr;
}

// Open handles of the device read what reached the host before it left,
// then -1: a reply the board would have sent later is never sent.
void SimulatedBus::leaveLocked(Plugged *entry, std::vector<Event> *events, Clock::time_point lastArrival)
{
    // Handles are matched by path, so this must run before the path is cleared below. With
    // lastArrival at 3 ms, a report due at 2 ms stays readable and one due at 5 ms is dropped.
    for (auto &h : m_handles) {
        Handle &handle = h.second;
        if (handle.path != entry->device.path)
            continue;
        handle.gone = true;
        handle.queue.erase(std::remove_if(handle.queue.begin(), handle.queue.end(),
                                          [&](const Report &r) { return r.due > lastArrival; }),
                           handle.queue.end());
    }
    events->emplace_back(entry->device.path, false);
    entry->present = false;
    entry->device.path.clear();
    // Wakes blocked reads so that they notice the handle is gone instead of sleeping on.
    m_readable.notify_all();
}

void SimulatedBus::returnLocked(Plugged *entry, std::vector<Event> *events)
{
    entry->device.path = freshPathLocked();
    entry->present = true;
    // Frames reserved before the device left no longer count: a zero time point lies in the past,
    // so the next transfer is scheduled from the current time.
    entry->outSlot = Clock::time_point();
    entry->inSlot = Clock::time_point();
    if (entry->device.board)
        entry->device.board->powerCycle();
    events->emplace_back(entry->device.path, true);
}

void SimulatedBus::returnBoardLocked(const std::shared_ptr<SimulatedBoard> &board, std::vector<Event> *events)
{
    const auto away = [&](const Plugged &p) { return p.device.board == board && !p.present; };
    auto first = m_devices.begin();
    // Moves the away entries behind the others while keeping the order within both groups: with A
    // away, A B C becomes B C A. The result points at the first moved entry, so the loop below
    // visits only those.
    if (m_returnAtEnd)
        first = std::stable_partition(m_devices.begin(), m_devices.end(), [&](const Plugged &p) { return !away(p); });
    for (auto it = first; it != m_devices.end(); ++it) {
        if (away(*it))
            returnLocked(&*it, events);
    }
}

void SimulatedBus::notify(const std::vector<Event> &events)
{
    if (events.empty())
        return;
    // Lock order is listener mutex first, then bus mutex, since a listener may call back into the
    // bus. Taking this lock while holding the bus mutex could deadlock.
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    for (const Event &e : events) {
        for (const auto &l : m_listeners)
            l.second(e.first, e.second);
    }
}

// Brings restarting boards back when their delay has passed.
void SimulatedBus::runTimer()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopTimer) {
        if (m_pending.empty()) {
            // Wake-ups carry no meaning of their own: the loop tests the stop flag and the list
            // again each time, so spurious ones do no harm.
            m_timerWake.wait(lock);
            continue;
        }
        const auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                           [](const PendingReturn &a, const PendingReturn &b) {
                                               return a.due < b.due;
                                           });
        if (next->due > Clock::now()) {
            // A copy: the wait reads it after waking, when a push_back made
            // meanwhile may have moved the pending list.
            const Clock::time_point due = next->due;
            // Also ends early when write() schedules another restart, so a board due sooner than
            // this one is picked up in time.
            m_timerWake.wait_until(lock, due);
            continue;
        }
        // Copied before the erase, which invalidates next.
        const std::shared_ptr<SimulatedBoard> board = next->board;
        m_pending.erase(next);
        std::vector<Event> events;
        returnBoardLocked(board, &events);
        // Listeners run without the bus lock. The list may change meanwhile, so the loop starts
        // over and searches for the earliest return again.
        lock.unlock();
        notify(events);
        lock.lock();
    }
}
