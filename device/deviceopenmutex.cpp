/*
 * Defines the single process-wide mutex shared by code that opens boards.
 */
#include "deviceopenmutex.h"

QMutex deviceOpenMutex;
