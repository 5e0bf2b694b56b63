#pragma once

#include "protocolkeys.h"

// The protocol keys of the simulated boards: made-up values that only the
// simulator knows. Real boards never accept them.
namespace SimKeys {

ProtocolKeySet keySet();
// Hands the simulator's keys to the device layer (ProtocolKeys::inject);
// the user's settings file is never touched.
void install();

} // namespace SimKeys
