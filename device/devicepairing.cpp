/*
 * Joins paired interfaces in one pass that keeps the list order: the first of a pair is already in
 * the output while it waits for its partner.
 */
#include "devicepairing.h"

#include "devicemodels.h"

QList<DeviceEntry> pairDoubleControllers(const QList<DeviceEntry> &entries)
{
    QList<DeviceEntry> paired;
    paired.reserve(entries.size());
    int waiting = -1;   // index in `paired` of a double entry without its partner yet
    for (const DeviceEntry &entry : entries) {
        if (!modelHas(entry.model, ModelTraits::PairedInterfaces)) {
            paired.append(entry);
        } else if (waiting < 0) {
            waiting = paired.size();
            paired.append(entry);
        } else {
            // Entries a, b, c of this kind give a joined with b, then c alone.
            paired[waiting].pairedPath = entry.path;
            paired[waiting].pairedDeviceUid = entry.deviceUid;
            waiting = -1;
        }
    }
    return paired;
}
