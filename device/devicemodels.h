#pragma once

#include "devicekind.h"

#include <QStringList>

// Index-aligned by DeviceKind 0..4.
extern const QStringList DeviceDisplayNames2;
extern const QStringList DeviceDisplayNames;
extern const QStringList DeviceProductKeys;

// The factory firmware's fragment, also tested on its own against a version text.
extern const char kFactoryProductKey[];

// Index of the first product fragment the string contains (case-sensitive),
// or -1 when it contains none.
int deviceModelOf(const QString &productString);
inline bool isKnownDeviceModel(const QString &productString) { return deviceModelOf(productString) >= 0; }
