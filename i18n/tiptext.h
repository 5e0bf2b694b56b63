#pragma once

#include "languagerecord.h"

#include <QString>

// The text of a tip key in a language record. A key the record holds gives
// its text (an empty one included); any other key gives our built-in
// English text, so a pack without tips still captions every dialog. The
// record is never changed.
QString tipText(const LanguageRecord &record, const QString &key);

// The built-in English text of a tip key; empty for a key the program
// never looks up.
QString builtInTipText(const QString &key);
