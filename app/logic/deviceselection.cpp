/*
 * Turns the list of boards into selector texts and into the index to make current. choose takes
 * one of two ways: by the saved identity, through hasIdentity, while a switch is pending, and by
 * the served path otherwise.
 */
#include "deviceselection.h"

#include "devicekind.h"

#include <algorithm>

namespace DeviceSelection {

QString itemText(const DeviceEntry &entry)
{
    if (entry.model == DEV_DOUBLE)
        return QStringLiteral("%1").arg(entry.displayName);
    return QStringLiteral("%1P :%2").arg(entry.runRole + 1).arg(entry.displayName);
}

bool hasIdentity(const DeviceEntry &entry, const DeviceUid &uid)
{
    // The length of uid sets how many bytes are compared, so the entry's array must hold at least
    // that many.
    if (std::equal(uid.begin(), uid.end(), entry.deviceUid.begin()))
        return true;
    return entry.model == DEV_DOUBLE && !entry.pairedPath.isEmpty()
        && std::equal(uid.begin(), uid.end(), entry.pairedDeviceUid.begin());
}

int indexOfPath(const QList<DeviceEntry> &entries, const QString &path)
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).path == path)
            return i;
    }
    return -1;
}

Choice choose(const QList<DeviceEntry> &entries, bool switchPending, const DeviceUid &savedUid,
              const QString &servedPath)
{
    Choice choice;
    if (switchPending) {
        for (int i = 0; i < entries.size(); ++i) {
            if (hasIdentity(entries.at(i), savedUid)) {
                choice.index = i;
                choice.identityMatched = true;
                return choice;
            }
        }
        // No fallback to the served path: the index stays -1 until the saved identity turns up.
        return choice;
    }
    for (int i = 0; i < entries.size(); ++i) {
        // No break, so the last match wins, unlike indexOfPath, which returns the first.
        if (!servedPath.isEmpty() && entries.at(i).path == servedPath)
            choice.index = i;
    }
    return choice;
}

} // namespace DeviceSelection
