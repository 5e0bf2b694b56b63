#pragma once

// The process's HID layer, shared by every wrapper: started by the first
// reference and released by the last, so one wrapper going away never pulls
// the layer from under the others.
class HidLayer
{
public:
    // False when the layer could not be started (no reference is taken).
    static bool acquire();
    static void release();
    static int references();
};
