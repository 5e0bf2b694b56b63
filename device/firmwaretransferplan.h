#pragma once

#include <QVector>

#include <cstdint>

// The CMD_UPDATE sequence of one image: start, chunks of 52 bytes (the last
// one 1 to 52), the checksum step (not for a boot loader) and finish, with
// the progress each step reports.
class FirmwareTransferPlan
{
public:
    static constexpr int kChunkSize = 52;
    // Sub-operation, the first payload byte.
    enum Kind : uint8_t { Start = 1, Chunk = 2, Checksum = 3, Finish = 4 };

    struct Step
    {
        Kind kind = Start;
        int offset = 0;        // Chunk: first image byte
        int length = 0;        // Chunk: bytes carried
        bool last = false;     // Chunk: the last one ("last pkg")
        int progress = -1;     // percent to report once the step succeeded; -1 none

        bool operator==(const Step &o) const
        {
            return kind == o.kind && offset == o.offset && length == o.length && last == o.last
                && progress == o.progress;
        }
    };

    // Empty for a length below 1.
    static QVector<Step> plan(int imageLength, bool bootLoader);

    // The request payload of `step` (at most 57 bytes) into `out`; returns its length.
    static int payload(const Step &step, const uint8_t *image, int imageLength, uint8_t out[60]);
};
