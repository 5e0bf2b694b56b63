#include "veltrixoptions_refresh_p.h"

#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "formsetup.h"
#include "latestvaluerelay.h"
#include "loadingform.h"
#include "lockeddragend.h"
#include "opaqueoverparent.h"
#include "pacedbarvalue.h"
#include "programvariant.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "usbhotplugdelete.h"
#include "usbmonitorthread.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>

namespace {

const QString kVersion = QStringLiteral("V4.9");

template <typename T>
void focusEach(const QList<T *> &widgets)
{
    for (T *widget : widgets)
        widget->setFocus(Qt::NoFocusReason);
}

// About one display frame: a flash's two boards report 1000 times a second.
constexpr int kUpgradeBarPaceMs = 16;

} // namespace

VELTRIXoptions::VELTRIXoptions(QWidget *parent, QString useDpi)
    : QMainWindow(parent)
    , loadingForm(new LoadingForm(this))
    , useDpi(std::move(useDpi))
    , ui(new Ui_VELTRIXoptions)
{
    // The overlay exists before any form widget; the language pack has been
    // read (or created) by now, before setupUi.
    loadingForm->setObjectName(QStringLiteral("loadingForm"));
    setupForm(ui, this);
    keepBuiltInSideCaptions();
    upgradeBar = new PacedBarValue(ui->progressBar, kUpgradeBarPaceMs);
    upgradeProgress = new LatestValueRelay(kUpgradeBarPaceMs, [this](int percent) { OnUpgradeProgress(uint(percent)); },
                                           this);
    // Repainted up to once a display frame during a flash: the bar alone.
    OpaqueOverParent::install(ui->progressBar);

    setWindowTitle(QStringLiteral("NOVELTRIX Dodezur ") + kVersion);
    ui->labelMapA_7->setText(kVersion);

    createDpiSwitch();

    // Relies on the form's built-in item text: languages are applied later.
    const int nsMode = ui->comboBox->findText(QStringLiteral("NS mode"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nsMode >= 0)
        ui->comboBox->removeItem(nsMode);

    createLightPowerSwitches();
    createDebugParamEditors();

    debugLabel1P[0] = ui->label1PDebug1;
    debugLabel1P[1] = ui->label1PDebug2;
    debugLabel1P[2] = ui->label1PDebug3;
    debugLabel2P[0] = ui->label2PDebug1;
    debugLabel2P[1] = ui->label2PDebug2;
    debugLabel2P[2] = ui->label2PDebug3;
    for (int i = 0; i < kTraceLabelCount; ++i) {
        for (QLabel *label : {debugLabel1P[i], debugLabel2P[i]}) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->hide();
        }
    }

    // Named children, so that tests find the window's own objects by name.
    voltageTimer.setParent(this);
    voltageTimer.setObjectName(QStringLiteral("voltageTimer"));
    connect(&voltageTimer, &QTimer::timeout, this, [this] { UpdateSupplyVoltage(); });
    voltageTimer.start(1000);

    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui->label_148, ui->label_142, ui->label_149,
             ui->horizontalSliderTurntablePWMReserveStopTime,
             ui->horizontalSliderTurntablePWMReserveStartTime,
             ui->horizontalSliderTurntablePWMStopNormalTime,
             ui->labelTurntablePWMReserveStopTime, ui->labelTurntablePWMReserveStartTime,
             ui->labelTurntablePWMStopNormalTime, ui->pushButtonTest})
        widget->hide();

    setFixedSize(1900, 1000);

    // The device-model layout shows these again where a model has them.
    ui->ComboBoxLightBar->hide();
    ui->Btn1pLeftColor_2->hide();
    ui->label_276->hide();
    // Only an accepted firmware file enables it.
    ui->BtnStartUpdate->setEnabled(false);

    try {
        createDevices();
    } catch (...) {
        // The HID layer could not start: nothing owned may outlive this.
        releaseOwned();
        throw;
    }

    focusEach(findChildren<QSlider *>());
    for (QSlider *slider : findChildren<QSlider *>())
        LockedDragEnd::install(slider);

    sideLabel1P = ui->label_79;
    sideLabel2P = ui->label_80;

    setupModeFamilies();
    setupWeightLevelEdits();
    focusEach(findChildren<QPushButton *>());
    setupKeyFamilies();
    setupIndicatorPainting();

    fillLanguageSelector();
    focusEach(findChildren<QPushButton *>());
    ApplyLanguage();
    // What each control shows, for a change that no board takes.
    for (QComboBox *combo : findChildren<QComboBox *>())
        Refresh::noteShown(combo);
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        Refresh::noteShown(button);
    for (QSlider *slider : findChildren<QSlider *>())
        Refresh::noteShown(slider);

    ui->tabWidget->setCurrentIndex(0);

    SetConnectedStyle(false, 255);
    ShowConnectionState(false);

    startScanPass(false);

    sideLabel1P->hide();
    sideLabel2P->hide();
}

VELTRIXoptions::~VELTRIXoptions()
{
    releaseOwned();
}

ScanTiming &VELTRIXoptions::scanTiming()
{
    return usbMonitor->timing();
}

void VELTRIXoptions::createDpiSwitch()
{
    // The DPI switch: its state is set before it is connected, so building
    // the window never asks for a restart. It sits outside the central
    // widget, so the flow lock-out disables it on its own.
    dpiSwitch = new ElaToggleSwitch(this);
    dpiSwitch->setObjectName(QStringLiteral("dpiSwitch"));
    dpiSwitch->setGeometry(ui->labelTestForDpi->geometry());
    dpiSwitch->setToggled(useDpi == QLatin1String("1"));
    ui->labelTestForDpi->hide();
    connect(dpiSwitch, &ElaToggleSwitch::toggled, this, &VELTRIXoptions::onResatrt);
}

void VELTRIXoptions::createLightPowerSwitches()
{
    buttonLightPowerSwitch = new ElaToggleSwitch(ui->tab_2);
    buttonLightPowerSwitch->setObjectName(QStringLiteral("buttonLightPowerSwitch"));
    buttonLightPowerSwitch->setGeometry(ui->labelPowerLightBar->geometry());
    buttonLightPowerSwitch->show();
    turntableLightPowerSwitch = new ElaToggleSwitch(ui->tab_2);
    turntableLightPowerSwitch->setObjectName(QStringLiteral("turntableLightPowerSwitch"));
    turntableLightPowerSwitch->setGeometry(ui->labelPowerLightBtn->geometry());
    turntableLightPowerSwitch->show();
    connect(buttonLightPowerSwitch, &ElaToggleSwitch::toggled, this, &VELTRIXoptions::onResatrt);
    connect(turntableLightPowerSwitch, &ElaToggleSwitch::toggled, this, &VELTRIXoptions::onResatrt);
    ui->labelPowerLightBar->hide();
    ui->labelPowerLightBtn->hide();
}

void VELTRIXoptions::createDebugParamEditors()
{
    QLabel *const debugLabels[8] = {
        ui->labelDebugpara0, ui->labelDebugpara1, ui->labelDebugpara2, ui->labelDebugpara3,
        ui->labelDebugpara4, ui->labelDebugpara5, ui->labelDebugpara6, ui->labelDebugpara7,
    };
    for (int i = 0; i < 8; ++i) {
        auto *edit = new ElaLineEdit(ui->tabPS2BLE_2);
        edit->setObjectName(QStringLiteral("lineEditDebugpara%1").arg(i));
        edit->setFixedSize(175, 18);
        edit->move(debugLabels[i]->x() + ui->labelDebugpara0->width() + 10, debugLabels[i]->y());
        connect(edit, &QLineEdit::returnPressed, this, [this] { OnDebugParamEnter(); });
        debugParamEdits[i] = edit;
        edit->hide();
    }
    for (QLabel *label : debugLabels)
        label->hide();
}

void VELTRIXoptions::createDevices()
{
    hotPlug = new UsbHotPlugDelete(this, ProgramVariant::createDeviceChangeSource());
    hotPlug->lower();
    hotPlug->RegisterUsbNotification(winId());
    QCoreApplication::instance()->installNativeEventFilter(hotPlug);
    connect(hotPlug, &UsbHotPlugDelete::deviceOut, this, &VELTRIXoptions::UsbPlugOut);
    connect(hotPlug, &UsbHotPlugDelete::deviceIn, this, &VELTRIXoptions::UsbPlugIn);

    // The overlay only shows that something is awaited; the deadlines of
    // what is awaited end in the one handler.
    deadlines.setParent(this);
    deadlines.setObjectName(QStringLiteral("deadlines"));
    connect(&deadlines, &DeadlineOwner::expired, this, &VELTRIXoptions::SetRoleTimeout);
    // A connection whose read still goes on is not given up.
    deadlines.extendOnProgress(AwaitedOperation::ScanConnect, [this] { return connectReadProgressed(); });
    readLockWatch.setParent(this);
    readLockWatch.setObjectName(QStringLiteral("readLockWatch"));
    connect(&readLockWatch, &QTimer::timeout, this, [this] { followReadLock(); });
    runModeWatch.setParent(this);
    runModeWatch.setObjectName(QStringLiteral("runModeWatch"));
    connect(&runModeWatch, &QTimer::timeout, this, [this] { stopWhenRunModeWentOut(); });
    loadingForm->raise();
    loadingForm->move((width() - loadingForm->width()) / 2, (height() - loadingForm->height()) / 2);
    loadingForm->StopLoading();

    for (quint8 side = 0; side < kSideCount; ++side) {
        // Owned by the window, not by Qt: the destructor stops it first.
        usbThreads[side] = new UsbHandleThread(this);
        usbThreads[side]->role = side;
        connect(usbThreads[side], &UsbHandleThread::SendExecuteResult, this, &VELTRIXoptions::FromThreadRefreshUi);
        // A report per chunk: stored in the worker's thread, not queued.
        connect(usbThreads[side], &UsbHandleThread::SendUpgradeProcess, upgradeProgress,
                [relay = upgradeProgress](uint percent) { relay->post(int(percent)); }, Qt::DirectConnection);
        // Never runs: every start selects the reconnect job first.
        usbThreads[side]->SetState(&UsbHandleThread::ThreadConnectUsb);
    }

    paramTimer.setParent(this);
    paramTimer.setObjectName(QStringLiteral("paramTimer"));
    connect(&paramTimer, &QTimer::timeout, this, &VELTRIXoptions::SetUsbThreadTimout);

    usbMonitor = new UsbmonitorThread;
    connect(usbMonitor, &UsbmonitorThread::SendDeviceList, this, &VELTRIXoptions::RevUsbDeviceList);
    connect(usbMonitor, &UsbmonitorThread::ScanDeviceStart, this, &VELTRIXoptions::ScanUsbDeviceList);
    connect(usbMonitor, &UsbmonitorThread::BoardAccessRefused, this, &VELTRIXoptions::tellBoardAccessRefused);
    connect(usbMonitor, &QThread::finished, this, [this] { scanPassFinished(); });
}

void VELTRIXoptions::fillLanguageSelector()
{
    // No slot runs for this fill; the constructor applies the language itself.
    QComboBox *selector = ui->comboBox_2;
    selector->blockSignals(true);
    selector->clear();
    for (const LanguageRecord &record : qAsConst(languagePack.languageRecords))
        selector->addItem(record.languageName);
    selector->setCurrentIndex(selector->findText(languagePack.defaultLanguage, Qt::MatchExactly | Qt::MatchCaseSensitive));
    selector->blockSignals(false);
}

void VELTRIXoptions::releaseOwned()
{
    // Each worker's destructor stops its thread and closes its device.
    for (UsbHandleThread *&worker : usbThreads) {
        delete worker;
        worker = nullptr;
    }
    // A scan pass still running is waited for, so the thread is never
    // destroyed while it runs and the HID layer outlives every user of it.
    delete usbMonitor;
    usbMonitor = nullptr;
    delete ui;
    ui = nullptr;
}
