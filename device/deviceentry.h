#pragma once

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>

// One board interface found by a scan pass. A value: lists of entries copy them.
struct DeviceEntry
{
    int32_t model = 0;
    QString path;
    QString pairedPath;
    QString productString;
    QString displayName;
    QString displayName2;
    std::array<uint8_t, 64> deviceUid{};  // bytes 0..11 identify the board
    std::array<uint8_t, 64> pairedDeviceUid{};  // the second interface's deviceUid (DEV_DOUBLE)
    int32_t runRole = 0;
};

Q_DECLARE_METATYPE(DeviceEntry)
