#pragma once

#include "deviceconfigrecord.h"
#include "readmask.h"

#include <QString>
#include <QtGlobal>

class UsbHandleThread;

// A plain copy of the record fields the window shows, taken in one step
// under the worker's ioMutex: jobs copy and read-alls store under that lock,
// and the record itself cannot be copied.
struct RecordSnapshot
{
    bool isConnected = false;
    int deviceKind = 0;
    quint8 runMode = 0;
    quint8 runRole = 0;
    quint32 readMask = 0;
    bool readAllComplete = false;
    quint16 globalParam[kGlobalParamCount] = {};
    quint16 globalParamMin[kGlobalParamCount] = {};
    quint16 globalParamMax[kGlobalParamCount] = {};
    quint16 modeParam[kModeCount][kGlobalParamCount] = {};
    quint8 modeParamMask[kModeCount][kGlobalParamCount] = {};
    quint8 modeKeyMap[kModeCount][kKeyMapSize] = {};
    quint8 turnableWeightLevel[kWeightLevelCount] = {};
    quint8 extParam[kExtParamSize] = {};
    quint8 sleepUnit = 0;
    quint8 turntableLightPower = 0;
    quint8 buttonLightPower = 0;
    QString firmwareVersion;
    QString mainBoardVersion;
    HsvColor turntableColor[kLightStyleCount][kStyleColourCount] = {};
    HsvColor lightBarColor[kLightBarSlotCount] = {};

    // Takes ioMutex itself.
    static RecordSnapshot take(const UsbHandleThread &worker);
    // The caller holds the lock that guards `record`.
    static RecordSnapshot of(const DeviceConfigRecord &record);

    // The run mode came from this board: the per-mode blocks may be shown.
    bool runModeRead() const { return (readMask & ReadMask::kRunMode) != 0; }
    // The item a parameter combo shows: value minus the parameter's minimum
    // (negative, so no item, below it).
    int comboIndex(int index, quint16 value) const { return int(value) - int(globalParamMin[index]); }
};

// A record text up to its first NUL, never past its 64 bytes.
QString recordText(const char *field);

// The worker's firmware version text, read under its ioMutex.
QString firmwareVersionOf(const UsbHandleThread &worker);
