// Renders the real main window into PNG files for a person to look at: the
// window with no board, every page of a connected double controller in
// English and in Chinese (the shipped language pack), a per-mode reverse
// time unchecked, dragged and released with its tip, a key bound on the
// keyboard page (the key dialog over it, the page after) and a restore
// question, and the layouts of a KESTRELVOX+ board (every page in Chinese
// too) and a single board; a single board set as 2P with keys held, its
// turntable turning and a weight chosen on the board; a single board's
// hold-time box cleared. The boards are simulated; the workers and the
// scan thread are the program's own.
//   windowscreenshots DIR

#include "keybindingtestsupport.h"
#include "mainwindowtestsupport.h"
#include "screenshotsupport.h"

#include "alertdialog.h"
#include "confirmdialog.h"
#include "executeresult.h"
#include "globalparamindex.h"
#include "simulatedbus.h"
#include "tippresenter.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>

#include <functional>
#include <memory>

using namespace WindowWidgets;

namespace {

using Screenshots::over;
using Screenshots::Shooter;
using Screenshots::waitFor;

// Shows each tip and question as the real dialog, draws it over the window
// into the next picture and closes it; every question is answered OK.
class PicturedTips : public TipPresenter
{
public:
    explicit PicturedTips(QWidget *window) : m_window(window) { install(this); }

    void showTip(QWidget *parent, const Tip &tip) override
    {
        confirmDialog dialog(parent, tip.message, tip.button, false, tip.popup);
        picture(dialog);
        dialog.close();
    }

    int askQuestion(QWidget *parent, const Tip &question) override
    {
        AlertDialog dialog(parent, question.message, question.button, question.cancel);
        picture(dialog);
        dialog.close();
        return 1;
    }

    QPixmap last;
    int count = 0;

private:
    void picture(QDialog &dialog)
    {
        dialog.show();
        QCoreApplication::processEvents();
        last = over(m_window, &dialog);
        ++count;
    }

    QWidget *m_window;
};

bool connected(const TestWindow &window)
{
    return window.sidesStarted()
        && (window.sidesRefreshed() & window.sidesStarted()) == window.sidesStarted();
}

using BoardSetUp = std::function<void(SimulatedBoard &)>;

// Replaces what is on the bus by `kind`'s boards running `runMode` and
// waits until the window has connected them; `setUp` changes the first
// board as it arrives, long before the pass that finds it reads it.
bool putOnBus(TestWindow &window, DeviceKind kind, uint8_t runMode = 0, const BoardSetUp &setUp = {})
{
    SimulatedBus &bus = SimulatedBus::instance();
    for (const SimulatedDevice &device : bus.devices())
        bus.unplugPath(device.path);
    const QList<std::shared_ptr<SimulatedBoard>> boards = bus.addPreset(kind, runMode);
    if (setUp)
        setUp(*boards.first());
    const QString path = bus.pathOf(boards.first());
    return waitFor([&window, path] {
        return !window.scanPassRunning() && window.workerOf(0)->devicePath == path && connected(window);
    });
}

bool everyPage(TestWindow &window, Shooter &shooter, const QString &prefix)
{
    bool ok = true;
    QTabWidget *modes = byName<QTabWidget>(&window, "tabWidget");
    QTabWidget *globals = byName<QTabWidget>(&window, "tabWidgetGlobal");
    const int mode = modes->currentIndex();
    const int global = globals->currentIndex();
    for (int i = 0; i < modes->count(); ++i) {
        modes->setCurrentIndex(i);
        ok = shooter.save(&window, QStringLiteral("%1-mode-%2-%3").arg(prefix).arg(i).arg(modes->widget(i)->objectName())) && ok;
    }
    modes->setCurrentIndex(mode);
    for (int i = 0; i < globals->count(); ++i) {
        globals->setCurrentIndex(i);
        ok = shooter.save(&window, QStringLiteral("%1-global-%2-%3").arg(prefix).arg(i).arg(globals->widget(i)->objectName())) && ok;
    }
    globals->setCurrentIndex(global);
    return ok;
}

// Picks a language in the selector as the user does.
bool pick(TestWindow &window, const QString &language)
{
    QComboBox *languages = byName<QComboBox>(&window, "comboBox_2");
    languages->setCurrentIndex(languages->findText(language));
    return languages->currentText() == language;
}

// Every page again in Chinese, then the window back in English, as the
// pack in the working directory is left for whatever runs next.
bool everyPageInChinese(TestWindow &window, Shooter &shooter, const QString &prefix)
{
    bool ok = pick(window, QString(QChar(0x4E2D)) + QChar(0x6587));
    ok = ok && everyPage(window, shooter, prefix + QStringLiteral("-chinese"));
    ok = pick(window, QStringLiteral("English")) && ok;
    return ok && shooter.save(&window, prefix + QStringLiteral("-english-again"));
}

// Unchecks the run mode's reverse-time box, drags its slider and releases it.
bool writeReverseTime(TestWindow &window, PicturedTips &tips, Shooter &shooter)
{
    const int mode = window.workerOf(0)->run_mod;
    QCheckBox *box = reverseTimeCheck(&window, mode);
    QSlider *slider = reverseTimeSlider(&window, mode);
    if (!box->isChecked()) {
        const int unchecked = tips.count;
        box->setChecked(true);
        if (!waitFor([&tips, unchecked] { return tips.count > unchecked; }))
            return false;
    }
    const int before = tips.count;
    box->setChecked(false);
    if (!waitFor([&tips, before] { return tips.count > before; }))
        return false;
    slider->setSliderDown(true);
    for (int value = slider->minimum() + 10; value <= slider->minimum() + 40; ++value)
        slider->setValue(value);
    shooter.save(&window, QStringLiteral("double-reverse-time-dragged"));
    const int released = tips.count;
    slider->setSliderDown(false);
    if (!waitFor([&tips, released] { return tips.count > released; }))
        return false;
    return shooter.save(tips.last, QStringLiteral("double-reverse-time-saved-tip"));
}

// On the keyboard page: the key dialog over it, A typed, the page with the
// bound key, and its tip; then the restore question of the page.
bool bindKeyAndRestore(TestWindow &window, PicturedTips &tips, Shooter &shooter)
{
    bool shot = false;
    KeyDialogAnswer answer([&](KeyMapDialog &dialog) {
        QCoreApplication::processEvents();
        shot = shooter.save(over(&window, &dialog), QStringLiteral("keyboard-key-dialog"));
        typeKey(dialog, Qt::Key_A, kNativeKeyA);
    });
    const int before = tips.count;
    bindButton(&window, 0, 0)->click();
    if (!answer.answered || !shot || !waitFor([&tips, before] { return tips.count > before; }))
        return false;
    const QPixmap bound = tips.last;
    if (!shooter.save(&window, QStringLiteral("keyboard-after-binding")) || !shooter.save(bound, QStringLiteral("keyboard-bound-tip")))
        return false;

    const int asked = tips.count;
    defaultButton(&window, 5)->click();
    return tips.count > asked && shooter.save(tips.last, QStringLiteral("keyboard-restore-question"))
        && waitFor([&tips, asked] { return tips.count > asked + 1; });
}

// The single board set as 2P with keys 1 and 3 held, its turntable turning
// and a weight chosen on the board: the 1P keys, turntable label, bar and
// rotation weight of the page show it.
bool singleAs2PInput(TestWindow &window, SimulatedBoard &board, Shooter &shooter)
{
    board.setKey(2, true);
    board.setKey(4, true);
    board.setTurntable(3, 120);
    bool ok = waitFor([&window] { return byName<QProgressBar>(&window, "progressBarPS21P")->value() == 120; });
    board.setTurntable(3, 121);
    board.setBoardWeightChange(true, 6);
    ok = ok && waitFor([&window] {
             return byName<QProgressBar>(&window, "progressBarPS21P")->value() == 121 &&
                    byName<QComboBox>(&window, "ComboBoxTurnTableRotation_1")->currentIndex() == 6;
         });
    return ok && shooter.save(&window, QStringLiteral("single-as-2p-keys-turntable-weight"));
}

// The run mode's hold-time box cleared: the slider shows the board's own
// value for the mode, not the global one.
bool clearHoldTimeBox(TestWindow &window, PicturedTips &tips, Shooter &shooter)
{
    const int mode = window.workerOf(0)->run_mod;
    QCheckBox *box = holdTimeCheck(&window, mode);
    bool ok = box->isChecked() && shooter.save(&window, QStringLiteral("single-hold-time-global"));
    const int before = tips.count;
    box->setChecked(false);
    ok = ok && waitFor([&tips, before] { return tips.count > before; });
    ok = ok && shooter.save(tips.last, QStringLiteral("single-hold-time-cleared-tip"));
    return ok && shooter.save(&window, QStringLiteral("single-hold-time-cleared"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDir dir;
    int exitCode = 0;
    if (!Screenshots::outputDir(argc, argv, "windowscreenshots", &dir, &exitCode))
        return exitCode;
    Screenshots::startSimulated();

    TestWindow window(QStringLiteral("1"), false);
    window.timing().setDivisor(20);
    PicturedTips tips(&window);
    window.show();
    Shooter shooter(dir);
    // The first pass found nothing; its deadline still runs, then ends.
    bool ok = waitFor([&window] { return !window.scanPassRunning(); });
    ok = ok && shooter.save(&window, QStringLiteral("disconnected-scanning"));
    ok = ok && waitFor([&window] { return !window.awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect); });
    ok = ok && shooter.save(&window, QStringLiteral("disconnected"));

    ok = ok && putOnBus(window, DEV_DOUBLE);
    ok = ok && everyPage(window, shooter, QStringLiteral("double"));
    ok = ok && everyPageInChinese(window, shooter, QStringLiteral("double"));
    ok = ok && writeReverseTime(window, tips, shooter);

    ok = ok && putOnBus(window, DEV_DOUBLE, 4);
    ok = ok && bindKeyAndRestore(window, tips, shooter);

    ok = ok && putOnBus(window, DEV_KESTRELVOX_PLUS);
    ok = ok && shooter.save(&window, QStringLiteral("plus"));
    byName<QTabWidget>(&window, "tabWidgetGlobal")->setCurrentIndex(2);
    ok = ok && shooter.save(&window, QStringLiteral("plus-lights"));
    ok = ok && everyPageInChinese(window, shooter, QStringLiteral("plus"));

    ok = ok && putOnBus(window, DEV_SINGLE);
    ok = ok && shooter.save(&window, QStringLiteral("single"));

    // The entry board's captions without "1P", then a double controller's
    // with it again.
    ok = ok && putOnBus(window, DEV_KESTRELVOX_ENTRY);
    ok = ok && shooter.save(&window, QStringLiteral("entry"));
    ok = ok && putOnBus(window, DEV_DOUBLE);
    ok = ok && shooter.save(&window, QStringLiteral("double-after-entry"));

    // A single board set as 2P: its supply reading (10.5 V) in its column's
    // read-out, the left one.
    SimulatedBoard *single = nullptr;
    ok = ok && putOnBus(window, DEV_SINGLE, 0, [&single](SimulatedBoard &board) {
             BoardConfig config = board.config();
             config.runRole = 1;
             board.setConfig(config);
             board.setSupplyReading(2000);
             single = &board;
         });
    ok = ok && waitFor([&window] { return byName<QLabel>(&window, "lineEdit_4")->text().contains(QLatin1String("10.5V")); });
    ok = ok && shooter.save(&window, QStringLiteral("single-as-2p"));
    ok = ok && singleAs2PInput(window, *single, shooter);

    ok = ok && putOnBus(window, DEV_SINGLE, 0, [](SimulatedBoard &board) {
             BoardConfig config = board.config();
             config.globalParam[e_TurntableHoldTime] = 600;
             config.modeParam[0][e_TurntableHoldTime] = 80;
             config.modeParamMask[0][e_TurntableHoldTime] = 1;
             board.setConfig(config);
         });
    ok = ok && clearHoldTimeBox(window, tips, shooter);
    if (!ok)
        QTextStream(stderr) << "windowscreenshots: a state was not reached\n";
    return ok ? 0 : 1;
}
