/*
 * Separates the arithmetic of a transfer from its encoding: plan lists the steps without seeing
 * the image, and payload turns one step into request bytes. Both must be given the same image
 * length, or a chunk's offset could point outside the image.
 */
#include "firmwaretransferplan.h"

#include "checksum.h"
#include "littleendian.h"

#include <cstring>

QVector<FirmwareTransferPlan::Step> FirmwareTransferPlan::plan(int imageLength, bool bootLoader)
{
    QVector<Step> steps;
    if (imageLength < 1)
        return steps;
    // Leaves room for a partial chunk, the start, the checksum and the finish.
    steps.reserve(imageLength / kChunkSize + 4);
    steps.append(Step{Start});
    int j = 0;
    while (j < imageLength) {
        Step chunk{Chunk, j};
        // Exactly 52 bytes left count as the last chunk: 104 bytes give chunks at 0 and 52, the
        // first reporting 50.
        if (imageLength - j > kChunkSize) {
            chunk.length = kChunkSize;
            j += kChunkSize;
            // Computed in double precision and truncated toward zero.
            chunk.progress = int(double(j) / double(imageLength) * 100.0);
            steps.append(chunk);
        } else {
            chunk.length = imageLength - j;
            chunk.last = true;
            j = imageLength;
            if (bootLoader) {
                chunk.progress = 100;
                steps.append(chunk);
            } else {
                steps.append(chunk);
                // Here the last chunk keeps progress -1, and 100 is reported only after the
                // checksum step.
                steps.append(Step{Checksum, 0, 0, false, 100});
            }
        }
    }
    steps.append(Step{Finish});
    return steps;
}

int FirmwareTransferPlan::payload(const Step &step, const uint8_t *image, int imageLength, uint8_t out[60])
{
    out[0] = step.kind;
    switch (step.kind) {
    case Start:
        LittleEndian::writeU32(out + 1, uint32_t(imageLength));
        return 5;
    case Chunk:
        LittleEndian::writeU32(out + 1, uint32_t(step.offset));
        std::memcpy(out + 5, image + step.offset, size_t(step.length));
        return 5 + step.length;
    case Checksum:
        out[1] = Checksum8(image, imageLength);
        return 2;
    case Finish:
        return 1;
    }
    return 1;
}
