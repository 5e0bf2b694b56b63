#include "programvariant.h"

#include "udevdevicechangesource.h"

namespace ProgramVariant {

void prepare()
{
    // The real boards need nothing: the protocol keys come from the user's settings.
}

DeviceChangeSource *createDeviceChangeSource()
{
    return new UdevDeviceChangeSource;
}

} // namespace ProgramVariant
