// The fixture's meta-object, compiled once for every window test that
// derives from it rather than by each test's own moc.
#include "connectedwindowfixture.h"

#include "moc_connectedwindowfixture.cpp"
