#pragma once

// Shared by the main window's tests: a window whose members the test can
// reach, a restarter that only records, and the message-box closer.

#include "messageboxcloser.h"
#include "restarter.h"
#include "usbmonitorthread.h"
#include "veltrixoptions.h"

#include <functional>

// The window with its members public. Its first scan pass is shortened
// when asked, as soon as the constructor has returned (a pass already in
// its first wait keeps the full length, which only makes a test slower).
class TestWindow : public VELTRIXoptions
{
public:
    explicit TestWindow(const QString &useDpi = QStringLiteral("1"), bool shortScan = true);

    using VELTRIXoptions::btnMapCombos1P;
    using VELTRIXoptions::btnMapCombos2P;
    using VELTRIXoptions::bindButtons1P;
    using VELTRIXoptions::bindButtons2P;
    using VELTRIXoptions::buttonLightPowerSwitch;
    using VELTRIXoptions::clearButtons1P;
    using VELTRIXoptions::clearButtons2P;
    using VELTRIXoptions::deadZoneChecks;
    using VELTRIXoptions::deadZoneCombos;
    using VELTRIXoptions::debugLabel1P;
    using VELTRIXoptions::debugLabel2P;
    using VELTRIXoptions::debugParamEdits;
    using VELTRIXoptions::defaultButtons;
    using VELTRIXoptions::deviceKind;
    using VELTRIXoptions::fnKeyWidgets;
    using VELTRIXoptions::holdTimeChecks;
    using VELTRIXoptions::holdTimeLabels;
    using VELTRIXoptions::holdTimeSliders;
    using VELTRIXoptions::keyEdits1P;
    using VELTRIXoptions::keyEdits2P;
    using VELTRIXoptions::keyLabelPos;
    using VELTRIXoptions::keyLabels;
    using VELTRIXoptions::loadingForm;
    using VELTRIXoptions::paramTimer;
    using VELTRIXoptions::resDeadZoneChecks;
    using VELTRIXoptions::resDeadZoneCombos;
    using VELTRIXoptions::reserveDeadZoneChecks;
    using VELTRIXoptions::reserveDeadZoneCombos;
    using VELTRIXoptions::resisHoldTimeChecks;
    using VELTRIXoptions::resisHoldTimeLabels;
    using VELTRIXoptions::resisHoldTimeSliders;
    using VELTRIXoptions::resolutionChecks;
    using VELTRIXoptions::resolutionCombos;
    using VELTRIXoptions::reverseTimeChecks;
    using VELTRIXoptions::reverseTimeLabels;
    using VELTRIXoptions::reverseTimeSliders;
    using VELTRIXoptions::rotationChecks;
    using VELTRIXoptions::rotationCombos;
    using VELTRIXoptions::sideLabel1P;
    using VELTRIXoptions::sideLabel2P;
    using VELTRIXoptions::turntableLightPowerSwitch;
    using VELTRIXoptions::ui;
    using VELTRIXoptions::usbMonitor;
    using VELTRIXoptions::usbThreads;
    using VELTRIXoptions::useDpi;
    using VELTRIXoptions::voltageTimer;
    using VELTRIXoptions::weightLevelEdits;

    // Refresh and layout.
    using VELTRIXoptions::AdjustSingleBoardCaptions;
    using VELTRIXoptions::ApplyDeviceLayout;
    using VELTRIXoptions::RefreshControls;
    using VELTRIXoptions::SetConnectedStyle;
    using VELTRIXoptions::SetModeParam;
    using VELTRIXoptions::SetSliderRanges;
    using VELTRIXoptions::ShowConnectionState;
    using VELTRIXoptions::applyButtonMapEnabling;
    using VELTRIXoptions::applyControllerModeEnabling;
    using VELTRIXoptions::applyKeyboardTurntableEnabling;
    using VELTRIXoptions::currentDeviceEntry;
    using VELTRIXoptions::doubleControllerWidgets;
    using VELTRIXoptions::sideControls;
    using VELTRIXoptions::deviceEntries;
    using VELTRIXoptions::roleConflict;
    using VELTRIXoptions::syncChecked;

    // Connection, dispatch and the write cycle.
    using VELTRIXoptions::SetJobForBoards;
    using VELTRIXoptions::connectStartedSides;
    using VELTRIXoptions::connectToEntry;
    using VELTRIXoptions::connectedSides;
    using VELTRIXoptions::deadlines;
    using VELTRIXoptions::entryAt;
    using VELTRIXoptions::modeSwitchExpected;
    using VELTRIXoptions::modeSwitchPending;
    using VELTRIXoptions::refreshedSides;
    using VELTRIXoptions::requestScanPass;
    using VELTRIXoptions::savedDeviceUid;
    using VELTRIXoptions::scanFollowUpPending;
    using VELTRIXoptions::selectWorkerJob;
    using VELTRIXoptions::stopWorker;
    using VELTRIXoptions::windowTiming;
    using VELTRIXoptions::writeBook;

    // The key-test view and the supply read-outs.
    using VELTRIXoptions::UpdateSupplyVoltage;
    using VELTRIXoptions::debugSymbol1P;
    using VELTRIXoptions::debugSymbol2P;

    // The two-board flows and the lock-out.
    using VELTRIXoptions::DetectRoleKey;
    using VELTRIXoptions::applyFlowLock;
    using VELTRIXoptions::dpiSwitch;
    using VELTRIXoptions::flowBusy;
    using VELTRIXoptions::requestedMode;
    using VELTRIXoptions::role1PSide;
    using VELTRIXoptions::role1PState;
    using VELTRIXoptions::role2PState;
    using VELTRIXoptions::roleBeforeWrite;
    using VELTRIXoptions::roleProcedureRunning;
    using VELTRIXoptions::rolePrompt;
    using VELTRIXoptions::roleSide;

    // The firmware upgrade.
    using VELTRIXoptions::tipTextOf;
    using VELTRIXoptions::transferRunning;
    using VELTRIXoptions::upgradeAcceptedSession;
    using VELTRIXoptions::upgradeRebootPending;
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

