#pragma once

// Shared by the main window's tests: a window whose members the test can
// reach, a restarter that only records, and the message-box closer.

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

public:
    using VELTRIXoptions::deviceKind;
    // Tests that forge a record or drive a worker behind the window.
    using VELTRIXoptions::usbThreads;
    using VELTRIXoptions::useDpi;
    using VELTRIXoptions::voltageTimer;

    // Refresh and layout.
    using VELTRIXoptions::AdjustSingleBoardCaptions;
    using VELTRIXoptions::ApplyDeviceLayout;
    using VELTRIXoptions::RefreshControls;
    using VELTRIXoptions::SetConnectedStyle;
    using VELTRIXoptions::SetModeParam;
    using VELTRIXoptions::SetSliderRanges;
    using VELTRIXoptions::ShowConnectionState;
    using VELTRIXoptions::currentDeviceEntry;
    using VELTRIXoptions::doubleControllerWidgets;
    using VELTRIXoptions::sideControls;
    using VELTRIXoptions::deviceEntries;
    using VELTRIXoptions::roleConflict;
    using VELTRIXoptions::syncChecked;

    // Connection, dispatch and the write cycle.
    using VELTRIXoptions::SetJobForBoards;
    using VELTRIXoptions::connectedSides;
    using VELTRIXoptions::modeSwitchExpected;
    using VELTRIXoptions::modeSwitchPending;
    using VELTRIXoptions::requestScanPass;
    using VELTRIXoptions::savedDeviceUid;
    using VELTRIXoptions::scanFollowUpPending;
    using VELTRIXoptions::selectWorkerJob;
    using VELTRIXoptions::stopWorker;

    // The key-test view and the supply read-outs.

    // The two-board flows and the lock-out.
    using VELTRIXoptions::applyFlowLock;
    using VELTRIXoptions::requestedMode;
    using VELTRIXoptions::role1PSide;
    using VELTRIXoptions::role1PState;
    using VELTRIXoptions::roleProcedureRunning;
    using VELTRIXoptions::rolePrompt;
    using VELTRIXoptions::roleSide;

    // The firmware upgrade.
    using VELTRIXoptions::tipTextOf;
    using VELTRIXoptions::upgradeAcceptedSession;
    using VELTRIXoptions::upgradeRun;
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

private:
    bool m_recordRequests;
};

