/*
 * Gives the abstract change source its one out-of-line destructor definition.
 */
#include "devicechangesource.h"

DeviceChangeSource::~DeviceChangeSource() = default;
