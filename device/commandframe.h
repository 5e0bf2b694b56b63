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

// Command 21 travels plain both ways; every other frame is encrypted.
constexpr bool isPlainCommand(uint8_t command) { return command == CMD_POLL_INPUT; }
