#pragma once

class DeviceChangeSource;

// What tells the product and the simulated program apart besides the HID
// layer they link. Each executable links exactly one definition
// (app/variant/): the product's watches udev, the simulated program's
// watches the simulated bus and puts boards on it.
namespace ProgramVariant {

// Once in main, after the application object exists and before the window.
void prepare();
// The source the window's hot-plug watcher listens to; the watcher owns it.
DeviceChangeSource *createDeviceChangeSource();

} // namespace ProgramVariant
