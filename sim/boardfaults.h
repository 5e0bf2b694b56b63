#pragma once

#include <QString>

// How a simulated board misbehaves when it answers one command.
struct ReplyFault
{
    bool noReply = false;       // the request is swallowed
    bool wrongEcho = false;     // byte 1 of the reply names another command
    bool echoOnly = false;      // an empty echo instead of the real reply
    int byte0 = -1;             // >= 0: byte 0 of the reply, whatever the payload
    int payloadLength = -1;     // >= 0: the reply carries this many payload bytes
    int status = -1;            // >= 0: the status byte (payload byte 0) of the reply
    int delayMs = 0;            // the reply arrives this much later
    bool readsOnly = false;     // the fault hits only reads (payload byte 0 is 0): a write succeeds, its read-back fails
    bool writesOnly = false;    // the fault hits only writes (every request but a read): a write fails, the
                                // block still reads back; with `status` the board refuses the write: it
                                // answers the status and keeps what it held
    int count = 0;              // > 0: the fault hits only the next `count` requests it applies to, then ends
};

// Faults of a whole board. Counts are 1-based; 0 switches a fault off.
struct BoardFaults
{
    bool wrongChallengeRandom = false;  // the challenge reply carries another random byte
    bool failWrite = false;             // hid_write on the board returns -1
    bool failOpen = false;              // hid_open_path of the board returns null
    bool noSaveReply = false;           // CMD_SAVE_PARAM is never answered
    bool echoMissingCommands = false;   // a command the model lacks gets an empty echo
    int disconnectAfterFrame = 0;       // the board leaves the bus on receiving frame N (unanswered)
    int disconnectOnCommand = -1;       // >= 0: it leaves on receiving a frame of this command (unanswered)
    int refuseCommandNumber = 0;        // frame N is not answered
    int versionChangeFrom = 0;          // from the Nth CMD_SYNC_VERSION on, answer changedVersion
    QString changedVersion;
};
