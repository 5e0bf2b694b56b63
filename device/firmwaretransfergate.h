#pragma once

class QMutex;

// Held by a firmware transfer for its whole length and by a scan pass around
// its enumeration: the scan handshakes every board it finds, which would end
// the session that the transfer is writing through.
class FirmwareTransferGate
{
public:
    static QMutex &mutex();
};
