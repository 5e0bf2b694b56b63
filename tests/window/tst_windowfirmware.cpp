// The firmware upgrade driven through the real window with its workers and
// scan thread on the simulated bus: the choice of a file and its checks,
// the transfer on both boards side by side, the results and their tips, the
// boards found again, what a transfer holds back (passes, a close, the
// switches) and the checks of Start.

#include "firmwarewindowfixture.h"

#include "elatoggleswitch.h"
#include "usbhotplugdelete.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>

using namespace WindowWidgets;

using namespace FirmwareTest;

class TestFirmwareWindow : public FirmwareWindowTest
{
    Q_OBJECT

private slots:
    void chooserAskedAsTheProductDoes();
    void choiceChangesNothing_data();
    void choiceChangesNothing();
    void choiceRejected_data();
    void choiceRejected();
    void factoryBoardTakesAnyModel();
    void singleBoardUpgrade_data();
    void singleBoardUpgrade();
    void progressTouchesOnlyWhatChanges();
    void doubleControllerSideBySide();
    void refusedChunkNamesTheRole();
    void plugDuringTransferWaits();
    void closeDuringTransferWaits();
    void switchesLockedDuringTransfer();
    void deviceChangeDisablesStart();
    void reconnectBeforeClickRefuses();
    void noBoardSendsNothing();
    void restartPendingRefusesStart_data();
    void restartPendingRefusesStart();
    void startWaitsForThePass();
    void clickDuringThePassIsMadeAtItsEnd_data();
    void clickDuringThePassIsMadeAtItsEnd();

private:
    // A single board connected by a first pass with the product's timing
    // (2 s settle, 1 s tail), and a file accepted for it while the pass is
    // in its tail; false when the connection outlasted the tail.
    bool acceptDuringThePassTail(BoardPtr *board);
};

// --- choosing a file -------------------------------------------------------------

void TestFirmwareWindow::chooserAskedAsTheProductDoes()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());   // nothing accepted yet
    choose(QString());
    QCOMPARE(chooser.calls, 1);
    QCOMPARE(chooser.lastParent, static_cast<QWidget *>(w));
    QCOMPARE(chooser.lastCaption, QStringLiteral("Open File"));
    QCOMPARE(chooser.lastDirectory, QString());
    QCOMPARE(chooser.lastFilter, QStringLiteral("firmware (*.fenlark *. *.cyacd2)"));

    // The installed chooser is the one asked until it goes.
    QCOMPARE(FileChooser::current(), static_cast<FileChooser *>(&chooser));
    {
        ScriptedChooser other;
        QCOMPARE(FileChooser::current(), static_cast<FileChooser *>(&other));
    }
    QVERIFY(FileChooser::current() != static_cast<FileChooser *>(&chooser));
    FileChooser::install(&chooser);
}

void TestFirmwareWindow::choiceChangesNothing_data()
{
    QTest::addColumn<QString>("name");   // empty: the dialog was cancelled

    QTest::newRow("cancelled") << QString();
    QTest::newRow(".cyacd2") << QStringLiteral("image.cyacd2");
    QTest::newRow("no .fenlark") << QStringLiteral("image.bin");
    QTest::newRow(".FENLARK") << QStringLiteral("image.FENLARK");
}

void TestFirmwareWindow::choiceChangesNothing()
{
    QFETCH(QString, name);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    const QString label = byName<QLabel>(w, "label_53")->text();
    QCOMPARE(label, QStringLiteral("image.fenlark"));

    // A file the loader would take, under a name it is not loaded by.
    const QString path = name.isEmpty() ? QString() : writeFile(name, QStringLiteral("QM410_OTHER_V1"));
    choose(path);
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QVERIFY(byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    QCOMPARE(byName<QLabel>(w, "label_53")->text(), label);
    {
        QMutexLocker lock(&w->workerOf(0)->ioMutex);
        QCOMPARE(w->workerOf(0)->firmwareImages.size(), 1);
        QCOMPARE(w->workerOf(0)->firmwareImages.first().version, kSingleVersion);
    }
    // The image stays accepted for this connection: Start sends it.
    clickStart();
    QVERIFY(waitTransferEnded());
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, kImageLength));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
}

void TestFirmwareWindow::choiceRejected_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("imagesLeft");

    const Edit none;
    QTest::newRow("model mismatch") << kDoubleVersion << none << 1;
    QTest::newRow("no _ in the image's version") << QStringLiteral("QM410VJS") << none << 1;
    QTest::newRow("bin_len 0") << kSingleVersion << Edit([](FirmwareFileBuilder &b) {
        QJsonObject header = FirmwareFileBuilder::standardHeader(kSingleVersion, 0);
        b.header = FirmwareFileBuilder::headerText(header);
    }) << 0;
    QTest::newRow("bad header") << kSingleVersion << Edit([](FirmwareFileBuilder &b) { b.header = "{\"Num\":1,"; })
                                << 0;
    // The loader keeps the earlier image when the size is wrong; it is not
    // accepted again for that.
    QTest::newRow("wrong size") << kSingleVersion << Edit([](FirmwareFileBuilder &b) { b.fileSize = 307199; })
                                << 1;
}

void TestFirmwareWindow::choiceRejected()
{
    QFETCH(QString, version);
    QFETCH(Edit, edit);
    QFETCH(int, imagesLeft);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());

    choose(writeFile(QStringLiteral("second.fenlark"), version, kImageLength, edit));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint4});
    QCOMPARE(tips.shown.first().message, englishTipText(TipKey::Upgrade_hint4));
    QCOMPARE(tips.shown.first().button, englishTipText(TipKey::Upgrade_hint5_btn));
    QVERIFY(tips.shown.first().popup);
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    {
        QMutexLocker lock(&w->workerOf(0)->ioMutex);
        QCOMPARE(w->workerOf(0)->firmwareImages.size(), imagesLeft);
    }

    // No image is accepted any more, not even the first one a worker kept:
    // Start refuses again and the board hears no update.
    clickStart();
    QCOMPARE(tips.keys(), QStringList({TipKey::Upgrade_hint4, TipKey::Upgrade_hint4}));
    QVERIFY(!w->transferRunning());
    QVERIFY(byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    QVERIFY(updateFrames(board).isEmpty());
}

void TestFirmwareWindow::factoryBoardTakesAnyModel()
{
    // Any model's image; the worker still wants the family before the first "_".
    const BoardPtr board = connectAndAccept(DEV_FACTORY, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    clickStart();
    QVERIFY(waitTransferEnded());
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, kImageLength));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
}

// --- whole upgrades -----------------------------------------------------------------

void TestFirmwareWindow::singleBoardUpgrade_data()
{
    QTest::addColumn<QString>("comesBackWith");   // empty: the image's version

    QTest::newRow("the image's version") << QString();
    QTest::newRow("another version") << QStringLiteral("QM410_VJS_V999_20991231");
}

void TestFirmwareWindow::singleBoardUpgrade()
{
    QFETCH(QString, comesBackWith);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    if (!comesBackWith.isEmpty())
        board->setVersionAfterUpdate(comesBackWith);
    TestWindow *w = window();
    QCOMPARE(byName<QProgressBar>(w, "progressBar")->maximum(), 100);
    QVERIFY(byName<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(byName<QLabel>(w, "label_53")->isVisible());

    // Progress clears the file name over the bar.
    int lastProgress = -1;
    QObject context;
    connect(byName<QProgressBar>(w, "progressBar"), &QProgressBar::valueChanged, &context, [&](int v) {
        if (v > 0)
            lastProgress = v;
    });
    clickStart();
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QVERIFY(!byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    QVERIFY(!byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(waitTransferEnded());
    QCOMPARE(lastProgress, 100);
    QCOMPARE(byName<QLabel>(w, "label_53")->text(), QString());
    QCOMPARE(byName<QProgressBar>(w, "progressBar")->value(), 0);
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());

    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    const QString expected = comesBackWith.isEmpty() ? kSingleVersion : comesBackWith;
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->text(), expected);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    const int logged = MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version"));
    QCOMPARE(logged, comesBackWith.isEmpty() ? 0 : 1);
    if (logged)
        QVERIFY(MessageLog::lines().contains(QStringLiteral("Upgraded board reports version \"%1\", the image was \"%2\"")
                                                 .arg(comesBackWith, kSingleVersion)));
    // A later connection of the same board logs nothing more.
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version")), logged);
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }
};

// A flash reports after every chunk: the file name over the bar goes once
// and nothing is laid out again per report; the bar is set only when its
// value changes.
void TestFirmwareWindow::progressTouchesOnlyWhatChanges()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 400 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    QLabel *name = byName<QLabel>(w, "label_53");
    QVERIFY(name->isVisible());
    LayoutRequests requests(name->parentWidget());
    int reports = 0;
    QList<int> values;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendUpgradeProcess, &context, [&](uint) { ++reports; });
    connect(byName<QProgressBar>(w, "progressBar"), &QProgressBar::valueChanged, &context,
            [&](int value) { values << value; });

    clickStart();
    QVERIFY(waitTransferEnded());
    QCOMPARE(name->text(), QString());
    QCOMPARE(reports, 400);
    // Rising to 100 %, each value once at most, then back to 0 at the end.
    QVERIFY(values.size() >= 2 && values.size() <= 101);
    QCOMPARE(values.last(), 0);
    QCOMPARE(values.at(values.size() - 2), 100);
    for (int i = 1; i < values.size() - 1; ++i)
        QVERIFY(values.at(i) > values.at(i - 1));
    QVERIFY2(requests.count <= 2, qPrintable(QString::number(requests.count)));
}

void TestFirmwareWindow::doubleControllerSideBySide()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards[1]));
    AfterUpgradePasses afterUpgrade(w->scanThread());
    const int length = 60 * 52;
    choose(writeFile(QStringLiteral("double.fenlark"), kDoubleVersion, length));
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QCOMPARE(byName<QLabel>(w, "label_53")->text(), QStringLiteral("double.fenlark"));
    slowUpdates(boards[1], 10);

    // What the window shows once side 0's success has been handled (this
    // connection comes after the window's own).
    bool firstOkSeen = false;
    bool selectEnabledAtFirstOk = true;
    int passesAtFirstOk = -1;
    int progressAfterFirstOk = 0;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code != EXEC_UPGRADE_OK || firstOkSeen)
            return;
        firstOkSeen = true;
        selectEnabledAtFirstOk = byName<QPushButton>(w, "BtnSelectFile")->isEnabled();
        passesAtFirstOk = passes->started;
    });
    connect(w->workerOf(1), &UsbHandleThread::SendUpgradeProcess, &context, [&](uint) {
        progressAfterFirstOk += firstOkSeen ? 1 : 0;
    });

    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(firstOkSeen);
    QVERIFY(!selectEnabledAtFirstOk);
    QCOMPARE(passesAtFirstOk, 1);
    QVERIFY(progressAfterFirstOk > 0);
    QCOMPARE(recorder(1).count(EXEC_UPGRADE_OK), 1);

    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    const QByteArray image = FirmwareFileBuilder::simulatedImage(kDoubleVersion, length);
    for (const BoardPtr &board : boards) {
        QVERIFY(onlyUpdatesDuringTransfer(board));
        QCOMPARE(board->receivedImage(), image);
        QCOMPARE(board->version(), kDoubleVersion);
    }
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(boards[0]));
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards[1]));
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->text(), kDoubleVersion);
    QCOMPARE(byName<QLabel>(w, "labelMapA_5")->text(), kDoubleVersion);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version")), 0);
}

void TestFirmwareWindow::refusedChunkNamesTheRole()
{
    // The 2P board is served by side 0 here.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (int i = 0; i < 2; ++i) {
        BoardConfig config = boards[i]->config();
        config.runRole = uint8_t(1 - i);
        boards[i]->setConfig(config);
    }
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(int(w->workerOf(0)->runRole), 1);
    AfterUpgradePasses afterUpgrade(w->scanThread());
    const int length = 40 * 52;
    choose(writeFile(QStringLiteral("double.fenlark"), kDoubleVersion, length));
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    // A chunk well inside the transfer goes unanswered, whatever polls
    // came before it.
    BoardFaults faults;
    faults.refuseCommandNumber = boards[0]->frameLog().size() + 20;
    boards[0]->setFaults(faults);

    clickStart();
    QVERIFY(waitTransferEnded());
    QCOMPARE(recorder(0).count(EXEC_UPGRADE_FAIL), 1);
    QCOMPARE(recorder(1).count(EXEC_UPGRADE_OK), 1);
    QCOMPARE(tips.shown.size(), 1);
    QCOMPARE(tips.shown.first().message, failureText("2P"));
    QCOMPARE(tips.shown.first().button, englishTipText(TipKey::SwitchModeSuccess_hint_btn));
    QVERIFY(tips.shown.first().popup);
    QCOMPARE(MessageLog::count(QStringLiteral("UPDATE_CONNECT_ERROR")), 1);

    // The other board's success still finds both boards again.
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards[1]));
    QCOMPARE(boards[0]->restartCount(), 0);
    QCOMPARE(boards[1]->restartCount(), 1);
    QCOMPARE(tips.shown.size(), 1);
}

// --- what a transfer holds back ---------------------------------------------------------

void TestFirmwareWindow::plugDuringTransferWaits()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 60 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    quickRestart({board});
    slowUpdates(board, 10);
    AfterUpgradePasses afterUpgrade(w->scanThread());
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(byName<QProgressBar>(w, "progressBar")->value() > 0, kWaitMs);

    // The plug reaches the window during the transfer (this connection runs
    // after the window's own); no pass starts for it then.
    bool plugSeen = false;
    bool transferAtPlug = false;
    bool scanRunningAtPlug = true;
    int passesAtPlug = -1;
    int passesAtOk = -1;
    int newBoardFramesAtOk = -1;
    BoardPtr plugged;
    QObject context;
    connect(w->findChild<UsbHotPlugDelete *>(), &UsbHotPlugDelete::deviceIn, &context, [&] {
        plugSeen = true;
        transferAtPlug = w->transferRunning();
        scanRunningAtPlug = w->scanThread()->isRunning();
        passesAtPlug = passes->started;
    });
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code != EXEC_UPGRADE_OK)
            return;
        passesAtOk = passes->started;
        newBoardFramesAtOk = plugged->frameLog().size();
    });
    plugged = addBoard(DEV_SINGLE);
    QTRY_VERIFY_WITH_TIMEOUT(plugSeen, kWaitMs);
    QVERIFY(transferAtPlug);
    QVERIFY(!scanRunningAtPlug);
    QCOMPARE(passesAtPlug, 1);
    QVERIFY(waitTransferEnded());
    // The window and this test each hear the report through a queued call
    // of their own.
    QTRY_VERIFY_WITH_TIMEOUT(passesAtOk != -1, kWaitMs);
    // Until the last report the pass waited: the new board heard nothing.
    QCOMPARE(passesAtOk, 1);
    QCOMPARE(newBoardFramesAtOk, 0);

    // One pass for both: the restarted board and the new one.
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(passes->started, 2);
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 2);
    QVERIFY(onlyUpdatesDuringTransfer(board));
}

void TestFirmwareWindow::closeDuringTransferWaits()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 40 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    slowUpdates(board, 10);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(byName<QProgressBar>(w, "progressBar")->value() > 0, kWaitMs);

    // The success tip is the last report's handling: the window is still
    // there while it is open.
    bool visibleWithTipOpen = false;
    int polls = 0;
    tips.holdNextUntil([&] {
        visibleWithTipOpen = w->isVisible();
        return ++polls > 5;
    });
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(w->transferRunning());
    // Nobody closes it again: the close asked for comes after the transfer.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kWaitMs);
    QVERIFY(!w->transferRunning());
    QVERIFY(visibleWithTipOpen);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, 40 * 52));
    // No pass for a window that is gone.
    QCOMPARE(passes->started, 1);
    QVERIFY(!w->scanThread()->isRunning());
}

void TestFirmwareWindow::switchesLockedDuringTransfer()
{
    RecordingRestarter restarter(true);
    // A KESTRELVOX board shows the light-power switches.
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion, 40 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(buttonLightPowerSwitch(w)->isVisibleTo(w));
    slowUpdates(board, 10);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(byName<QProgressBar>(w, "progressBar")->value() > 0, kWaitMs);

    QVERIFY(!dpiSwitch(w)->isEnabled());
    QVERIFY(!byName<QWidget>(w, "centralwidget")->isEnabled());
    for (ElaToggleSwitch *toggle : {dpiSwitch(w), buttonLightPowerSwitch(w), turntableLightPowerSwitch(w)}) {
        const bool before = toggle->isToggled();
        toggle->setToggled(!before);
        QCOMPARE(toggle->isToggled(), before);
    }
    QVERIFY(w->transferRunning());
    QVERIFY(waitTransferEnded());
    // Still locked while the upgraded board restarts; usable once it is back.
    QVERIFY(w->awaitsUpgradeReboot());
    QVERIFY(!dpiSwitch(w)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w->awaitsUpgradeReboot(), kWaitMs);
    QVERIFY(dpiSwitch(w)->isEnabled());
    // The switch toggled during the transfer asked for nothing: no restart
    // follows the transfer's end either, past the restart's delay.
    QTest::qWait(700);
    QCOMPARE(restarter.requests, 0);
    QVERIFY(onlyUpdatesDuringTransfer(board));
}

// --- Start ------------------------------------------------------------------------------

void TestFirmwareWindow::deviceChangeDisablesStart()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());

    // The pass's stop disables it at once; the reconnection keeps it so.
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(passes->started, 2, kWaitMs);
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QCOMPARE(tips.shown.size(), 0);
}

void TestFirmwareWindow::reconnectBeforeClickRefuses()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    // Accepted in this connection.
    const quint16 acceptedIn = w->workerOf(0)->currentSession();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QCOMPARE(tips.shown.size(), 0);

    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QVERIFY(w->workerOf(0)->currentSession() != acceptedIn);
    const int framesBefore = board->frameLog().size();
    clickStart();
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint4});
    QCOMPARE(tips.shown.first().button, englishTipText(TipKey::Upgrade_hint5_btn));
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    // No side was started: nothing is locked and Select still works.
    QVERIFY(!w->transferRunning());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    QCOMPARE(byName<QProgressBar>(w, "progressBar")->value(), 0);
    QVERIFY(w->workerOf(0)->currentJob() != &UsbHandleThread::ThreadUpdateFirmware);
    QVERIFY(!board->receivedCommands().mid(framesBefore).contains(uint8_t(CMD_UPDATE)));
}

void TestFirmwareWindow::noBoardSendsNothing()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    SimulatedBus::instance().unplug(board);
    QVERIFY(waitPassesListed(2));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QVERIFY(!w->workerOf(0)->isConnected);

    byName<QPushButton>(w, "BtnStartUpdate")->setEnabled(true);
    clickStart();
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(!w->transferRunning());
    QVERIFY(!forceDisabled(byName<QPushButton>(w, "BtnStartUpdate")));
    QVERIFY(!forceDisabled(byName<QPushButton>(w, "BtnSelectFile")));
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());
    QVERIFY(updateFrames(board).isEmpty());
}

// --- a restart pending, a scan pass running -------------------------------------------

void TestFirmwareWindow::restartPendingRefusesStart_data()
{
    // What the restart waits for when Start comes: only its 500 ms delay,
    // or a write cycle that is still running.
    QTest::addColumn<bool>("writeRunning");
    QTest::newRow("the restart's delay") << false;
    QTest::newRow("a write cycle") << true;
}

void TestFirmwareWindow::restartPendingRefusesStart()
{
    QFETCH(bool, writeRunning);

    // The DPI switch first, then Start at once: no transfer begins, so the
    // restart can never cut one off. (Start first, then the switch: the
    // switch is locked during the transfer, switchesLockedDuringTransfer.)
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
    settings.remove(QStringLiteral("UseDpi"));
    RecordingRestarter restarter(true);
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 60 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    slowUpdates(board, 10);
    bool transferAtRestart = true;
    int updatesAtRestart = -1;
    restarter.onRequest = [&] {
        transferAtRestart = w->transferRunning();
        updatesAtRestart = updateFrames(board).size();
    };
    if (writeRunning) {
        // Every reply of the write comes late: it outlasts the restart's delay.
        ReplyFault slow;
        slow.delayMs = 400;
        for (int command : {CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SAVE_PARAM})
            board->setReplyFault(command, slow);
        QComboBox *deadZone = byName<QComboBox>(w, "ComboBoxTurntableDeadZone_1");
        deadZone->setCurrentIndex((deadZone->currentIndex() + 1) % deadZone->count());
    }

    dpiSwitch(w)->click();
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    // A click that still arrives (queued before the switch) starts nothing.
    clickStart();
    QVERIFY(!w->transferRunning());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QVERIFY(byName<QWidget>(w, "centralwidget")->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(restarter.requests, 1, kWaitMs);
    QVERIFY(!transferAtRestart);
    QCOMPARE(updatesAtRestart, 0);
    QVERIFY(updateFrames(board).isEmpty());
    // A file chosen again while the restart is pending enables nothing.
    if (!writeRunning) {
        restarter.requests = 0;
        dpiSwitch(w)->click();
        choose(writeFile(QStringLiteral("again.fenlark"), kSingleVersion));
        QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(restarter.requests, 1, kWaitMs);
    }
    const QStringList allowed{QString::fromLatin1(TipKey::SetParam_hint)};
    for (const QString &key : tips.keys())
        QVERIFY2(allowed.contains(key), qPrintable(key));
    settings.remove(QStringLiteral("UseDpi"));
}

bool TestFirmwareWindow::acceptDuringThePassTail(BoardPtr *board)
{
    *board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow(1);
    if (!waitConnected() || !w->scanThread()->isRunning())
        return false;
    choose(writeFile(QStringLiteral("image.fenlark"), kSingleVersion));
    const bool inTail = w->scanThread()->isRunning();
    // The passes after this one are short again (the running one keeps its
    // timing: it has read it already).
    w->scanTiming().setDivisor(kScanDivisor);
    return inTail;
}

void TestFirmwareWindow::startWaitsForThePass()
{
    // The board is served during the pass's tail, and a file is accepted
    // for it then: Start waits, disabled, for the pass's end, which enables it.
    BoardPtr board;
    if (!acceptDuringThePassTail(&board))
        QSKIP("the connection outlasted the scan pass's tail");
    TestWindow *w = window();
    QVERIFY(byName<QLabel>(w, "label_53")->isVisible());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QCOMPARE(tips.shown.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w->scanPassRunning(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled(), kWaitMs);

    byName<QPushButton>(w, "BtnStartUpdate")->click();
    QVERIFY(w->transferRunning());
    QVERIFY(waitTransferEnded());
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, kImageLength));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
}

void TestFirmwareWindow::clickDuringThePassIsMadeAtItsEnd_data()
{
    QTest::addColumn<bool>("followUp");   // a device change queues a follow-up pass, which serves the board afresh
    QTest::newRow("the pass ends") << false;
    QTest::newRow("a follow-up pass") << true;
}

void TestFirmwareWindow::clickDuringThePassIsMadeAtItsEnd()
{
    QFETCH(bool, followUp);

    // A click that arrives while the pass runs (Start disabled, the click
    // queued before) is not dropped: it is made when the last pass ends.
    BoardPtr board;
    if (!acceptDuringThePassTail(&board))
        QSKIP("the connection outlasted the scan pass's tail");
    TestWindow *w = window();
    if (followUp) {
        // In the tail the change may be missing from the list: it queues a
        // follow-up pass.
        if (!w->scanThread()->enumerationBegan())
            QSKIP("the scan pass's tail ended before the device change");
        w->UsbPlugIn(QString());
    }
    clickStart();
    QVERIFY(!w->transferRunning());
    QCOMPARE(tips.shown.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w->scanPassRunning(), kWaitMs);

    if (!followUp) {
        // Made at the pass's end: the transfer runs.
        QTRY_VERIFY_WITH_TIMEOUT(w->transferRunning() || !updateFrames(board).isEmpty(), kWaitMs);
        QVERIFY(waitTransferEnded());
        QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, kImageLength));
        QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
        return;
    }
    // The follow-up pass served the board in a new session, which holds no
    // accepted image: the click is refused, and says so.
    QVERIFY(passes->started >= 2);
    QTRY_COMPARE_WITH_TIMEOUT(tips.keys(), QStringList{TipKey::Upgrade_hint4}, kWaitMs);
    QVERIFY(!w->transferRunning());
    QVERIFY(updateFrames(board).isEmpty());
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
}

QTEST_MAIN(TestFirmwareWindow)
#include "tst_windowfirmware.moc"
