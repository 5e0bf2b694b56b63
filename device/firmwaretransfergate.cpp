/*
 * Keeps the mutex in a function-local static, constructed on first use.
 */
#include "firmwaretransfergate.h"

#include <QMutex>

QMutex &FirmwareTransferGate::mutex()
{
    static QMutex gate;
    return gate;
}
