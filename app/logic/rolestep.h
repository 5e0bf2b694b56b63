#pragma once

// The state of one step of the 1P/2P role procedure.
enum RoleStep {
    RoleIdle = 0,
    RoleWaitKey = 1,
    RoleWaitWrite = 2,
    RoleDone = 3,
    RoleFailed = 4,
};
