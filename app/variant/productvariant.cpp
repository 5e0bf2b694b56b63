#include "programvariant.h"

#include "udevdevicechangesource.h"

namespace ProgramVariant {

void prepare()
{
    // The real boards need nothing: the protocol keys come from the user's keys file.
}

DeviceChangeSource *createDeviceChangeSource()
{
    return new UdevDeviceChangeSource;
}

} // namespace ProgramVariant
