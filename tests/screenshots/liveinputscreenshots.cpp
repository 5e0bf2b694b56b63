// Renders the key-test view of the real window into PNG files for a person
// to look at: keys pressed on both boards of a double controller, the
// turntable turning both ways with its numbers, the three colours of the
// supply read-outs; the plot test dialog; and the window switched to
// Chinese with the captioned test pack. The boards are simulated; the
// workers and the scan thread are the program's own. It works in the
// current directory, where it puts the captioned pack as the language pack.
//   liveinputscreenshots DIR

#include "mainwindowtestsupport.h"
#include "screenshotsupport.h"

#include "elaapplication.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "supplyvoltage.h"
#include "tippresenter.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using BoardPtr = std::shared_ptr<SimulatedBoard>;
using Screenshots::Shooter;
using Screenshots::waitFor;
// Tips are recorded, not shown: none belongs in these pictures.
class SilentTips : public TipPresenter
{
public:
    SilentTips() { install(this); }
    void showTip(QWidget *, const Tip &) override {}
    int askQuestion(QWidget *, const Tip &) override { return 1; }
};

// The board's input has been shown by the window.
bool shows(const UsbHandleThread *worker, const BoardPtr &board)
{
    const auto input = board->liveInput();
    QMutexLocker lock(&worker->ioMutex);
    return std::memcmp(worker->liveInputShown, input.data(), 32) == 0;
}

// Two reports of one turn, the second one sustained.
void turn(const BoardPtr &board, uint8_t code, uint8_t position, const UsbHandleThread *worker)
{
    board->setTurntable(code, position);
    waitFor([&] { return shows(worker, board); });
    board->setTurntable(code, uint8_t(code == 3 ? position + 1 : position - 1));
    waitFor([&] { return shows(worker, board); });
}

// Both read-outs show their boards' readings.
bool readOuts(TestWindow &window, uint16_t left, uint16_t right)
{
    return waitFor([&] {
        return byName<QLabel>(&window, "lineEdit_4")->text() == SupplyVoltage::text(left)
            && byName<QLabel>(&window, "lineEdit_3")->text() == SupplyVoltage::text(right);
    });
}

bool liveInput(TestWindow &window, const QList<BoardPtr> &boards, Shooter &shooter)
{
    const UsbHandleThread *const workers[2] = {window.workerOf(0), window.workerOf(1)};
    for (int key : {2, 4, 9})
        boards[0]->setKey(key, true);
    for (int key : {3, 6, 10})
        boards[1]->setKey(key, true);
    boards[0]->setCounter(1234);
    boards[1]->setCounter(4321);
    boards[0]->setSupplyReading(1400);
    boards[1]->setSupplyReading(1800);
    turn(boards[0], 3, 120, workers[0]);
    turn(boards[1], 2, 60, workers[1]);
    bool ok = readOuts(window, 1400, 1800);
    ok = ok && shooter.save(&window, QStringLiteral("liveinput-1P-code3-2P-code2-low-middle"));
    ok = ok && shooter.save(byName<QGroupBox>(&window, "groupBox_6"), QStringLiteral("liveinput-preview-low-middle"));
    byName<QTabWidget>(&window, "tabWidget")->setCurrentIndex(4);
    ok = ok && shooter.save(&window, QStringLiteral("liveinput-keyboard-page"));
    byName<QTabWidget>(&window, "tabWidget")->setCurrentIndex(0);

    for (int key : {2, 4, 9})
        boards[0]->setKey(key, false);
    boards[0]->setKey(8, true);
    boards[0]->setKey(11, true);
    boards[0]->setTurntable(0, 121);
    boards[1]->setTurntable(0, 59);
    boards[0]->setSupplyReading(2300);
    boards[1]->setSupplyReading(1400);
    waitFor([&] { return shows(workers[0], boards[0]) && shows(workers[1], boards[1]); });
    ok = ok && readOuts(window, 2300, 1400);
    ok = ok && shooter.save(byName<QGroupBox>(&window, "groupBox_6"), QStringLiteral("liveinput-preview-still-high-low"));
    return ok;
}

bool plotDialog(TestWindow &window, Shooter &shooter)
{
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        saved = shooter.save(dialog, QStringLiteral("plot-dialog"));
        dialog->reject();
    });
    poll.start(20);
    byName<QPushButton>(&window, "pushButtonTest")->click();
    return saved;
}

bool chinese(TestWindow &window, Shooter &shooter)
{
    QComboBox *languages = byName<QComboBox>(&window, "comboBox_2");
    languages->setCurrentIndex(languages->findText(QString(QChar(0x4E2D)) + QChar(0x6587)));
    bool ok = languages->currentIndex() >= 0;
    ok = ok && shooter.save(&window, QStringLiteral("chinese-mode-0"));
    byName<QTabWidget>(&window, "tabWidget")->setCurrentIndex(4);
    ok = ok && shooter.save(&window, QStringLiteral("chinese-mode-4"));
    byName<QTabWidget>(&window, "tabWidgetGlobal")->setCurrentIndex(1);
    ok = ok && shooter.save(&window, QStringLiteral("chinese-global-1"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDir dir;
    int exitCode = 0;
    if (!Screenshots::outputDir(argc, argv, "liveinputscreenshots", &dir, &exitCode))
        return exitCode;
    QFile::remove(QStringLiteral("languagepack.xml"));
    if (!QFile::copy(QStringLiteral(VELTRIX_TEST_DATA_DIR "/language/captions.xml"), QStringLiteral("languagepack.xml"))) {
        QTextStream(stderr) << "cannot put the captioned pack in " << QDir::currentPath() << '\n';
        return 1;
    }
    QFile::setPermissions(QStringLiteral("languagepack.xml"), QFile::ReadOwner | QFile::WriteOwner);

    ElaApplication::instance()->init();
    SimKeys::install();
    SimulatedBus &bus = SimulatedBus::instance();
    bus.setInstantTimeouts(true);
    const QList<BoardPtr> boards = bus.addPreset(DEV_DOUBLE);
    ScanTiming::setInitialDivisor(20);

    SilentTips tips;
    TestWindow window(QStringLiteral("1"), false);
    window.timing().setDivisor(20);
    window.show();
    Shooter shooter(dir);
    bool ok = waitFor([&window] {
        return window.sidesStarted()
            && (window.sidesRefreshed() & window.sidesStarted()) == window.sidesStarted();
    });
    ok = ok && liveInput(window, boards, shooter);
    ok = ok && plotDialog(window, shooter);
    ok = ok && chinese(window, shooter);
    if (!ok)
        QTextStream(stderr) << "liveinputscreenshots: a state was not reached\n";
    return ok ? 0 : 1;
}
