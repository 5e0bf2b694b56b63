#pragma once

#include "liveinputview.h"

#include <QString>

// The style sheets of the key-test view, each text kept here once.
namespace LiveInputStyle {

// A key or button indicator.
QString indicator(bool pressed);
// The column's main turntable label (label1PTurntable, label2PTurntable).
QString mainLabel(LiveInputView::TurnStyle style);
// A per-mode turntable label: the main label's background and round rules.
QString modeLabel(LiveInputView::TurnStyle style);

} // namespace LiveInputStyle
