/*
 * Turns a worker's live record into plain values that can be used without its lock. take and
 * firmwareVersionOf lock ioMutex themselves, while of leaves the locking to its caller. The text
 * fields pass through recordText, which bounds their length.
 */
#include "recordsnapshot.h"

#include "usbhandlethread.h"

#include <QMutexLocker>

#include <cstring>

QString recordText(const char *field)
{
    // The length is capped first, so a field filled to the end without a NUL is not read past its
    // size.
    return QString::fromUtf8(field, int(qstrnlen(field, DeviceConfigRecord::kTextSize)));
}

QString firmwareVersionOf(const UsbHandleThread &worker)
{
    // The lock lasts until the returned text has been built from the field.
    QMutexLocker lock(&worker.ioMutex);
    return recordText(worker.firmwareVersion);
}

RecordSnapshot RecordSnapshot::take(const UsbHandleThread &worker)
{
    // One lock spans the whole copy, so the fields all belong to the same moment.
    QMutexLocker lock(&worker.ioMutex);
    return of(worker);
}

RecordSnapshot RecordSnapshot::of(const DeviceConfigRecord &record)
{
    RecordSnapshot copy;
    copy.isConnected = record.isConnected.load() != 0;
    copy.deviceKind = record.deviceKind;
    copy.runMode = record.run_mod;
    copy.runRole = record.runRole;
    copy.readMask = record.readMask.load();
    copy.readAllComplete = record.readAllComplete.load();
    // The size comes from the destination, so the record's array must match it in element type and
    // count; this holds for each block copied here.
    std::memcpy(copy.globalParam, record.globalParam, sizeof copy.globalParam);
    std::memcpy(copy.globalParamMin, record.globalParamMin, sizeof copy.globalParamMin);
    std::memcpy(copy.globalParamMax, record.globalParamMax, sizeof copy.globalParamMax);
    std::memcpy(copy.modeParam, record.modeParam, sizeof copy.modeParam);
    std::memcpy(copy.modeParamMask, record.modeParamMask, sizeof copy.modeParamMask);
    std::memcpy(copy.modeKeyMap, record.modeKeyMap, sizeof copy.modeKeyMap);
    std::memcpy(copy.turnableWeightLevel, record.turnableWeightLevel, sizeof copy.turnableWeightLevel);
    std::memcpy(copy.extParam, record.extParam, sizeof copy.extParam);
    copy.sleepUnit = record.SleepUint;
    copy.turntableLightPower = record.turntableLightPower;
    copy.buttonLightPower = record.buttonLightPower;
    copy.firmwareVersion = recordText(record.firmwareVersion);
    copy.mainBoardVersion = recordText(record.mainBoardVersion);
    std::memcpy(copy.turntableColor, record.turntableColor, sizeof copy.turntableColor);
    std::memcpy(copy.lightBarColor, record.lightBarColor, sizeof copy.lightBarColor);
    return copy;
}
