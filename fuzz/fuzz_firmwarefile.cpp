// The firmware loader's header and image rules on arbitrary decrypted
// contents. The input is the start of the decrypted file; the rest is zero.
// An accepted file gives one image of 1 to 102400 bytes copied from offset
// 102400, zero beyond its length.

#include "firmwarefile.h"
#include "firmwareimage.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Allocated once: zeroing 400 KB of fresh buffers took most of each run.
    static std::vector<uint8_t> file(size_t(FirmwareFile::kFileSize), 0);
    static const auto image = std::make_unique<FirmwareImage>();
    static size_t previousSize = 0;
    // Only what the last input wrote is zeroed again.
    const size_t used = std::min(size, file.size());
    if (previousSize > used)
        std::memset(file.data() + used, 0, previousSize - used);
    std::memcpy(file.data(), data, used);
    previousSize = used;

    image->image.fill(0xA5);   // an accepted file must zero what its image leaves
    image->imageLength = -7;   // marks "untouched"
    const FirmwareFile::Header result = FirmwareFile::parseDecrypted(file.data(), file.size(), image.get());
    if (result != FirmwareFile::Header::Accepted) {
        if (image->imageLength != -7)
            std::abort();   // a refused file must not fill the image
        return 0;
    }
    const int length = image->imageLength;
    if (length < 1 || length > FirmwareImage::kCapacity)
        std::abort();
    if (std::memcmp(image->image.data(), file.data() + FirmwareFile::kImageOffset, size_t(length)) != 0)
        std::abort();
    for (int i = length; i < FirmwareImage::kCapacity; ++i) {
        if (image->image[size_t(i)] != 0)
            std::abort();
    }
    // The header ends at the first zero byte, inside the header area.
    if (!std::memchr(file.data(), 0, size_t(FirmwareFile::kHeaderArea)))
        std::abort();
    return 0;
}
