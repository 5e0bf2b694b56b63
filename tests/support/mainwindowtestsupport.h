#pragma once

// Shared by the main window's tests: the window as tests build it, a
// restarter that only records, and the message-box closer.

#include "messageboxcloser.h"
#include "restarter.h"
#include "scantiming.h"
#include "usbmonitorthread.h"
#include "veltrixoptions.h"
#include "windowwidgets.h"

#include <functional>

// The window as tests build it. Its scan passes are shortened when asked,
// from the first one on (ScanTiming's initial divisor, taken when the scan
// thread is created).
class TestWindow : public VELTRIXoptions
{
public:
    explicit TestWindow(const QString &useDpi = QStringLiteral("1"), bool shortScan = true);

private:
    static QString withShortScan(const QString &useDpi, bool shortScan);
};

class RecordingRestarter : public Restarter
{
public:
    explicit RecordingRestarter(bool recordRequests);

    void requestRestart() override;
    bool startDetached(const QString &program, const QStringList &arguments) override;

    int requests = 0;
    int starts = 0;
    bool startSucceeds = true;
    QString program;
    QStringList arguments;
    std::function<void()> onStart;
    // Called at each restart request, after it was counted.
    std::function<void()> onRequest;

private:
    bool m_recordRequests;
};

