#pragma once

#include <QString>

class SingleInstanceGuard;

// The two halves of main, around the application object.
namespace ApplicationStartup {

// Before the QApplication exists: turns off Qt's OpenGL integration under
// X11 unless the user chose one, reads "UseDpi", sets or removes the DPI
// variables (and turns scaling on where asked) and registers the meta-type.
// Returns the value read, for the window.
QString prepareProcess();

// With the QApplication: sets the desktop file name, initialises the kit,
// takes the single-instance guard, builds and shows the window (with a tip
// when the protocol keys are missing or invalid) and runs the event loop;
// on the restart code it starts the program again. Returns main's exit code: 1
// when another instance runs or the HID layer cannot start, 0 after a
// restart (1 when the new process could not be started), otherwise the
// event loop's result.
int run(const QString &useDpi, SingleInstanceGuard &guard);

} // namespace ApplicationStartup
