#pragma once

#include <cstdint>

// Result codes a worker reports with SendExecuteResult. The gaps are unused.
enum ExecuteResult : uint8_t {
    EXEC_CONNECTED = 0,
    EXEC_DISCONNECTED = 1,
    EXEC_CONNECT_ERROR = 2,
    EXEC_UPGRADE_OK = 3,
    EXEC_UPGRADE_FAIL = 4,
    EXEC_WRITE_OK = 7,
    EXEC_PARAMS_READ = 8,
    EXEC_WRITE_FAIL = 10,
    EXEC_INPUT_CHANGED = 15,
    EXEC_ROLE_OK = 19,
    EXEC_ROLE_FAIL = 20,
    EXEC_BOARD_FLAGS = 21,
    EXEC_RECONNECT_BEGIN = 22,
    EXEC_RECONNECT_OPENED = 23,
};
