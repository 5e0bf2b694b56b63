#pragma once

#include <QString>

// The "UseDpi" value in the user's settings file, ~/.config/veltrixoptions.conf.
// "1" (fixed 96 DPI) when missing or empty.
namespace UseDpiSetting {

QString read();
// The value the DPI switch writes for a process that started with
// startValue: "1" after "0", "0" after anything else.
QString toggled(const QString &startValue);
// Writes and flushes the value; a failure is logged and returned as false.
// A file that cannot be read, or holds a line QSettings cannot keep, is
// left as it is: rewriting would lose what the user typed.
bool write(const QString &value);

} // namespace UseDpiSetting
