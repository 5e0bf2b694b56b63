#pragma once

#include "firmwarefile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>

// Makes firmware files for tests and benchmarks: a JSON header and an image
// in, the encrypted file out. Every field the loader checks can be broken.
class FirmwareFileBuilder
{
public:
    // The layout the loader reads.
    static constexpr int kFileSize = FirmwareFile::kFileSize;
    static constexpr int kImageOffset = FirmwareFile::kImageOffset;

    // A header the loader accepts: Num 1, bin_len as a string, the change logs.
    static QJsonObject standardHeader(const QString &version, int imageLength);
    // Compact JSON text of `header`.
    static QByteArray headerText(const QJsonObject &header);

    // The header text as it goes in (its zero terminator is added).
    QByteArray header;
    // Placed at offset 102400; longer images are cut at the end of the file.
    QByteArray image;
    // The length of the file written; the content is built for 307200 bytes.
    int fileSize = kFileSize;
    // False: the header area has no zero byte at all.
    bool terminateHeader = true;

    FirmwareFileBuilder() = default;
    FirmwareFileBuilder(const QString &version, const QByteArray &image);

    // The 307200 bytes before encryption.
    QByteArray decrypted() const;
    // Encrypted with `key`, cut or padded (with zeros) to fileSize.
    QByteArray encrypted(const std::array<uint8_t, 16> &key) const;
    bool write(const QString &path, const std::array<uint8_t, 16> &key) const;

    // `length` bytes that differ from offset to offset.
    static QByteArray patternImage(int length, uint8_t seed = 0x5A);

    // An image a simulated board recognises: kVersionMarker, `version` and a
    // zero byte, then pattern bytes up to `length` (cut to `length` when
    // shorter). A board that finishes such a transfer reports `version`.
    static QByteArray simulatedImage(const QString &version, int length);
    // The version an image of simulatedImage() carries; empty for any other.
    static QString versionInImage(const QByteArray &image);
    static constexpr char kVersionMarker[] = "VXSIM-VERSION:";
};
