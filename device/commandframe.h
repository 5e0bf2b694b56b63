#pragma once

#include <cstdint>

enum CommandId : uint8_t {
    CMD_HANDSHAKE = 1,
    CMD_SYNC_VERSION = 2,
    CMD_UPDATE = 4,
    CMD_SYNC_MAIN_BOARD_VERSION = 13,
    CMD_SYNC_GLOBAL_PARAM = 14,
    CMD_SYNC_GBLOBAL_MODE_PARAM = 15,
    CMD_SYNC_GBLOBAL_PARAM_MASK = 16,
    CMD_SAVE_PARAM = 17,
    CMD_SYNC_RUN_MODE = 18,
    CMD_SYNC_RUN_ROLE = 19,
    CMD_POLL_INPUT = 21,
    CMD_SYNC_GLOBAL_PARAM_DEFAULT = 22,
    CMD_SYC_TURNTABLE_LEVEL = 23,
    CMD_SYNC_KEY_MAP = 25,
    CMD_SET_RGB = 26,
    CMD_SET_DEFAULT = 27,
    CMD_SYNC_SLEEP = 28,
    CMD_SYNC_EXT_PARAM = 31,
    CMD_SYNC_LIGHTBARCOLOR = 33,
    CMD_SYNC_DEVICE_INFO = 34,
};

constexpr int kFrameSize = 64;
constexpr int kReportSize = 65;
constexpr int kMaxRequestPayload = 60;
constexpr int kMaxReplyPayload = 61;

// Fills a zeroed 64-byte request: length, command, random byte, payload,
// checksum in the last byte. Refuses (false, frame untouched) a payload
// longer than 60 bytes or a negative length.
bool buildRequest(uint8_t command, const uint8_t *payload, int length, uint8_t randomByte,
                  uint8_t frame[kFrameSize]);

// A reply matches when byte 1 is the command and byte 0 lies in 2..63.
// The random byte and the checksum of a reply are not checked.
bool replyMatches(const uint8_t frame[kFrameSize], uint8_t command);

// The mode a reply must name: a read of the mode-parameter or mask block
// is answered with the mode in payload byte 1, so a late reply for another
// mode is told apart; a write's echo is held to it only when it carries that
// byte. Replies of other commands name no block (index -1).
struct ReplyBlock
{
    int index = -1;
    bool required = false; // a reply without the byte does not match
};
ReplyBlock replyBlockOf(uint8_t command, const uint8_t *payload, int length);
// For a frame that replyMatches: it names `block`, or nothing where allowed.
bool replyNamesBlock(const uint8_t frame[kFrameSize], ReplyBlock block);

// Command 21 travels plain both ways; every other frame is encrypted.
constexpr bool isPlainCommand(uint8_t command) { return command == CMD_POLL_INPUT; }
