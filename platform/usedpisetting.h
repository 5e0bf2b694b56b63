#pragma once

#include <QString>

// The "UseDpi" value in the user's settings (the file the protocol keys live
// in). "1" (fixed 96 DPI) when missing or empty.
namespace UseDpiSetting {

QString read();
// The value the DPI switch writes for a process that started with
// startValue: "1" after "0", "0" after anything else.
QString toggled(const QString &startValue);
// Writes and flushes the value; a failure is logged and returned as false.
bool write(const QString &value);

} // namespace UseDpiSetting
