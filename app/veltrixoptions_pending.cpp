// Slots and helpers whose behaviour comes with the window's later work.
// Each is connected already (by name or in the constructor); until it is
// filled in it does nothing.

#include "veltrixoptions.h"


