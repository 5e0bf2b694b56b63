/*
 * Counts the users of hidapi under a mutex, so hid_init runs for the first and hid_exit for the
 * last. Each successful acquire needs one release.
 */
#include "hidlayer.h"

#include <QMutex>
#include <QMutexLocker>

#include <hidapi.h>

namespace {

QMutex layerMutex;
int layerReferences = 0;

} // namespace

bool HidLayer::acquire()
{
    QMutexLocker lock(&layerMutex);
    if (layerReferences == 0 && hid_init() != 0)
        return false;
    ++layerReferences;
    return true;
}

void HidLayer::release()
{
    QMutexLocker lock(&layerMutex);
    if (layerReferences <= 0)
        return;
    if (--layerReferences == 0)
        hid_exit();
}

int HidLayer::references()
{
    QMutexLocker lock(&layerMutex);
    return layerReferences;
}
