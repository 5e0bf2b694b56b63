#pragma once

#include "deviceentry.h"
#include "protocolsizes.h"

#include <QList>
#include <QString>

#include <array>

// The device selector's decisions, without the widget.
namespace DeviceSelection {

using DeviceUid = std::array<quint8, kDeviceUidSize>;

// An entry's item text: a double controller by its display name alone,
// any other board with its role first ("1P :" or "2P :").
QString itemText(const DeviceEntry &entry);

// The first 12 bytes of the device information of the entry's board, or of
// a double controller's second interface, are `uid`: a double controller
// whose boards restart at different speeds may come back with its
// interfaces listed the other way round.
bool hasIdentity(const DeviceEntry &entry, const DeviceUid &uid);

// The index of the entry with `path`; -1 when none (or `path` is empty).
int indexOfPath(const QList<DeviceEntry> &entries, const QString &path);

struct Choice
{
    int index = -1;                // the entry to make current; -1: none chosen
    bool identityMatched = false;  // a pending mode switch found its board
};

// The entry a new list makes current. While a mode switch is pending, the
// entry that carries the saved identity; it stays chosen for this list,
// since a restarted board's hidraw path may now name another device.
// Otherwise the (last) entry with the path worker 0 served.
Choice choose(const QList<DeviceEntry> &entries, bool switchPending, const DeviceUid &savedUid,
              const QString &servedPath);

} // namespace DeviceSelection
