#pragma once

#include "languagerecord.h"

#include <QString>

#include <optional>

// The caption of the E1/E4 swap box for the connected model: a record
// without "checkBoxE1E4" leaves it alone; a double controller takes
// "checkBoxE1E4VJD", every other kind "checkBoxE1E4". A double controller
// whose record lacks "checkBoxE1E4VJD" keeps its caption too, rather than
// losing it to an empty text.
std::optional<QString> e1e4Caption(const LanguageRecord &record, int deviceKind);
