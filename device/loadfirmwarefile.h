#pragma once

#include <QString>

class UsbHandleThread;

// The window's form of UsbHandleThread::LoadFirmwareFile; false for no worker.
bool LoadFirmwareFile(UsbHandleThread *worker, const QString &path);
