#include "usbhandlethread.h"

// Stand-ins until the write and firmware jobs land: each returns to the
// idle poll at once (an empty job would be called again and again).

void UsbHandleThread::ThreadSetDefault() { finishJob(); }
void UsbHandleThread::ThreadSetKeyMap() { finishJob(); }
void UsbHandleThread::ThreadSetRgb() { finishJob(); }
void UsbHandleThread::ThreadSetLightBarColor() { finishJob(); }
void UsbHandleThread::ThreadSetSleep() { finishJob(); }
void UsbHandleThread::ThreadSetRunMode() { finishJob(); }
void UsbHandleThread::ThreadSetAllParam() { finishJob(); }
void UsbHandleThread::ThreadSetRunRole() { finishJob(); }
void UsbHandleThread::ThreadSetExtParam() { finishJob(); }
void UsbHandleThread::ThreadSetModeParam() { finishJob(); }
void UsbHandleThread::ThreadSetGlobalParam() { finishJob(); }
void UsbHandleThread::ThreadSetTurntableLevel() { finishJob(); }
void UsbHandleThread::ThreadUpdateFirmware() { finishJob(); }

bool UsbHandleThread::LoadFirmwareFile(const QString &)
{
    return false;
}

int UsbHandleThread::UpgradeFirmware()
{
    return 0;
}
