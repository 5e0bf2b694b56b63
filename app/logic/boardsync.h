#pragma once

#include <QStringList>

#include <cstdint>

struct DeviceConfigRecord;

// The settings the two boards of a double controller keep alike: the
// comparison that decides whether the user is asked, and the copy that
// brings one board into line with the other. No widget, no lock: the window
// calls these while it holds both workers' ioMutex.
namespace BoardSync {

// Both records may be compared: each holds role 0 or 1, the two differ, the
// roles were read from the boards and every block a whole-record write
// sends was read (`writeAllBlocks`, the write job's read requirement).
bool comparable(const DeviceConfigRecord &a, const DeviceConfigRecord &b, uint32_t writeAllBlocks);

// The five comparison steps in their order; every difference appends its
// debug lines. The mode step stops at its first difference, the others all
// run. True when anything differs.
bool compare(const DeviceConfigRecord &reporting, const DeviceConfigRecord &other, QStringList *lines);

// The side (0 or 1) whose runRole is `role`, side 0 first; -1 for none.
int sourceSide(uint8_t role, uint8_t side0Role, uint8_t side1Role);

// Copies the shared settings from `source` into `destination`; nothing else
// of the destination changes. The resistance hold time of each mode is
// copied although it is not compared.
void copyShared(const DeviceConfigRecord &source, DeviceConfigRecord *destination);

} // namespace BoardSync
