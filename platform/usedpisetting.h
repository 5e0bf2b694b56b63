#pragma once

#include <QString>

// The "UseDpi" value in the user's settings file, ~/.config/veltrixoptions.conf.
// "1" (fixed 96 DPI) when missing or empty.
namespace UseDpiSetting {

// A settings file that is no regular file of at most 1 MiB is not read
// (one warning) and counts as holding no value.
QString read();
// The value the DPI switch writes for a process that started with
// startValue: "1" after "0", "0" after anything else.
QString toggled(const QString &startValue);
// Sets the value's line in the file's own bytes, every other byte kept,
// and replaces the file atomically once the new bytes are known to be on
// disk. A failure is logged, returned as false, and leaves the file as it
// was; so does a file that cannot be read, or holds a line QSettings cannot
// keep: rewriting would lose what the user typed.
bool write(const QString &value);

} // namespace UseDpiSetting
