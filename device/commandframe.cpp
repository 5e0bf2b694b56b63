/*
 * Builds request frames and tells whether a reply answers a request. replyMatches checks command
 * and length first; replyNamesBlock then compares the reply's mode byte with the block
 * replyBlockOf took from the request's payload.
 */
#include "commandframe.h"

#include "checksum.h"

#include <cstring>

bool buildRequest(uint8_t command, const uint8_t *payload, int length, uint8_t randomByte,
                  uint8_t frame[kFrameSize])
{
    if (length < 0 || length > kMaxRequestPayload || (length > 0 && !payload))
        return false;
    std::memset(frame, 0, kFrameSize);
    frame[0] = static_cast<uint8_t>(length + 2);
    frame[1] = command;
    frame[2] = randomByte;
    if (length > 0)
        std::memcpy(frame + 3, payload, static_cast<size_t>(length));
    // Byte 0 counts command, random byte and payload, so the sum covers exactly these: bytes 1..5
    // for 3 payload bytes, 1..62 for the full 60, which leaves byte 63 free.
    frame[kFrameSize - 1] = Checksum8(frame + 1, frame[0]);
    return true;
}

bool replyMatches(const uint8_t frame[kFrameSize], uint8_t command)
{
    return frame[1] == command && frame[0] >= 2 && frame[0] <= 63;
}

ReplyBlock replyBlockOf(uint8_t command, const uint8_t *payload, int length)
{
    ReplyBlock block;
    if ((command == CMD_SYNC_GBLOBAL_MODE_PARAM || command == CMD_SYNC_GBLOBAL_PARAM_MASK) && payload && length >= 2) {
        block.index = payload[1];
        block.required = payload[0] == 0;
    }
    return block;
}

bool replyNamesBlock(const uint8_t frame[kFrameSize], ReplyBlock block)
{
    if (block.index < 0)
        return true;
    // Payload byte 1 is frame byte 4; byte 0 holds the payload length + 2.
    if (frame[0] - 2 < 2)
        return !block.required;
    return frame[4] == block.index;
}
