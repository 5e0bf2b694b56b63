#pragma once

#include "deviceentry.h"

#include <QList>

// Joins the two interfaces of each double controller into one entry: the
// DEV_DOUBLE entries are paired two by two in list order, the first of a pair
// takes the second's path as its pairedPath and its deviceUid as its
// pairedDeviceUid, and the second leaves the list.
// An odd last one stays alone; entries of other models are not touched.
QList<DeviceEntry> pairDoubleControllers(const QList<DeviceEntry> &entries);
