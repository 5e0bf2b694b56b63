#pragma once

#include "protocolsizes.h"

#include <QtGlobal>

#include <array>

// Whether an edit may go to the boards now. A write cycle starts only on
// connected boards none of which reads its configuration over its record:
// that read overwrites the edit, and a job would then send the board's old
// value as saved. An edit confirmed in a modal dialog (a key, a colour, a
// restore) is stored only on the boards served when the dialog opened, in
// the same sessions: its loop kept handling results, and a rescan may have
// put another board in their place. A refused edit is told as not saved.
namespace EditAdmission {

enum class Verdict {
    Admitted,
    NoBoard,       // no board is connected
    BoardReading,  // a board reads its configuration over its record
    BoardsChanged, // the boards served are not those of the dialog's opening
    NoSettings,    // a board runs factory firmware: it keeps no settings to write
};

// The sides served (bit 1 << side) and each worker's current session.
struct Served
{
    quint8 sides = 0;
    std::array<quint16, kSideCount> sessions{};
};

struct WriteStart
{
    Verdict verdict = Verdict::NoBoard;
    // Admitted: the sides given the job.
    quint8 sides = 0;
    // Refused: the connected sides whose record the edit may have reached
    // and no read of theirs overwrites; they are read again, so the
    // controls show what their boards hold.
    quint8 reread = 0;

    bool admitted() const { return verdict == Verdict::Admitted; }
};

// A write cycle's start on the `connected` sides while the `reading` ones
// read their boards over their records; the `noSettings` ones run factory
// firmware, which was never read and takes no write: refused before
// anything is sent, and told why.
WriteStart writeStart(quint8 connected, quint8 reading, quint8 noSettings = 0);

// An edit that no board takes (none of its column, or no run mode read) is
// said nothing of, unless a connected board takes none because it keeps no
// settings: then it is told why (NoSettings).
Verdict untaken(quint8 connected, quint8 noSettings);

// An edit confirmed in a dialog that opened while `atOpen` was served.
Verdict afterDialog(const Served &atOpen, const Served &now, quint8 reading);

// A write that failed or went unanswered leaves the edit in the records of
// `failed` while their boards may keep their own values: the connected ones
// are read again, so that the controls show what the boards hold.
quint8 rereadAfterFailure(quint8 failed, quint8 connected);

// A refused edit is told as not saved, unless no board is connected and
// none is served or awaited (`boardsServed`: the window still counts one as
// served while its stop is handled, or a started side is still connecting):
// the window then shows that none is, and the edit had no board to reach.
bool refusalTold(Verdict verdict, bool boardsServed);

} // namespace EditAdmission
