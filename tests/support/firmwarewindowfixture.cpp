// The firmware fixture's meta-object, compiled once for the firmware window
// tests rather than by each test's own moc.
#include "firmwarewindowfixture.h"

#include "moc_firmwarewindowfixture.cpp"
