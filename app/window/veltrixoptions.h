#pragma once

#include "boardsets.h"
#include "deadlineowner.h"
#include "deviceentry.h"
#include "editadmission.h"
#include "editedtables.h"
#include "knownboardblocks.h"
#include "languagepack.h"
#include "lighttargets.h"
#include "restoretable.h"
#include "rolesteps.h"
#include "rolewrites.h"
#include "tippresenter.h"
#include "upgraderun.h"
#include "windowtiming.h"
#include "writecyclebook.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class ElaLineEdit;
class ElaToggleSwitch;
class LatestValueRelay;
class LoadingForm;
class PacedBarValue;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class ScanTiming;
class SetWhenShown;
class Ui_VELTRIXoptions;
class UsbHandleThread;
class UsbHotPlugDelete;
class UsbmonitorThread;
class confirmDialog;
struct InputSnapshot;

namespace LiveInputView {
struct Plan;
struct WeightTakeOver;
}

namespace ModeSwitchCheck {
enum class Outcome;
}

namespace KeyMapTargets {
struct Target;
enum class Option;
} // namespace KeyMapTargets

// The program's single main window. It owns the form, the language pack,
// the busy overlay, the two device workers and the scan thread; every user
// action becomes a change of a worker's record followed by a job.
//
// Tests reach it as a user does (widgets by object name, the presenters,
// the simulated boards); the few read-only accessors below say why a test
// needs them.
//
// Which file holds what:
//   veltrixoptions.cpp                 construction, the workers and the scan thread, release
//   veltrixoptions_wiring.cpp          widget families looked up by name and connected
//   veltrixoptions_connection.cpp      scan passes, the device selector, connecting, expired deadlines,
//                                      the overlay while a board reads
//   veltrixoptions_dispatch.cpp        worker results: acceptance, prologue, the order of the hooks
//   veltrixoptions_connectedstyle.cpp  the connected and disconnected look, single-board captions
//   veltrixoptions_layout.cpp          the form adapted to the model of the current entry
//   veltrixoptions_refresh.cpp         the controls from a record: gate, global block, slider ranges
//   veltrixoptions_refreshside.cpp     the refresh's per-side block, enabling rules
//   veltrixoptions_writecycle.cpp      write cycles, held jobs, confirmations, failures, time-out,
//                                      refused edits, the restore's answer at its read-back
//   veltrixoptions_globalcontrols.cpp  global sliders and turntable combos, the sleep combo
//   veltrixoptions_modesliders.cpp     per-mode sliders and their boxes, the sliders' drag rule
//   veltrixoptions_modestores.cpp      the per-mode stores: the boards a per-mode control writes,
//                                      their run-mode blocks, SetModeParam
//   veltrixoptions_modecombos.cpp      per-mode turntable combos (1P and 2P columns), resolution
//   veltrixoptions_modeoptions.cpp     the mode options of modes 1 to 5
//   veltrixoptions_keybindings.cpp     bind and clear buttons, the DS4 button map
//   veltrixoptions_lights.cpp          colours, light styles, light power
//   veltrixoptions_editedtables.cpp    weight levels and debug parameters edited as text
//   veltrixoptions_restore.cpp         the restore buttons
//   veltrixoptions_liveinput.cpp       the key-test view and the supply read-outs
//   veltrixoptions_sync.cpp            the comparison of a double controller's boards
//   veltrixoptions_role.cpp            the 1P/2P roles: procedure, buttons, check at a connection
//   veltrixoptions_modeswitch.cpp      the game-mode switch
//   veltrixoptions_firmware.cpp        the firmware upgrade
//   veltrixoptions_flowlock.cpp        the lock-out while a flow runs, the close
//   veltrixoptions_restart.cpp         the DPI switch's restart
//   veltrixoptions_presenters.cpp      tips and questions through the installed presenter
//   veltrixoptions_language.cpp        captions in the chosen language
//   veltrixoptions_plot.cpp            the plot test dialog
// Private headers: veltrixoptions_refresh_p.h (the shown-value rule, the refresh's helpers),
// veltrixoptions_globalsliders_p.h (the global sliders' table),
// veltrixoptions_families_p.h (the families' sender lookup, label format).
// Beside the window: pacedbarvalue (the paced firmware bar),
// opaqueoverparent (indicators that paint their parent's colour),
// setwhenshown (what hidden pages show, set when they are shown),
// applicationstartup (what main runs).
class VELTRIXoptions : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window and starts the first device scan; does not show it.
    // Throws what the HID layer throws when it cannot start ("hid_init
    // failed"); nothing it allocated is left behind.
    VELTRIXoptions(QWidget *parent, QString useDpi);
    ~VELTRIXoptions() override;

    // Once per start (main): without valid protocol keys no board can be
    // listed, so a tip names the keys file and its four settings.
    void tellMissingProtocolKeys();
    // Once per start, from the scan: a board was found that this user may
    // not open, so a tip names the access rule and says to replug.
    void tellBoardAccessRefused();

    // --- Read-only views for tests ------------------------------------------
    // Tests watch a worker's results and read its record (under ioMutex)
    // to see what the window stored before a board received it.
    const UsbHandleThread *workerOf(quint8 side) const { return usbThreads[side & 1]; }
    // Tests wait for the scan thread's pass to end and count its lists.
    const UsbmonitorThread *scanThread() const { return usbMonitor; }
    // A scan pass runs, or its end has not been handled here yet (a
    // follow-up pass it queued continues it): the boards served now are
    // stopped when it starts or ends. Tests wait for this end, not the
    // thread's.
    bool scanPassRunning() const { return scanPassOutstanding; }
    // The deadlines' and the write time-out's divisor, and the scan passes'
    // timing, which tests change (both 1 in the product).
    WindowTiming &timing() { return windowTiming; }
    ScanTiming &scanTiming();

    // What the window awaits, for tests that check a flow waits for the
    // right thing (a frame log cannot tell a pending wait from none).
    // The write cycles: the open cycle, the sides it waits for, the busy workers.
    const WriteCycleBook &writeCycles() const { return writeBook; }
    // The awaited operations whose deadline runs.
    const DeadlineOwner &awaitedDeadlines() const { return deadlines; }
    // The write cycle's time-out runs; its tip follows when it expires.
    bool writeTimeoutRunning() const { return paramTimer.isActive(); }
    // The sides the last connect started, that reported EXEC_CONNECTED and
    // whose controls were refreshed from their read since.
    quint8 sidesStarted() const { return connectStartedSides; }
    quint8 sidesConnected() const { return connectedSides; }
    quint8 sidesRefreshed() const { return refreshedSides; }
    // The state of the role procedure's step for 1P (role 0) or 2P (1).
    int roleStepState(int role) const { return role == 0 ? role1PState : role2PState; }
    // The run-mode switch: its reads still awaited, and per side whether a
    // mode change is expected from it.
    int modeSwitchReadsAwaited() const { return modeSwitchPending; }
    quint8 modeSwitchExpectation(quint8 side) const { return modeSwitchExpected[side & 1]; }
    // An upgraded board's restart is awaited.
    bool awaitsUpgradeReboot() const { return upgradeRebootPending; }
    // (veltrixoptions_flowlock.cpp) A two-board flow, a firmware transfer
    // or a board's read of its configuration runs: the editing controls,
    // the device selector and the DPI switch are locked and their slots
    // refuse, so no input starts another flow or a write meanwhile.
    bool flowBusy() const;
    // A firmware transfer runs: from Start until every started side has
    // reported and its tips are closed (veltrixoptions_firmware.cpp).
    bool transferRunning() const;

public slots:
    void UsbPlugOut(QString devid);
    void UsbPlugIn(QString devid);
    void FromThreadRefreshUi(quint8 t, quint8 role, quint32 ticket = 0);
    void SetUsbThreadTimout();
    void RevUsbDeviceList();
    void ScanUsbDeviceList();

    // Slots: the on_<object>_<signal> ones are connected by name at the end
    // of setupUi, the rest in veltrixoptions_wiring.cpp; tst_windowwiring
    // checks every connection.
private slots:
    void on_comboBox_currentIndexChanged(int value);
    void on_horizontalSliderReleaseTime_valueChanged(int value);
    void on_horizontalSliderReleaseTime_sliderReleased();
    void on_horizontalSliderPressTime_valueChanged(int value);
    void on_horizontalSliderPressTime_sliderReleased();
    void on_horizontalSliderTurntableReverseTime_valueChanged(int value);
    void on_horizontalSliderTurntableReverseTime_sliderReleased();
    void on_horizontalSliderTurntableHoldTime_valueChanged(int value);
    void on_horizontalSliderTurntableHoldTime_sliderReleased();
    void on_horizontalSliderButtonBulbsEffect_valueChanged(int value);
    void on_horizontalSliderButtonBulbsEffect_sliderReleased();
    void on_horizontalSliderButtonBrightness_valueChanged(int value);
    void on_horizontalSliderButtonBrightness_sliderReleased();
    void on_horizontalSliderTurntableBrightness_valueChanged(int value);
    void on_horizontalSliderTurntableBrightness_sliderReleased();
    void on_horizontalSliderLightBarBrightness_valueChanged(int value);
    void on_horizontalSliderLightBarBrightness_sliderReleased();
    void horizontalSliderTurntableReverseTime_valueChanged(int value);
    void horizontalSliderTurntableReverseTime_sliderReleased();
    void horizontalSliderTurntableReverseTime_sliderPressed();
    void horizontalSliderTurntableHoldTime_valueChanged(int value);
    void horizontalSliderTurntableHoldTime_sliderPressed();
    void horizontalSliderTurntableHoldTime_sliderReleased();
    void horizontalSliderTurntableResisHoldTime_valueChanged(int value);
    void horizontalSliderTurntableResisHoldTime_sliderReleased();
    void horizontalSliderTurntableResisHoldTime_sliderPressed();
    void on_ComboBoxResolution_currentIndexChanged(int value);
    void on_ComboBoxTurntableDeadZone_currentIndexChanged(int value);
    void on_ComboBoxTurntableResDeadZone_currentIndexChanged(int value);
    void on_ComboBoxTurnTableRotation_currentIndexChanged(int value);
    void on_ComboBox1PTurntableLightStyle_currentIndexChanged(int value);
    void on_ComboBox2PTurntableLightStyle_currentIndexChanged(int value);
    void checkBoxTurntableReverseTime_check(int value);
    void checkBoxTurntableHoldTime_check(int value);
    void checkBoxTurntableResisHoldTime_check(int value);
    void checkBoxTurntableDeadZone1P_check(int value);
    void checkBoxTurntableResDeadZone1P_check(int value);
    void checkBoxTurnTableRotation1P_check(int value);
    void checkBoxTurntableDeadZone2P_check(int value);
    void checkBoxTurntableResDeadZone2P_check(int value);
    void checkBoxTurnTableRotation2P_check(int value);
    void checkBoxTurntableReserveDeadZone1P_check(int value);
    void checkBoxTurntableReserveDeadZone2P_check(int value);
    void ComboBoxTurntableReserveDeadZone1P_currentIndexChanged(int value);
    void ComboBoxTurntableReserveDeadZone2P_currentIndexChanged(int value);
    void ComboBoxTurntableDeadZone1P_currentIndexChanged(int value);
    void ComboBoxTurntableResDeadZone1P_currentIndexChanged(int value);
    void ComboBoxTurnTableRotation1P_currentIndexChanged(int value);
    void ComboBoxTurntableDeadZone2P_currentIndexChanged(int value);
    void ComboBoxTurntableResDeadZone2P_currentIndexChanged(int value);
    void ComboBoxTurnTableRotation2P_currentIndexChanged(int value);
    void checkBoxTurntableResolution_check(int value);
    void ComboBoxTurntableResolution_currentIndexChanged(int value);
    void on_BtnChangeModeBtn_clicked();
    void on_BtnSet1p2P_clicked();
    // The one handler of expired deadlines, told which operation's expired.
    void SetRoleTimeout(AwaitedOperation expired);
    void on_BtnDefaultKeyMouse_14_clicked();
    void BtnBind();
    void BtnClear();
    void comboxKeyBind(int value);
    void on_comboBoxEAC2x1PXY_currentIndexChanged(int value);
    void on_comboBoxEAC2x2PXY_currentIndexChanged(int value);
    void on_checkBoxEAC2x1PXYReserve_stateChanged(int value);
    void on_checkBoxEAC2x2PXYReserve_stateChanged(int value);
    void on_Btn1pLeftColor_clicked();
    void on_Btn1pRightColor_clicked();
    void on_Btn2pLeftColor_clicked();
    void on_Btn2pRightColor_clicked();
    void on_checkBoxHIDturntableResistance_stateChanged(int value);
    void on_checkBoxHIDLightSupportButtons_stateChanged(int value);
    void on_checkBoxHIDLightSupportTurntable_stateChanged(int value);
    void on_checkBoxLR2Turntable_stateChanged(int value);
    void on_checkBoxLR2Turntable1_stateChanged(int value);
    void on_checkBoxLR2Turntable2_stateChanged(int value);
    void on_checkBoxControllerXYReserve1P_stateChanged(int value);
    void on_checkBoxControllerXYReserve2P_stateChanged(int value);
    void on_comboBoxControllerXY1P_currentIndexChanged(int value);
    void on_comboBoxControllerXY2P_currentIndexChanged(int value);
    void on_radioButton1Panalogs_clicked(bool checked);
    void on_radioButton2Panalogs_clicked(bool checked);
    void on_radioButton1PBtn_clicked();
    void on_radioButton2PBtn_clicked();
    void on_radioBtnAnalogs1p_clicked();
    void on_radioBtnButtons1p_clicked();
    void on_radioBtnAnalogs2p_clicked();
    void on_radioBtnButtons2p_clicked();
    void on_checkBoxTurntableReserve1p_stateChanged(int value);
    void on_checkBoxTurntableReserve2p_stateChanged(int value);
    void LineEditTurntableLevelEnter();
    void SetBtnDefalut();
    void on_RadioTruntableAsMouse1pAsMouse_clicked();
    void on_RadioTruntableAsMouse1pAsKeyboard_clicked();
    void on_RadioTruntableAsMouse2pAsMouse_clicked();
    void on_RadioTruntableAsMouse2pAsKeyboard_clicked();
    void on_checkBoxKeyboardTurntableReserve1p_stateChanged(int value);
    void on_checkBoxKeyboardTurntableReserve2p_stateChanged(int value);
    void on_comboBoxKnobAnalogOutput1Pxy_currentIndexChanged(int value);
    void on_comboBoxKnobAnalogOutput2Pxy_currentIndexChanged(int value);
    void on_comboBoxSleep_currentIndexChanged(int value);
    void on_BtnSelectFile_clicked();
    void on_BtnStartUpdate_clicked();
    void onResatrt();
    void on_comboBox_2_currentIndexChanged(int value);
    void on_ComboBoxTurntableReserveDeadZone_currentIndexChanged(int value);
    void on_pushButtonTest_clicked();
    void on_horizontalSliderTurntablePWMReserveStopTime_valueChanged(int value);
    void on_horizontalSliderTurntablePWMReserveStopTime_sliderReleased();
    void on_horizontalSliderTurntablePWMReserveStartTime_valueChanged(int value);
    void on_horizontalSliderTurntablePWMReserveStartTime_sliderReleased();
    void on_checkBoxE1E4_stateChanged(int value);
    void on_horizontalSliderTurntablePWMStopNormalTime_sliderReleased();
    void on_horizontalSliderTurntablePWMStopNormalTime_valueChanged(int value);
    void on_comboBox_3_currentIndexChanged(int value);
    void on_horizontalSliderTurntableBrightness_sliderPressed();
    void on_horizontalSliderButtonBrightness_sliderPressed();
    void on_horizontalSliderTurntableReverseTime_sliderPressed();
    void on_horizontalSliderReleaseTime_sliderPressed();
    void on_horizontalSliderPressTime_sliderPressed();
    void on_horizontalSliderButtonBulbsEffect_sliderPressed();
    void on_horizontalSliderTurntableHoldTime_sliderPressed();
    void on_ComboBoxLightBar_currentIndexChanged(int value);
    void on_Btn1pLeftColor_2_clicked();
    void on_BtnSet1P_clicked();
    void on_BtnSet2P_clicked();

private:
    // Helpers the constructor and the slots call.
    void ApplyLanguage();
    void SetConnectedStyle(bool connected, quint8 role);
    void ShowConnectionState(bool connected);
    void OnDebugParamEnter();
    void UpdateSupplyVoltage();
    void OnUpgradeProgress(uint percent);

    // --- Refresh and layout (veltrixoptions_refresh.cpp, _layout.cpp) --------
    // The sliders take the ranges of the connected boards, worker 1 last.
    void SetSliderRanges();
    // The controls from the side's record, after its EXEC_PARAMS_READ.
    void RefreshControls(quint8 side);
    // Shows, hides and moves widgets for the current entry's model and role.
    void ApplyDeviceLayout();
    // The 1P captions as the model in use shows them (veltrixoptions_connectedstyle.cpp).
    void AdjustSingleBoardCaptions();
    void keepBuiltInSideCaptions();
    // Enabling that follows a side's turntable choices (side 0 the 1P
    // widgets, 1 the 2P widgets): the controller-mode axis widgets with
    // "as analogs", the DS4 map's analog or button widgets, and the
    // keyboard page's key or mouse widgets.
    void applyControllerModeEnabling(quint8 side, bool asAnalogs);
    void applyButtonMapEnabling(quint8 side, bool asAnalogs);
    void applyKeyboardTurntableEnabling(quint8 side, bool asKeyboard);
    // The three rules above again, as the side's option buttons stand: a
    // restyle that enabled the side's whole set undid them.
    void reapplyOptionLocks(quint8 side);
    // A worker of either side is connected; one of them serves a single board.
    bool anyWorkerConnected() const;
    bool servesSingleBoard() const;

    // Layout steps (veltrixoptions_layout.cpp, _connectedstyle.cpp).
    QList<QWidget *> doubleControllerWidgets() const;
    QList<QWidget *> modeTurntableRows(int mode) const;
    QList<QWidget *> sideControls(quint8 side) const;
    void restoreDoubleControllerPlaces();
    void placeSingleBoard(bool lightBar, const QPoint &turntable);
    void showSingleBoardExtras();

    // Refresh steps (veltrixoptions_refresh.cpp, _refreshside.cpp); the
    // context is the board's record copy and the block it feeds.
    struct RefreshContext;
    void refreshGlobalBlock(const RefreshContext &context);
    void refreshLightStyles(const RefreshContext &context);
    void refreshModePage(const RefreshContext &context);
    void refreshSideBlock(const RefreshContext &context);
    void refreshKeyNames(const RefreshContext &context);
    void refreshModeOptions(const RefreshContext &context);
    void refreshButtonMap(const RefreshContext &context);
    void paintTurntableColours(const RefreshContext &context);
    void followGlobalTurntableCombos(const RefreshContext &context);
    void refreshCommonTail(const RefreshContext &context);
    void followGlobalSliders();

    // --- Key bindings and mode options (veltrixoptions_keybindings.cpp,
    // _modeoptions.cpp), restore (_restore.cpp), weight levels and debug
    // parameters (_editedtables.cpp) -----------------------------------------
    // The byte into each board the target reaches, under its ioMutex; the
    // sides written.
    quint8 storeKeyMapByte(const KeyMapTargets::Target &target, quint8 value);
    // A bind (or clear) button's key: its byte takes `value` and its edit
    // shows `text` when a board takes it; returns the sides written.
    quint8 storeKey(const QObject *source, bool clearing, const QString &text, quint8 value);
    quint8 storeModeOption(KeyMapTargets::Option option, quint8 value);
    // Stores, then sends the key maps; a change no board takes is not sent
    // and its control shows again what it showed.
    void setModeOption(KeyMapTargets::Option option, quint8 value);
    // A radio of a pair: stores; false (the pair shows again what it
    // showed) when no board takes it.
    bool storeRadioOption(KeyMapTargets::Option option, quint8 value, QRadioButton *clicked, QRadioButton *partner);
    // The key-map write cycle on every connected board.
    void sendKeyMaps();
    // The ten edits checked, then stored into every connected record and sent.
    void saveWeightLevels();
    // The pop-up tip for a value no board can take, in its literal texts.
    void showInvalidParameterTip();

    // --- Hooks the dispatch calls; each flow fills its own -------------------
    // FromThreadRefreshUi calls them only for a result of side 0 or 1 whose
    // session is the worker's current one, after the prologue. After a hook
    // that may run a nested event loop the dispatch re-reads the session and
    // drops the rest if it changed. The order of the calls per result code
    // is the one veltrixoptions_dispatch.cpp makes (handleConnected,
    // handleParamsRead).
    void RefreshE1E4Caption();
    // At every EXEC_CONNECTED; it tests upgradeRebootPending itself. The
    // awaited board is told upgraded or failed by the version it reports.
    void handleUpgradeReboot(quint8 side);
    void checkRoleConflict(quint8 side);
    // EXEC_DISCONNECTED, last: after the connection state (and, with neither
    // worker connected, the not-connected look and DEV_NONE); it tests both
    // workers itself.
    void endRoleSteps(quint8 side);
    // EXEC_UPGRADE_OK / EXEC_UPGRADE_FAIL.
    void handleUpgradeResult(quint8 code, quint8 side);
    // EXEC_INPUT_CHANGED: the key-test view from the report's own snapshot
    // (see inputSnapshot; veltrixoptions_liveinput.cpp).
    void ShowLiveInput(quint8 side, quint32 ticket);
    // While a role step waits for a key: the report that may pick a board.
    void DetectRoleKey(quint8 side, const InputSnapshot &input);
    // EXEC_ROLE_OK / EXEC_ROLE_FAIL.
    void handleRoleResult(quint8 code, quint8 side);
    // EXEC_BOARD_FLAGS.
    void handleBoardFlags(quint8 side);
    // EXEC_PARAMS_READ steps; true: this read's handling ends here.
    bool roleGateEnds(quint8 side);
    // `copiedRunMode`: the run mode a sync copied into both records, else -1.
    bool compareAndSyncEnds(quint8 side, int *copiedRunMode);
    // Whether this read confirms the awaited mode switch; a confirming read
    // ends the switch's deadline at once.
    ModeSwitchCheck::Outcome modeChangeConfirmedBy(quint8 side);
    // Ends a switch that a read confirmed or a sync undid (Waiting:
    // nothing): tip, unlock.
    void completeModeChange(ModeSwitchCheck::Outcome outcome);

    // --- Flow lock-out (veltrixoptions_flowlock.cpp) -------------------------
    // The central widget follows flowBusy(), the DPI switch
    // dpiSwitchLocked(); called at each start and end of a flow, whose end
    // lets a restart asked for before it go.
    void applyFlowLock();
    // A flow waiting inside a slot gives up before the window goes; during a
    // transfer the close waits for its end.
    void closeEvent(QCloseEvent *event) override;

    // --- Two-board flows (veltrixoptions_sync.cpp, _role.cpp, _modeswitch.cpp)
    // The question after a difference and the copy it asks for.
    enum class SyncOutcome {
        Written,    // one board's values copied, both boards being written
        Skipped,    // nothing copied: a board changed or left meanwhile
        Abandoned,  // the question ended without an answer (the application quits)
    };
    SyncOutcome syncBoards(quint8 side, int *copiedRunMode);
    // Both records into the controls once the sync's writes have reported.
    void refreshAfterSync(quint8 side);
    // The procedure's two steps and their tips; returns early when a close
    // or an application exit interrupted it.
    void runRoleProcedure();
    enum class StepEnd { Done, NotDone, Interrupted };
    StepEnd runRoleStep(int *state, const char *promptKey);
    // The role write of `role` on the side (see RoleWrites); the record
    // takes the role when the write is handed to the worker (storeAskedRole).
    void writeRole(quint8 side, quint8 role);
    void storeAskedRole(quint8 side);
    // A single board's entry and selector item show `role`, and the layout follows.
    void showSingleBoardRole(quint8 role);
    void closeRolePrompt();
    void failRoleSteps();

    // The record takes the switch's mode when the worker is handed the
    // switch, not at the click: a job held before it sends its own mode's block.
    void storeRequestedMode(quint8 side);
    // A scan pass's start stops both workers; a worker with a run-mode change
    // still to go out (selected, or held behind a job that has not reported)
    // is stopped once it has gone out or its time is up, while the window
    // goes on; the scan thread's later signals wait for those stops.
    void stopWorkersForPass();
    bool runModeToGoOut(quint8 side) const;
    void stopWhenRunModeWentOut();
    // True when `event`, a scan thread's signal, waits for those stops; it
    // runs after them, in order (replayScanEvents).
    bool scanEventWaits(std::function<void()> event);
    void replayScanEvents();
    quint8 stopsAfterRunMode = 0;
    QDeadlineTimer runModeStopDeadline[kSideCount];
    QTimer runModeWatch;
    QList<std::function<void()>> scanEventsAfterStops;
    bool replayingScanEvents = false;
    // Per side: a read of its run mode was handled since the switch's click.
    quint8 modeReadBack[kSideCount] = {0, 0};

    // Per side, the role writes under way and the role the board holds as
    // their results tell.
    RoleWrites roleWrites[kSideCount];

    // --- The window's own members, in the system's order -----------------------
    // The constructor fills them step by step.
    int modeSwitchPending = 0;
    std::array<quint8, kDeviceUidSize> savedDeviceUid{};
    bool upgradeRebootPending = false;
    int deviceKind = 0;
    ElaLineEdit *debugParamEdits[EditedTables::kDebugParamCount] = {};
    LoadingForm *loadingForm = nullptr;
    QTimer paramTimer;
    QLabel *sideLabel1P = nullptr;
    QLabel *sideLabel2P = nullptr;
    QString useDpi;
    ElaToggleSwitch *dpiSwitch = nullptr;
    ElaToggleSwitch *buttonLightPowerSwitch = nullptr;
    ElaToggleSwitch *turntableLightPowerSwitch = nullptr;

    // Widget families. Per-side turntable families: entry m is the 1P
    // widget of mode m, entry m + kModeCount the 2P widget. Key arrays: keys 1 to 7,
    // then E1/E3, E2/E4, FN1/FN2, turntable counter-clockwise, clockwise.
    static constexpr int kKeyboardKeyCount = 12;
    // The DS4 page's button-map combos per side.
    static constexpr int kButtonMapCount = 13;
    // The key-test labels: B1 to B14, E1 to E4, FN1, FN2.
    static constexpr int kKeyLabelCount = 20;
    // Six per mode page of modes 1 to 3 (see setupKeyFamilies).
    static constexpr int kFnKeyWidgetCount = 18;
    // The turntable trace labels per side.
    static constexpr int kTraceLabelCount = 3;
    QComboBox *deadZoneCombos[2 * kModeCount] = {};
    QComboBox *reserveDeadZoneCombos[2 * kModeCount] = {};
    QComboBox *resDeadZoneCombos[2 * kModeCount] = {};
    QComboBox *rotationCombos[2 * kModeCount] = {};
    QComboBox *resolutionCombos[kModeCount] = {};
    QCheckBox *resolutionChecks[kModeCount] = {};
    QCheckBox *deadZoneChecks[2 * kModeCount] = {};
    QCheckBox *reserveDeadZoneChecks[2 * kModeCount] = {};
    QCheckBox *resDeadZoneChecks[2 * kModeCount] = {};
    QCheckBox *rotationChecks[2 * kModeCount] = {};
    QSlider *reverseTimeSliders[kModeCount] = {};
    QSlider *holdTimeSliders[kModeCount] = {};
    QSlider *resisHoldTimeSliders[kModeCount] = {};
    QLabel *reverseTimeLabels[kModeCount] = {};
    QLabel *holdTimeLabels[kModeCount] = {};
    QLabel *resisHoldTimeLabels[kModeCount] = {};
    QCheckBox *reverseTimeChecks[kModeCount] = {};
    QCheckBox *holdTimeChecks[kModeCount] = {};
    QCheckBox *resisHoldTimeChecks[kModeCount] = {};
    QLabel *keyLabels[kKeyLabelCount] = {};
    QPoint keyLabelPos[kKeyLabelCount];
    QLineEdit *weightLevelEdits[kWeightLevelCount] = {};
    QWidget *fnKeyWidgets[kFnKeyWidgetCount] = {};
    QPushButton *bindButtons1P[kKeyboardKeyCount] = {};
    QPushButton *bindButtons2P[kKeyboardKeyCount] = {};
    QLineEdit *keyEdits1P[kKeyboardKeyCount] = {};
    QLineEdit *keyEdits2P[kKeyboardKeyCount] = {};
    QPushButton *clearButtons1P[kKeyboardKeyCount] = {};
    QPushButton *clearButtons2P[kKeyboardKeyCount] = {};
    QComboBox *btnMapCombos1P[kButtonMapCount] = {};
    QComboBox *btnMapCombos2P[kButtonMapCount] = {};
    QPushButton *defaultButtons[RestoreTable::kButtonCount] = {};

    int role1PState = RoleIdle;
    int role2PState = RoleIdle;
    quint8 role1PSide = 0;
    confirmDialog *rolePrompt = nullptr;
    quint8 roleSide = 0;
    UsbHandleThread *usbThreads[kSideCount] = {};
    UsbmonitorThread *usbMonitor = nullptr;
    QLabel *debugLabel1P[kTraceLabelCount] = {};
    QString debugSymbol1P[kTraceLabelCount];
    QLabel *debugLabel2P[kTraceLabelCount] = {};
    QString debugSymbol2P[kTraceLabelCount];
    QTimer voltageTimer;
    Ui_VELTRIXoptions *ui = nullptr;
    UsbHotPlugDelete *hotPlug = nullptr;
    bool roleConflict = false;
    bool syncChecked = false;
    // From the click on BtnSet1p2P until the procedure returns.
    bool roleProcedureRunning = false;
    quint8 modeSwitchExpected[kSideCount] = {0, 0};
    quint8 requestedMode = 0;
    LanguagePack languagePack;
    // The form's own texts of the captions AdjustSingleBoardCaptions sets,
    // by object name: what they show where the language has no entry.
    QHash<QString, QString> builtInSideCaptions;

    // The entries of the last list received; item i of comboBox_3 is entry i.
    QList<DeviceEntry> deviceEntries;
    // The entry at comboBox_3's current index, or null when there is none.
    const DeviceEntry *currentDeviceEntry() const;

    // --- Connection and dispatch (veltrixoptions_connection.cpp, _dispatch.cpp)
    // Every scan pass starts here (hot plug, the upgrade's rescan). A request
    // while the running pass enumerates or after it queues one follow-up
    // pass, started when that pass ends; one during its settle wait needs
    // none. afterUpgrade: the pass waits longer for a restarting board.
    void requestScanPass(bool afterUpgrade);
    // Starts the scan thread's pass; only while none is outstanding.
    void startScanPass(bool afterUpgrade);
    // Connects the workers to entry `index` of deviceEntries (worker 0 to
    // its path, worker 1 to a double controller's paired path) and counts
    // the sides started. False, and nothing started, without that entry.
    bool connectToEntry(int index);
    // Every stop of a worker by the window goes through here; its
    // EXEC_DISCONNECTED has been handled when it returns.
    void stopWorker(quint8 side);
    // The entry at `index` of deviceEntries, or null (-1, past the end).
    const DeviceEntry *entryAt(int index) const;
    // Branches of SetRoleTimeout that their flows fill (empty until then).
    void roleStepExpired();
    void modeSwitchExpired();
    void upgradeRebootExpired();

    // The result's session is still the worker's: a nested event loop in a
    // dispatch step (a tip, a question) may have stopped the worker.
    bool sessionIsCurrent(quint8 side, quint16 session) const;
    // FromThreadRefreshUi's body for side 0 or 1; the lock while a board
    // reads its configuration is brought up to date after it.
    void dispatchResult(quint8 t, quint8 side, quint32 ticket);
    void handleConnected(quint8 side, quint16 session);
    void handleDisconnected(quint8 side);
    // `cycle`: the restore's read-back is numbered with the restore's cycle.
    void handleParamsRead(quint8 side, quint16 session, quint16 cycle);
    // The pipeline of a configuration read; the read that missed blocks is
    // told here when `tellIncomplete`.
    void runReadPipeline(quint8 side, quint16 session, bool tellIncomplete);
    // RefreshControls, counted for the connected line of the first paint.
    void refreshFromRecord(quint8 side);
    void reconnectBegan();
    // The overlay for at least `ms`, and for as long as any awaited
    // operation still runs: the window stays locked that long.
    void showOverlayAtLeast(int ms);
    void scanConnectExpired();
    // The scan/connect deadline's progress: a started side not connected
    // yet whose read brought blocks since the last look (connectReadSeen).
    bool connectReadProgressed();
    quint32 connectReadSeen[kSideCount] = {0, 0};
    // While a board reads over its record the window is locked (flowBusy):
    // the overlay says why for as long as the lock lasts, looked at again by
    // readLockWatch since a read reports nothing until its end; the lock's
    // end hides it unless another operation is awaited. Called after every
    // result and wherever the lock is applied.
    void followReadLock();
    QTimer readLockWatch;
    void scanPassFinished();
    // Starts the scan/connect deadline and gives the others at least as long.
    void awaitScanConnect();

    WindowTiming windowTiming;
    DeadlineOwner deadlines;
    // The sides the last connect started, those that reported EXEC_CONNECTED
    // and those whose controls were refreshed from their read since.
    quint8 connectStartedSides = 0;
    quint8 connectedSides = 0;
    quint8 refreshedSides = 0;
    // From a pass's start to the handling of its end here (a follow-up
    // started then continues it), and the thread's enumeration count at
    // that start.
    bool scanPassOutstanding = false;
    quint32 scanPassEnumerations = 0;
    bool scanFollowUpPending = false;
    bool scanFollowUpAfterUpgrade = false;

    // --- Write cycle (veltrixoptions_writecycle.cpp, _modesliders.cpp) -------
    using WorkerJob = WriteCycleBook::Job;
    // Starts a write cycle: every connected worker gets `job` with a new
    // cycle number, held while its last job has not reported. Refused while
    // no board is connected or a board reads its configuration over its
    // record (readLockedSides): nothing is sent, the edit is told as not
    // saved, and the boards whose records it reached are read again, so the
    // controls show what the boards hold. Says which it was.
    EditAdmission::WriteStart SetJobForBoards(WorkerJob job, bool startTimer);
    // An edit confirmed in a dialog (its loop ran other slots): the boards
    // served when it opened, and whether it may be stored now, else it is
    // refused and told before any record changes.
    EditAdmission::Served servedBoards() const;
    bool dialogEditAdmitted(const EditAdmission::Served &atOpen);
    // A refused edit: `reread`'s boards are read again, and one
    // "SetParam_hint1" says so (see EditAdmission::refusalTold).
    void refuseEdit(EditAdmission::Verdict verdict, quint8 reread);
    // A restore's read-back that answers its cycle (WriteCycleBook::readBack).
    void answerReadBack(WriteCycleBook::ReadBackOutcome outcome, quint16 cycle, bool complete);
    // A job selected outside a write cycle (role write, read-back, run-mode
    // change, firmware): held like a write job while the worker is busy.
    void selectWorkerJob(quint8 side, WorkerJob job);
    void selectOnWorker(quint8 side, WorkerJob job, quint16 cycle);
    // The sides a cycle gives its job; a connecting side's job waits for its
    // read (WriteCycleBook::connectStarted).
    quint8 connectedSideMask() const;
    // The sides whose worker reads the board over its record now, while
    // another board's controls are on (from the open to EXEC_CONNECTED), or
    // runs or holds a job that reads it back (see WriteCycleBook): the
    // window is locked meanwhile (flowBusy).
    quint8 readLockedSides() const;
    // connectReadSides from the connect jobs' results.
    void trackConfigurationRead(quint8 code, quint8 side);
    quint8 connectReadSides = 0;
    void writeConfirmed(quint8 side, quint16 cycle);
    void writeFailed(quint8 side, quint16 cycle);
    // The blocks each connected board holds as far as the window knows
    // (KnownBoardBlocks): its reads, and the blocks of its confirmed writes.
    // A read that misses a block shows the known copy, not the record's,
    // which may still hold an edit the board never took.
    void noteWrittenBlocks(quint8 side, WorkerJob job);
    void keepKnownBlocksOnMissedRead(quint8 side);
    std::array<KnownBoardBlocks, kSideCount> knownBlocks;
    // A write cycle's end hides the busy overlay, whatever showed it, but
    // for a mode switch under way.
    void hideOverlayAtWriteEnd();
    // The boards of `sides` are read again after what they run (see
    // EditAdmission::rereadAfterFailure); the window is locked meanwhile.
    // `failedCycle`: the cycle whose failure the read follows, or 0.
    void rereadBoards(quint8 sides, quint16 failedCycle = 0);
    // The one tip of a save that failed ("SetParam_hint1").
    void tellSaveFailed();
    // One "SetParam_hint1" for the writes a stopped worker lost or an edit
    // refused, shown once the stop or the slot is over.
    void queueHeldJobsDroppedTip();
    // The tip that a board on factory firmware takes no edit, shown once
    // the slot is over.
    void queueNoSettingsTip();
    // Shows `show` once the running slot is over, however often it is asked
    // for before then (`*queued` says it is on its way).
    void queueTipOnce(bool *queued, const std::function<void()> &show);
    // The connected boards that run factory firmware: never read, they keep
    // no settings (see EditAdmission::writeStart).
    quint8 settingsLessSides() const;
    // The connected boards a failed write may read again: neither on factory
    // firmware nor switching their mode.
    quint8 rereadableSides() const;
    // An edit that no board took and that was set back: told when a
    // board on factory firmware is why (EditAdmission::untaken).
    void tellUntakenEdit();
    // The sender's held mark while the user holds a slider's handle.
    void markSliderHeld(bool held);
    // The user holds the slider's handle: its press slot marked it, or Qt
    // has it down (the global sliders without a press slot). A step while
    // it is held is stored, and sent at the release.
    static bool handleHeld(const QSlider *slider);

    // --- Per-mode stores (veltrixoptions_modestores.cpp) --------------------
    // The connected boards of the column of `role` (0 1P: role 0 or a
    // single board; 1 2P: role 1; 255 every board) whose run mode was read.
    quint8 runModeSides(int role) const;
    BoardSets::Sides boardSides() const;
    // Runs `store` under the worker's ioMutex on the run-mode block of each
    // board of `sides` (runModeSides).
    void forEachRunModeBlock(quint8 sides, const std::function<void(UsbHandleThread &worker, int mode)> &store);
    // A "Use Globe setting" box of entry `index` into the mask of `sides`; false
    // (the box set back) when no board takes it.
    bool storeModeBox(QCheckBox *box, quint8 sides, int index);
    // What the first board of `sides` keeps for `index` in its run-mode block,
    // with its minimum: the value that board uses once the mode's box is clear.
    struct OwnModeValue
    {
        quint16 value;
        quint16 minimum;
        int comboItem() const { return int(value) - int(minimum); }
    };
    std::optional<OwnModeValue> ownModeValue(quint8 sides, int index) const;
    // One per-mode value into the run-mode block of the connected boards of
    // the column of `role` (0 1P, 1 2P, 255 every board; see runModeSides);
    // above index 8 the value is a combo index. Returns the sides written.
    quint8 SetModeParam(int index, quint16 value, int role);

    // --- Per-mode sliders (veltrixoptions_modesliders.cpp) -------------------
    // A per-mode slider family: the global slider; each mode's slider, label and "Use Globe setting" box.
    struct SliderFamily
    {
        int index;
        QSlider *global;
        QSlider *const *sliders;
        QLabel *const *labels;
        QCheckBox *const *checks;
    };
    // The family of globalParam index 2, 3 or 4; `global` is null for any
    // other index.
    SliderFamily sliderFamily(int index) const;
    // The one per-mode rule: a mode whose box is checked shows the global value (signals
    // blocked), while its record keeps the mode's own value, which the control shows again
    // once the box is cleared. showGlobal sets the control of one mode, followGlobal those
    // of every mode whose box is checked.
    void showGlobal(const SliderFamily &family, int mode);
    void followGlobal(const SliderFamily &family);
    // A per-mode slider of the family moved; a step without a held handle, or a drag's
    // release, is sent when `sides` took it, else the slider shows again what it showed.
    void perModeSliderMoved(const SliderFamily &family, int value);
    void perModeSliderSent(const SliderFamily &family, quint8 sides);
    void sliderBoxChanged(const SliderFamily &family);
    // A "Use Globe setting" box of a family that writes every connected board: the firing
    // box stores its mask bit and enables its control when unchecked; then `followGlobal`,
    // `showOwn` of an unchecked box's mode (the value its boards keep), and a
    // ThreadSetModeParam cycle. A box that no board takes is set back, unsent.
    void modeFamilyBoxChanged(int index, QCheckBox *const checks[kModeCount], const std::array<QWidget *, kModeCount> &controls,
                              const std::function<void()> &followGlobal,
                              const std::function<void(int mode, const OwnModeValue &own)> &showOwn);
    template <typename T>
    static std::array<QWidget *, kModeCount> familyWidgets(T *const *members)
    {
        std::array<QWidget *, kModeCount> widgets{};
        for (int i = 0; i < kModeCount; ++i)
            widgets[size_t(i)] = members[i];
        return widgets;
    }

    WriteCycleBook writeBook;
    bool heldDropTipQueued = false;
    bool noSettingsTipQueued = false;

    // --- The DPI restart (veltrixoptions_restart.cpp) ------------------------
    // A cycle whose end (confirmation, failure or time-out) is still to come.
    bool writeCycleRunning() const;
    // Called where a write cycle, a flow (applyFlowLock), a transfer, an
    // upgraded board's wait or a tip ends: the restart asked for goes once
    // nothing of restartMustWait runs, its delay after that end.
    void restartWhenWritesEnd();
    // The DPI switch is locked and its slot refuses: a flow runs (flowBusy),
    // the sync question is open, or an upgraded board's restart is awaited.
    bool dpiSwitchLocked() const;
    // A write cycle, whatever locks the DPI switch, or an open tip or
    // question: the restart waits.
    bool restartMustWait() const;
    bool restartWanted = false;
    bool restartScheduled = false;

    // --- Global controls (veltrixoptions_globalcontrols.cpp) -------------------
    // globalParam[index] := value in both workers' records, connected or not.
    void storeGlobalInEveryRecord(int index, quint16 value);
    // globalParam[index] := comboIndex + that board's minimum in every
    // connected record.
    void storeGlobalComboIndex(int index, int comboIndex);
    // The drag rule of the global slider of globalParam `index`: label and
    // records follow every step, which is sent at once unless the handle is
    // held; the release sends.
    void globalSliderMoved(int index, int value);
    void globalSliderReleased(int index);
    // A global turntable combo (10, 11, 12, 15): every connected record, the
    // per-mode combos whose box is checked and their column's run-mode block.
    void globalTurntableComboChanged(int index, int comboIndex);

    // --- Per-mode combos (veltrixoptions_modecombos.cpp) ------------------------
    // A turntable combo family with a 1P and a 2P column: entries 0 to 5 the
    // 1P column of modes 0 to 5, 6 to 11 the 2P column. Resolution has the
    // 1P column only, for every board.
    struct ComboFamily
    {
        int index;
        QComboBox *global;
        QComboBox *const *combos;
        QCheckBox *const *checks;
    };
    // The family of globalParam index 9, 10, 11, 12 or 15; `global` is null
    // for any other index.
    ComboFamily comboFamily(int index) const;
    // The per-mode rule for combos: entry `entry` shows the global index;
    // followGlobal does so for each entry of the column of `role` whose box
    // is checked and says whether there was one.
    void showGlobal(const ComboFamily &family, int entry);
    bool followGlobal(const ComboFamily &family, int role);
    // A combo or box of the column of `role` (0 1P, 1 2P) changed. A change
    // no board of the column takes (or a sender outside the column) starts
    // no cycle, and the control shows again what it showed.
    void oneSideComboChanged(int index, int role, int comboIndex);
    void oneSideBoxChanged(int index, int role);

    // --- Lights (veltrixoptions_lights.cpp) -------------------------------------
    enum class ColourPart { Left, Right, LightBar };
    // Both workers as light targets, with their stored globalParam[index].
    LightTargets::Boards lightBoards(int index) const;
    QPushButton *colourButton(int role, ColourPart part) const;
    // A colour button of the 1P (role 0) or 2P board: the picker, then the
    // colour into that board's record, if it is still the same board.
    void editColour(int role, ColourPart part);
    void turntableStyleChanged(int role, int comboIndex);
    // The light-bar colour button as the bar combo's style and the 1P
    // board's stored slot give it; a layout shows it for the model alone.
    void showLightBarColour();
    // A light-power switch: the byte and boardFlagSyncOff of every connected
    // board in one locked step, then a ThreadSetSleep cycle.
    void storeLightPower(bool turntable, bool on);
    // The light-power bytes a switch chose for a side whose sleep job may
    // wait behind another job: the idle poll that runs in between takes the
    // board's old bytes into the record, so they are stored again when the
    // sleep job is selected.
    struct LightPowerChoice
    {
        bool pending = false;
        quint8 button = 0;
        quint8 turntable = 0;
    };
    LightPowerChoice lightPowerChoice[kSideCount];
    void restoreLightPowerChoice(quint8 side);

    // --- Seams (veltrixoptions_presenters.cpp) ---------------------------------
    // Tips and questions go through the installed TipPresenter; texts are
    // looked up in the current language record when shown.
    QString tipTextOf(const TipText &text) const;
    // A tip whose texts are those of a tip still open is not stacked on it.
    void presentTip(const TipText &text, const TipText &button, bool popup);
    QStringList openTips;
    // Tips, questions and the window's own dialogs open in their nested loops.
    int modalsOpen = 0;
    // Runs a dialog of the window's own (the key dialog, the colour and file
    // choosers) counted as open: a restart asked for meanwhile waits for its
    // answer instead of closing it unread.
    void runDialog(const std::function<void()> &dialog);
    Tip questionOf(const TipText &text, const TipText &ok, const TipText &cancel) const;
    int presentQuestion(const TipText &text, const TipText &ok, const TipText &cancel);
    // Escape and closing do nothing; kNoAnswer when it ended without a button.
    int presentChoice(const TipText &text, const TipText &ok, const TipText &cancel);

    // --- Firmware upgrade (veltrixoptions_firmware.cpp) ------------------------
    // A rejected file: no board holds an accepted image, Start is disabled,
    // the tip says so.
    void refuseFirmwareFile();
    // A pass runs, or the connection of a pass or a choice (its
    // scan/connect deadline): Start waits for their end.
    bool firmwareStartWaits() const;
    // Start may be enabled: nothing to wait for, no transfer, no restart
    // pending.
    bool firmwareStartMayRun() const;
    // Every connected side holds an image accepted in its current session.
    bool acceptedForServedBoards() const;
    // Called where a pass or a connection ends; once nothing is waited for
    // any more, a Start click made meanwhile is made now, else Start is
    // enabled for a file accepted meanwhile.
    void firmwareWaitEnded();
    bool startClickAwaitsPass = false;
    bool startEnablingAwaitsPass = false;
    // The click being made is one made during a pass.
    bool deferredStartClick = false;
    // The record of `side` as it stands at Start.
    UpgradedBoard upgradedBoardOn(quint8 side) const;
    // The identity of the board `side` serves: the current entry's for side
    // 0, its second interface's for side 1.
    UpgradedBoard::Uid servedUid(quint8 side) const;
    // EXEC_DISCONNECTED of `side`: Start is disabled; a side whose transfer
    // was started and cannot run any more counts as failed.
    void upgradeSideDisconnected(quint8 side);
    TipText upgradeFailureText(const UpgradedBoard &board) const;
    // A result tip of the running upgrade; its end waits until it closed.
    void showUpgradeTip(const TipText &text);
    // After the last report and its tips: unlock, reset, then the pass that
    // finds the boards again, or the close asked for meanwhile.
    void endUpgradeIfDone();
    // The first connection of an upgraded board: a version other than the
    // image's is logged.
    void logReturnedVersion(const QString &version, const QString &path, const UpgradedBoard::Uid &uid);

    // The session of each worker in which its image was accepted; -1: none.
    int upgradeAcceptedSession[kSideCount] = {-1, -1};
    UpgradeRun upgradeRun;
    // The firmware bar, repainted at most once a display frame during a flash.
    PacedBarValue *upgradeBar = nullptr;
    // The workers' progress reports, taken at most once a display frame.
    LatestValueRelay *upgradeProgress = nullptr;
    // The board whose restart upgradeRebootPending awaits (a model that restarts after an upgrade).
    UpgradedBoard upgradeRebootBoard;
    // The wait for that board ended before it connected: its connection
    // still answers the upgrade.
    bool upgradeRebootUnanswered = false;

    // Construction steps that are long enough to stand on their own.
    void createDpiSwitch();
    void createLightPowerSwitches();
    void createDebugParamEditors();
    void createDevices();
    void setupModeFamilies();
    void setupWeightLevelEdits();
    void setupKeyFamilies();
    void setupIndicatorPainting();
    void fillLanguageSelector();
    // The live-input plan's widget side and its record side.
    void applyLiveInputPlan(const LiveInputView::Plan &plan);
    void takeOverBoardWeight(UsbHandleThread *worker, const LiveInputView::WeightTakeOver &take);
    // Sets the key-test view's widgets, those of hidden mode pages when shown.
    SetWhenShown *liveInputSetter = nullptr;
    // Stops and frees the workers and the scan thread, then the form object.
    void releaseOwned();

    // The named widget of class T below the window; a missing one ends the
    // program at once, naming it, so no slot ever meets a null entry.
    template <typename T>
    T *requireChild(const QString &name) const;
};
