#pragma once

// A record holds only its own replies: what a worker's record says it read
// from a board is what that board holds, block by block.

#include "boardconfig.h"
#include "usbhandlethread.h"

#include <QString>

namespace RecordOracle {

// Every block the worker's read mask marks as read equals the same block of
// `board` (the configuration a fresh read-all of that board would bring);
// blocks not marked read are not looked at. Empty when so, else the first
// block that differs, named. Reads the record under the worker's lock, so
// it may be called while the worker runs; call it when no job writes.
QString readBlocksDiffer(const UsbHandleThread &worker, const BoardConfig &board);

// `board` with every block the worker's last read missed taken from its
// record instead: what a window that told the read incomplete may show.
// Takes the worker's lock.
BoardConfig withUnreadFromRecord(const UsbHandleThread &worker, const BoardConfig &board);

} // namespace RecordOracle
