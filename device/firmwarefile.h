#pragma once

#include "firmwareimage.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The firmware file format without any I/O: 307200 bytes, AES-128 ECB as a
// whole; decrypted, a JSON header ended by a zero byte in the first 102400
// bytes and the image from offset 102400.
class FirmwareFile
{
public:
    static constexpr int kFileSize = 307200;
    static constexpr int kHeaderArea = 102400;
    static constexpr int kImageOffset = 102400;
    static constexpr int kMaxImageLength = FirmwareImage::kCapacity;

    enum class Header {
        Accepted,
        Unterminated,      // no zero byte in the header area
        NotJson,
        BadNum,            // "Num" present and not 1
        MissingMember,     // "bin_len", "Version", "CLog", "ELog" or "JLog"
        BadLength,         // "bin_len" not a string holding 1..102400
    };

    // The loader's name test: case-sensitive.
    static bool pathAccepted(const QString &path);

    // Reads the header of `size` decrypted bytes (at least kFileSize) into
    // `out`, image included. `out` is written only when the header is accepted.
    static Header parseDecrypted(const uint8_t *data, size_t size, FirmwareImage *out);

    // "bin_len": optional blanks, an optional sign, digits and nothing
    // else; -1 unless the whole text is such a number from 1 to kMaxImageLength.
    static int parseLength(const char *text);
};
