#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One image of a firmware file, held by value in a worker's firmwareImages.
struct FirmwareImage
{
    static constexpr int kCapacity = 102400;

    QString version;
    std::array<uint8_t, kCapacity> image{};   // bytes beyond imageLength are zero
    int imageLength = 0;
    QString cLog;
    QString eLog;
    QString jLog;
};
