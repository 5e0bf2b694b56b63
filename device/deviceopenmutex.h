#pragma once

#include <QMutex>

// Serialises opening and handshaking a board across the two workers.
extern QMutex deviceOpenMutex;
