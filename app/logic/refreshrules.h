#pragma once

#include "protocolsizes.h"

#include <QString>
#include <QtGlobal>

// Which controls a board's record feeds, and what the colour buttons may
// show of it, apart from the widgets.
namespace RefreshRules {

// The per-side block a reporting board feeds: 0 the 1P controls (role 0,
// or any single board), 1 the 2P controls (role 1 on a double controller),
// -1 none (a double controller's board with another role, a factory board
// whose role is not 0).
int refreshedSide(int runRole, int windowKind);

// A turntable light style or light-bar slot the record's colour blocks hold.
bool isTurntableStyle(int style);
bool isLightBarSlot(int slot);

struct ColourButtons
{
    bool left = false;
    bool right = false;
};
// By the style combo's index: Solid and Breathe show C1, Rainbow rotation
// neither, the others both. A stored style outside the colour block shows
// neither, since it has no colour to show.
ColourButtons turntableColourButtons(int comboIndex, int storedStyle);

// The light-bar colour button: an audio or key style on a KESTRELVOX+ board
// whose stored slot is one of the two.
bool lightBarColourShown(int comboIndex, int storedSlot, const QString &firmwareVersion);

} // namespace RefreshRules
